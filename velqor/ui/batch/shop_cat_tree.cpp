/*
 * Builds and reads a checkable QTreeWidget of shop categories. FillShopCatTree mirrors the
 * tag_TbShopDir children recursively. SetChildChecks and UpdateParentChecks keep the ticks
 * consistent after the user ticks an item. CheckedShopCatIds collects only the deepest ticked ids.
 */
#include "velqor/ui/batch/shop_cat_tree.h"

#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "platform/format.h"
#include "velqor/store/tb_tables.h"
#include "velqor/ui/qt_text.h"

namespace {

void AddChildren(const tag_TbShopDir& node, QTreeWidgetItem* parent, QTreeWidget* tree) {
  std::vector<const tag_TbShopDir*> children;
  for (const auto& child : node.children) children.push_back(child.get());
  // stable_sort keeps siblings that have equal sort values in their stored order.
  std::stable_sort(children.begin(), children.end(),
                   [](const tag_TbShopDir* a, const tag_TbShopDir* b) { return a->sort < b->sort; });
  for (const tag_TbShopDir* child : children) {
    // A null parent makes top-level items, so the root itself never gets an item.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, ToQString(child->name));
    item->setData(0, Qt::UserRole, child->id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    AddChildren(*child, item, tree);
  }
}

bool AnyCheckedBelow(const QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) {
    const QTreeWidgetItem* child = item->child(i);
    if (child->checkState(0) == Qt::Checked || AnyCheckedBelow(child)) return true;
  }
  return false;
}

void AppendChecked(const QTreeWidgetItem* item, tstring& ids) {
  // A ticked item with a ticked descendant is skipped. For example, parent 5 and its only child 7
  // both ticked gives "7," rather than "5,7,".
  if (item->checkState(0) == Qt::Checked && !AnyCheckedBelow(item))
    ids += platform::Format(u"%d,", item->data(0, Qt::UserRole).toInt());
  for (int i = 0; i < item->childCount(); ++i) AppendChecked(item->child(i), ids);
}

}  // namespace

void FillShopCatTree(QTreeWidget* tree, const tag_TbShopDir& root) {
  tree->clear();
  AddChildren(root, nullptr, tree);
  tree->expandAll();
}

void SetChildChecks(QTreeWidgetItem* item) {
  for (int i = 0; i < item->childCount(); ++i) {
    // The state is copied pre-order, so the whole subtree ends up with the state of item.
    item->child(i)->setCheckState(0, item->checkState(0));
    SetChildChecks(item->child(i));
  }
}

void UpdateParentChecks(QTreeWidgetItem* item) {
  // Every ancestor up to the top is recomputed, so one change can tick or clear a whole chain.
  for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) {
    bool all = true;
    // The parent always has at least item as a child; the loop stops at the first unticked one.
    for (int i = 0; i < parent->childCount() && all; ++i) all = parent->child(i)->checkState(0) == Qt::Checked;
    parent->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
  }
}

tstring CheckedShopCatIds(const QTreeWidget* tree) {
  tstring ids;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) AppendChecked(tree->topLevelItem(i), ids);
  return ids;
}
