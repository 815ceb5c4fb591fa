/*
 * Tags each pane tree item with a role and a row id, stored as item data under two user roles. It
 * reads them back, searches trees by them, and maps a clicked role to the goods list it shows.
 */
#include "velqor/ui/panes/pane_items.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "velqor/link/goods_downloader_entry.h"

namespace {

// These are two custom data roles on column 0; Qt::UserRole is the first role that Qt leaves to
// applications.
constexpr int kRoleData = Qt::UserRole;
constexpr int kIdData = Qt::UserRole + 1;

QTreeWidgetItem* FindBelow(QTreeWidgetItem* item, PaneItem role, int64_t id) {
  // An id of 0 matches any row, so a fixed entry is found by its role alone. The item is checked
  // before its children, which makes this a depth-first, pre-order search.
  if (RoleOf(item) == role && (id == 0 || RowIdOf(item) == id)) return item;
  for (int i = 0; i < item->childCount(); ++i)
    if (QTreeWidgetItem* found = FindBelow(item->child(i), role, id)) return found;
  return nullptr;
}

}  // namespace

// Class items filter by goods class and shop-category items by shop category. For example,
// kLocalClass with id 7 gives list type 0, no shop filter and goods class 7.
std::optional<GoodsListChoice> GoodsListOf(PaneItem role, int64_t id) {
  switch (role) {
    case PaneItem::kOnSaleAll:
      return GoodsListChoice{kListTypeOnSale, {}, {}};
    case PaneItem::kOnSaleClass:
      return GoodsListChoice{kListTypeOnSale, {}, {id}};
    case PaneItem::kShopDir:
      return GoodsListChoice{kListTypeOnSale, {id}, {}};
    case PaneItem::kTasks:
      return GoodsListChoice{kListTypeTasks, {}, {}};
    case PaneItem::kInStockAll:
      return GoodsListChoice{kListTypeInStock, {}, {}};
    case PaneItem::kInStockClass:
      return GoodsListChoice{kListTypeInStock, {}, {id}};
    case PaneItem::kLocalAll:
      return GoodsListChoice{kListTypeLocal, {}, {}};
    case PaneItem::kLocalClass:
      return GoodsListChoice{kListTypeLocal, {}, {id}};
    case PaneItem::kWaiting:
      return GoodsListChoice{kListTypeWaiting, {}, {}};
    case PaneItem::kFailed:
      return GoodsListChoice{kListTypeFailed, {}, {}};
    default:
      return std::nullopt;
  }
}

QTreeWidgetItem* AddPaneItem(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, PaneItem role,
                             int64_t id) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
  item->setText(0, text);
  item->setData(0, kRoleData, static_cast<int>(role));
  item->setData(0, kIdData, static_cast<qlonglong>(id));
  return item;
}

PaneItem RoleOf(const QTreeWidgetItem* item) {
  // An item that has no stored role converts to 0, which is kNone.
  return item ? static_cast<PaneItem>(item->data(0, kRoleData).toInt()) : PaneItem::kNone;
}

int64_t RowIdOf(const QTreeWidgetItem* item) { return item ? item->data(0, kIdData).toLongLong() : 0; }

QTreeWidgetItem* FindPaneItem(const QTreeWidget* tree, PaneItem role, int64_t id) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (QTreeWidgetItem* found = FindBelow(tree->topLevelItem(i), role, id)) return found;
  return nullptr;
}

void DeleteTreeChildren(QTreeWidgetItem* item) { qDeleteAll(item->takeChildren()); }
