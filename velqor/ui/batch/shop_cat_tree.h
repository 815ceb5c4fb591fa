#pragma once
// A tree of shop categories with check boxes, as the collect-a-shop dialog shows another
// seller's categories: each item carries its category's id (Qt::UserRole); ticking an item ticks
// or clears everything below it, and a parent is ticked exactly when all its children are.
#include <cstdint>

#include "shared/tstring.h"

class QTreeWidget;
class QTreeWidgetItem;
struct tag_TbShopDir;

// The categories below `root` (not the root itself), each level in sort order, all unticked.
void FillShopCatTree(QTreeWidget* tree, const tag_TbShopDir& root);
// Every item below `item` takes its state.
void SetChildChecks(QTreeWidgetItem* item);
// From `item`'s parent up: a parent is ticked exactly when all its children are.
void UpdateParentChecks(QTreeWidgetItem* item);
// The ids of the ticked items that have no ticked item below them, each as "%d,", in tree order.
tstring CheckedShopCatIds(const QTreeWidget* tree);
