#include "velqor/ui/workspace/column_chooser_popup.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "velqor/ui/command_ids.h"

namespace {

constexpr int kFieldIdRole = Qt::UserRole + 1;
constexpr int kMostRowsShown = 20;

}  // namespace

CColumnChooserPopup::CColumnChooserPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup),
      restore_(new QToolButton(this)),
      list_(new QListView(this)),
      model_(new QStandardItemModel(this)) {
  setObjectName(QStringLiteral("columnChooser"));
  setFrameShape(QFrame::StyledPanel);
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  restore_->setObjectName(QString::number(workspace_ids::kRestoreDefaultColumns));
  restore_->setText(QStringLiteral("恢复默认列"));
  restore_->setAutoRaise(true);
  restore_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout->addWidget(restore_);
  list_->setModel(model_);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  layout->addWidget(list_);
  connect(restore_, &QToolButton::clicked, this, [this] { emit chosen(workspace_ids::kRestoreDefaultColumns); });
  // A click anywhere on an entry chooses it, as a menu entry would. The entries are not
  // user-checkable, so a click on the check box is this one choice too, never a second toggle.
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (const QStandardItem* item = model_->itemFromIndex(index)) emit chosen(item->data(kFieldIdRole).toInt());
  });
}

void CColumnChooserPopup::SetEntries(const std::vector<CGoodsColumnChooser::Entry>& entries) {
  // The same entries again: only the checks change, so the list keeps its scroll position.
  bool same = model_->rowCount() == int(entries.size());
  for (size_t row = 0; same && row < entries.size(); ++row)
    same = model_->item(int(row))->data(kFieldIdRole).toInt() == entries[row].fieldId;
  if (same) {
    for (size_t row = 0; row < entries.size(); ++row)
      model_->item(int(row))->setCheckState(entries[row].checked ? Qt::Checked : Qt::Unchecked);
    return;
  }
  model_->clear();
  for (const CGoodsColumnChooser::Entry& entry : entries) {
    auto* item = new QStandardItem(entry.caption);
    item->setFlags(Qt::ItemIsEnabled);
    item->setCheckState(entry.checked ? Qt::Checked : Qt::Unchecked);
    item->setData(entry.fieldId, kFieldIdRole);
    model_->appendRow(item);
  }
  // Every entry in view up to a screenful, in whole rows; the list scrolls past that. Measured
  // with the font and style the list is shown with.
  list_->ensurePolished();
  const int rows = std::min(model_->rowCount(), kMostRowsShown);
  const int rowHeight = model_->rowCount() > 0 ? list_->sizeHintForRow(0) : 0;
  list_->setFixedHeight(rows * rowHeight + 2 * list_->frameWidth());
  list_->setMinimumWidth(list_->sizeHintForColumn(0) + 24);
}

std::vector<CGoodsColumnChooser::Entry> CColumnChooserPopup::Entries() const {
  std::vector<CGoodsColumnChooser::Entry> entries;
  for (int row = 0; row < model_->rowCount(); ++row) {
    const QStandardItem* item = model_->item(row);
    entries.push_back({item->data(kFieldIdRole).toInt(), item->text(), item->checkState() == Qt::Checked});
  }
  return entries;
}

void CColumnChooserPopup::Exec(const QPoint& at) {
  adjustSize();
  move(at);
  QEventLoop loop;
  connect(this, &CColumnChooserPopup::hidden, &loop, &QEventLoop::quit);
  show();
  // Shown, the popup is polished: its size is final now. Wholly on the screen, as a menu is:
  // moved left or up where it would pass the screen's edge.
  adjustSize();
  const QScreen* screen = QGuiApplication::screenAt(at);
  if (!screen) screen = parentWidget() ? parentWidget()->screen() : this->screen();
  if (screen) {
    const QRect room = screen->availableGeometry();
    const QRect outer = frameGeometry();
    move(std::max(room.left(), std::min(at.x(), room.right() + 1 - outer.width())),
         std::max(room.top(), std::min(at.y(), room.bottom() + 1 - outer.height())));
  }
  loop.exec();
}

void CColumnChooserPopup::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  emit hidden();
}
