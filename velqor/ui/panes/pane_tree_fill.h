#pragma once
// The branches the panes fill from the account's tables. Each replaces the children of `parent`
// with one item per row, in the table's order, each carrying its row's id, and unfolds `parent`.
// A null table leaves the branch empty.
#include "velqor/ui/panes/pane_items.h"

class QTreeWidgetItem;
struct tag_CategoryTable;
struct tag_Postage;
struct tag_TbShopDirTable;

// The goods classes: text the class name.
void FillClassBranch(QTreeWidgetItem* parent, const tag_CategoryTable* table, PaneItem role);
// The shop categories below the table's root, children in the order the table lists them, each
// level below its parent; text the category name. The table's lock is held meanwhile.
void FillShopDirBranch(QTreeWidgetItem* parent, const tag_TbShopDirTable* table, PaneItem role);
// The postage templates: text the template name.
void FillPostageBranch(QTreeWidgetItem* parent, const tag_Postage* set);
