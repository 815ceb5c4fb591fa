/*
 * A stacked widget shows one pane at a time above a column of checkable tool buttons, one button
 * per pane. Entries pair each pane with its button, and each selection shown here goes through
 * SelectItem, which checks the button and shows the pane together.
 */
#include "velqor/ui/panes/shortcut_bar.h"

#include <QButtonGroup>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kItemIconSize = 24;

}  // namespace

CShortcutBar::CShortcutBar(QWidget* parent)
    : QWidget(parent), stack_(new QStackedWidget(this)), items_(new QWidget(this)), group_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("ShortcutBar"));
  stack_->setMinimumHeight(kMinClientHeight);
  auto* itemLayout = new QVBoxLayout(items_);
  itemLayout->setContentsMargins(0, 0, 0, 0);
  itemLayout->setSpacing(0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(stack_, 1);
  layout->addWidget(items_);
  // Because the group is exclusive, checking one item unchecks the one checked before.
  group_->setExclusive(true);
}

void CShortcutBar::AddItem(int id, QWidget* pane, const QString& caption, const QIcon& icon) {
  stack_->addWidget(pane);
  auto* item = new QToolButton(items_);
  item->setObjectName(QString::number(id));
  item->setText(caption);
  item->setIcon(icon);
  item->setIconSize(QSize(kItemIconSize, kItemIconSize));
  item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  item->setCheckable(true);
  item->setAutoRaise(true);
  group_->addButton(item);
  items_->layout()->addWidget(item);
  entries_.push_back({pane, item});
  // The click lambda captures the pane pointer, so selection works by the pane itself rather than
  // by its position.
  connect(item, &QToolButton::clicked, this, [this, pane] { SelectItem(pane); });
  // The first pane added becomes the shown one; later panes stay hidden behind it until they are
  // chosen.
  if (entries_.size() == 1) SelectItem(pane);
}

void CShortcutBar::SelectItem(QWidget* pane) {
  QToolButton* item = Item(pane);
  // A pane that was never added is ignored, and the current pane stays shown.
  if (!item) return;
  item->setChecked(true);
  stack_->setCurrentWidget(pane);
}

QWidget* CShortcutBar::SelectedPane() const { return stack_->currentWidget(); }

QToolButton* CShortcutBar::Item(QWidget* pane) const {
  for (const Entry& entry : entries_)
    if (entry.pane == pane) return entry.item;
  return nullptr;
}
