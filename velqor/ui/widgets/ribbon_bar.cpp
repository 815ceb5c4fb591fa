/*
 * A horizontal bar of tool buttons and labels in a left and a right group, pushed apart by a
 * stretch. The system and quick-access buttons are made once, reused by their setters, and kept at
 * the start of the left group, system first. Command buttons report their id through
 * commandTriggered, and popup buttons open their menu at once. When the bar's window gains focus,
 * buttons still marked as hovered though the pointer is elsewhere get a leave event.
 */
#include "velqor/ui/widgets/ribbon_bar.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int kPopupWidth = 80;  // the captions with a menu

QToolButton* NewButton(QWidget* parent, const QString& caption) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setAutoRaise(true);
  // Text beside the icon is the default; AddCommandButton switches to icon only when asked and an
  // icon exists.
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  return button;
}

}  // namespace

CBrenquilRibbonBar::CBrenquilRibbonBar(QWidget* parent)
    : QWidget(parent), left_(new QHBoxLayout), right_(new QHBoxLayout), accountCaption_(QStringLiteral("登录淘宝")) {
  setObjectName(QStringLiteral("TopBar"));
  setAttribute(Qt::WA_StyledBackground);  // the look's style sheet paints its background
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(2);
  left_->setSpacing(2);
  right_->setSpacing(2);
  row->addLayout(left_);
  row->addStretch(1);
  row->addLayout(right_);
  connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
    if (focused && focused == window()->windowHandle()) ForgetStaleHover();
  });
}

void CBrenquilRibbonBar::ForgetStaleHover() {
  const QPoint pointer = QCursor::pos();
  for (QToolButton* button : findChildren<QToolButton*>()) {
    // Skips buttons not marked as under the mouse and buttons the pointer really is over; the rest
    // kept a hover mark the pointer has left.
    if (!button->underMouse() || button->rect().contains(button->mapFromGlobal(pointer))) continue;
    // Clearing the attribute and sending Leave makes the button drop its raised hover look, and
    // update repaints it.
    button->setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    button->update();
  }
}

QToolButton* CBrenquilRibbonBar::SetSystemButton(const QIcon& icon, QMenu* menu) {
  if (!system_) {
    system_ = new QToolButton(this);
    system_->setAutoRaise(true);
    system_->setPopupMode(QToolButton::InstantPopup);
    system_->setIconSize(QSize(24, 24));
    // Inserting at 0 keeps the system button first even when other controls were added before it.
    left_->insertWidget(0, system_);
  }
  system_->setIcon(icon);
  system_->setMenu(menu);
  return system_;
}

QToolButton* CBrenquilRibbonBar::SetQuickAccess(QMenu* menu, std::function<void(QMenu&)> prepare) {
  if (!quickAccess_) {
    quickAccess_ = new QToolButton(this);
    quickAccess_->setObjectName(QStringLiteral("QuickAccess"));
    quickAccess_->setAutoRaise(true);
    quickAccess_->setPopupMode(QToolButton::InstantPopup);
    quickAccess_->setArrowType(Qt::DownArrow);
    quickAccess_->setToolTip(accountCaption_);
    // Index 1 puts quick access right after an existing system button; a system button made later
    // goes in at 0, ahead of it.
    left_->insertWidget(system_ ? 1 : 0, quickAccess_);
  }
  prepareQuickAccess_ = std::move(prepare);
  quickAccess_->setMenu(menu);
  // The callback runs just before the menu shows and reads prepareQuickAccess_ at that moment, so
  // the latest one passed is used.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    if (prepareQuickAccess_) prepareQuickAccess_(*menu);
  });
  return quickAccess_;
}

void CBrenquilRibbonBar::SetAccountCaption(const QString& text) {
  accountCaption_ = text;
  if (quickAccess_) quickAccess_->setToolTip(text);
}

QToolButton* CBrenquilRibbonBar::AddPopupButton(const QString& caption, QMenu* menu, Side side) {
  QToolButton* button = NewButton(this, caption);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setMenu(menu);
  button->setMinimumWidth(kPopupWidth);
  Add(button, side);
  return button;
}

QToolButton* CBrenquilRibbonBar::AddCommandButton(int commandId, const QString& caption, const QIcon& icon, Side side,
                                                  bool iconOnly) {
  QToolButton* button = NewButton(this, caption);
  button->setObjectName(QString::number(commandId));
  button->setIcon(icon);
  // A null icon keeps the caption visible, since an icon-only button would otherwise show nothing;
  // the caption moves to the tooltip.
  if (iconOnly && !icon.isNull()) {
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(caption);
  }
  connect(button, &QToolButton::clicked, this, [this, commandId] { emit commandTriggered(commandId); });
  Add(button, side);
  return button;
}

QLabel* CBrenquilRibbonBar::AddLabel(const QString& caption, Side side) {
  auto* label = new QLabel(caption, this);
  label->setContentsMargins(6, 0, 6, 0);
  Add(label, side);
  return label;
}

void CBrenquilRibbonBar::Add(QWidget* control, Side side) { (side == Side::kLeft ? left_ : right_)->addWidget(control); }

void ApplyTooltip(QToolButton* control, const QString& label, const QString& text) {
  if (!control) return;
  // An empty label keeps the button's current text, which then serves as the bold title.
  if (!label.isEmpty()) control->setText(label);
  const QString title = label.isEmpty() ? control->text() : label;
  // Title and text are escaped so that characters such as < show as written in the rich-text
  // tooltip; the status tip gets the plain text.
  QString tip = QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped());
  if (!text.isEmpty()) tip += QStringLiteral("<br>") + text.toHtmlEscaped();
  control->setToolTip(tip);
  control->setStatusTip(text);
}
