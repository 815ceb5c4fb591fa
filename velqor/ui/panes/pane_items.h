#pragma once
// The items of the panes' trees and what a click on one shows. Every item carries its role and,
// for the rows of a table (goods classes, shop categories, postage templates), the row's id: the
// core replaces those tables while the trees stand, so an item never points into one, and an
// action looks its row up by the id.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

enum class PaneItem : int {
  kNone = 0,  // not an item of the panes (or no item at all)
  // The on-sale pane.
  kOnSaleAll,         // "显示所有在售宝贝", later the on-sale count
  kOnSaleClass,       // a goods class below it
  kOnSaleDownload,    // "从淘宝网下载" of the first tree
  kTasks,             // "自动上架及推荐任务"
  kShopDirRoot,       // "所有店内类目"
  kShopDir,           // a shop category below it
  kShopDirDownload,   // "从淘宝网下载店内类目"
  kInStockAll,        // "显示所有库存宝贝", later the in-stock count
  kInStockClass,      // a goods class below it
  kInStockDownload,   // "从淘宝网下载" of the third tree
  // The local-goods pane.
  kLocalAll,          // the local count
  kLocalClass,        // a goods class below it
  kWaiting,           // the count of goods waiting for upload
  kFailed,            // the count of failed uploads
  kCancelAll,         // "取消所有上传任务"
  // The management pane.
  kPostageRoot,           // "所有淘宝邮费模板"
  kPostage,               // a postage template below it
  kPostageDownload,       // "从淘宝网下载邮费模板"
  kPostagePage,           // "管理邮费模板"
  kManagedShopDirRoot,    // "所有淘宝店内类目"
  kManagedShopDir,        // a shop category below it
  kManagedShopDirDownload,  // "从淘宝网下载店内类目"
  kShopDirPage,           // "管理店内类目"
  kClassRoot,             // "所有宝贝分类"
  kClass,                 // a goods class below it
  kAddClass,              // "新增宝贝分类"
};

// The goods list's list types the panes show.
inline constexpr int kListTypeLocal = 0;
inline constexpr int kListTypeWaiting = 4;
inline constexpr int kListTypeFailed = 5;
inline constexpr int kListTypeTasks = 6;

// A list type with its two filters (each one id, or empty for none).
struct GoodsListChoice {
  int type = 0;
  std::vector<int64_t> shopDirs;
  std::vector<int64_t> goodsClasses;

  bool operator==(const GoodsListChoice&) const = default;
};

// The goods list that a click on an item of that role (with its row id) shows; nothing for the
// items that do something else or nothing.
std::optional<GoodsListChoice> GoodsListOf(PaneItem role, int64_t id);

// A new item, the last child of `parent` (null: at the tree's top), with its role and row id.
QTreeWidgetItem* AddPaneItem(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, PaneItem role,
                             int64_t id = 0);
// The role and row id an item carries; kNone and 0 for a null item.
PaneItem RoleOf(const QTreeWidgetItem* item);
int64_t RowIdOf(const QTreeWidgetItem* item);
// The first item of that role (and row id, unless 0) in the tree, depth first; null when there is
// none.
QTreeWidgetItem* FindPaneItem(const QTreeWidget* tree, PaneItem role, int64_t id = 0);
// Deletes every child item of the item.
void DeleteTreeChildren(QTreeWidgetItem* item);
