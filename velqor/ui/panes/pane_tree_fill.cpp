/*
 * Refills tree branches from the account's tables. Each call clears the branch first, so a
 * repeated reload never duplicates items, then adds one item per row tagged with that row's id.
 */
#include "velqor/ui/panes/pane_tree_fill.h"

#include <QTreeWidgetItem>
#include <mutex>

#include "velqor/store/account_tables.h"
#include "velqor/store/tb_tables.h"
#include "velqor/ui/qt_text.h"

namespace {

// A row without a name gets an empty text instead of being skipped, so every row keeps its item.
QString TextOf(const std::optional<tstring>& name) { return name ? ToQString(*name) : QString(); }

void InsertShopDirs(QTreeWidgetItem* parent, const tag_TbShopDir& node, PaneItem role) {
  // The recursion follows the category tree, putting each child's own children under the item just
  // made for it.
  for (const std::unique_ptr<tag_TbShopDir>& child : node.children) {
    QTreeWidgetItem* item = AddPaneItem(nullptr, parent, ToQString(child->name), role, child->id);
    InsertShopDirs(item, *child, role);
  }
}

}  // namespace

void FillClassBranch(QTreeWidgetItem* parent, const tag_CategoryTable* table, PaneItem role) {
  DeleteTreeChildren(parent);
  if (table)
    for (const tag_CategoryRow& row : table->rows) AddPaneItem(nullptr, parent, TextOf(row.name), role, row.id);
  parent->setExpanded(true);
}

void FillShopDirBranch(QTreeWidgetItem* parent, const tag_TbShopDirTable* table, PaneItem role) {
  DeleteTreeChildren(parent);
  if (table) {
    std::lock_guard<std::mutex> guard(table->lock);
    if (table->root) InsertShopDirs(parent, *table->root, role);
  }
  parent->setExpanded(true);
}

void FillPostageBranch(QTreeWidgetItem* parent, const tag_Postage* set) {
  DeleteTreeChildren(parent);
  if (set)
    for (const tag_PostageRow& row : set->rows) AddPaneItem(nullptr, parent, TextOf(row.name), PaneItem::kPostage, row.id);
  parent->setExpanded(true);
}
