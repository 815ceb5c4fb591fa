// The shop-directory picker: the tree in sort order, preselection, ticking with children and
// parents, and the ids read back, as tables over a fixture table; then the dialog, also without
// a table to choose from.
#include <gtest/gtest.h>

#include <QPushButton>

#include "tests/test_text.h"
#include "tests/ui/ui_test_app.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/pickers/shop_dir_check_tree.h"
#include "velqor/ui/pickers/shop_dir_select.h"
#include "velqor/ui/pickers/shop_dir_tree_widget.h"

namespace {

using test_text::U8;

// root
//   10 新品 (sort 2)
//     11 春装 (sort 1)
//     12 夏装 (sort 0)
//       121 连衣裙
//   20 特价 (sort 1)
//   30 包邮 (sort 1)
std::unique_ptr<tag_TbShopDirTable> FixtureTable() {
  auto table = std::make_unique<tag_TbShopDirTable>();
  table->account = u"测试卖家";
  AddShopDir(u"新品", 2, table.get(), 10, 0);
  AddShopDir(u"春装", 1, table.get(), 11, 10);
  AddShopDir(u"夏装", 0, table.get(), 12, 10);
  AddShopDir(u"连衣裙", 0, table.get(), 121, 12);
  AddShopDir(u"特价", 1, table.get(), 20, 0);
  AddShopDir(u"包邮", 1, table.get(), 30, 0);
  return table;
}

class ShopDirCheckTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.InsertShopDirTree(*table->root); }
  int IndexOf(int32_t id) const {
    for (int i = 0; i < static_cast<int>(tree.Nodes().size()); ++i)
      if (tree.Nodes()[i].id == id) return i;
    return -1;
  }
  // The ids ticked, in tree order.
  std::vector<int32_t> Ticked() const {
    std::vector<int32_t> ids;
    for (int i = 0; i < tree.Size(); ++i)
      if (tree.Checked(i)) ids.push_back(tree.Nodes()[i].id);
    return ids;
  }

  std::unique_ptr<tag_TbShopDirTable> table = FixtureTable();
  CShopDirCheckTree tree;
};

TEST_F(ShopDirCheckTreeTest, DirectoriesComeInSortOrderEqualKeysInListOrder) {
  std::vector<int32_t> ids;
  for (const CShopDirCheckTree::Node& node : tree.Nodes()) ids.push_back(node.id);
  EXPECT_EQ(ids, (std::vector<int32_t>{20, 30, 10, 12, 121, 11}));
  EXPECT_EQ(tree.Nodes()[IndexOf(121)].parent, IndexOf(12));
  EXPECT_EQ(tree.CheckedIds(), u"");
}

TEST_F(ShopDirCheckTreeTest, PreselectedIdsAreTickedAndReadBack) {
  const struct {
    const char16_t* ids;
    std::vector<int32_t> ticked;
    const char16_t* result;
  } cases[] = {
      {u",20,121,", {20, 121}, u",20,121,"},
      {u"20,,x,-5,999,121", {20, 121}, u",20,121,"},
      {u",10,", {10}, u",10,"},          // a ticked parent without ticked children is listed itself
      {u",10,12,", {10, 12}, u",12,"},    // only the deepest ticked directories are listed
      {u"", {}, u""},
  };
  for (const auto& c : cases) {
    CShopDirCheckTree fresh;
    fresh.InsertShopDirTree(*table->root);
    fresh.Preselect(c.ids);
    tree = fresh;
    EXPECT_EQ(Ticked(), c.ticked) << U8(c.ids);
    EXPECT_EQ(U8(tree.CheckedIds()), U8(c.result)) << U8(c.ids);
  }
}

TEST_F(ShopDirCheckTreeTest, ClicksTickChildrenAndBringParentsInLine) {
  // Ticking a parent ticks everything below it; the deepest are listed.
  tree.Click(IndexOf(10));
  EXPECT_EQ(Ticked(), (std::vector<int32_t>{10, 12, 121, 11}));
  EXPECT_EQ(U8(tree.CheckedIds()), ",121,11,");

  // Clearing one child of a fully ticked parent clears the parent and its ancestors.
  tree.Click(IndexOf(121));
  EXPECT_EQ(Ticked(), (std::vector<int32_t>{11}));
  EXPECT_EQ(U8(tree.CheckedIds()), ",11,");

  // Ticking a parent's last unticked child ticks the parent, up as far as all children agree.
  tree.Click(IndexOf(121));
  EXPECT_EQ(Ticked(), (std::vector<int32_t>{10, 12, 121, 11}));

  // A top directory has no parent to change.
  tree.Click(IndexOf(20));
  EXPECT_EQ(Ticked(), (std::vector<int32_t>{20, 10, 12, 121, 11}));
  EXPECT_EQ(U8(tree.CheckedIds()), ",20,121,11,");
}

TEST_F(ShopDirCheckTreeTest, TickingAChildWithUntickedSiblingsLeavesTheParent) {
  tree.Click(IndexOf(11));
  EXPECT_EQ(Ticked(), (std::vector<int32_t>{11}));
  tstring below;
  EXPECT_TRUE(tree.AppendCheckedShopDirIds(IndexOf(10), below));
  EXPECT_EQ(below, u"11,");
  EXPECT_FALSE(tree.AppendCheckedShopDirIds(IndexOf(12), below));
}

class ShopDirSelectTest : public ::testing::Test {
 protected:
  void SetUp() override { ui_test::TestApplication(); }
  std::unique_ptr<CTbShopDirSelect> Open(const char16_t* ids, bool readOnly, tag_TbShopDirTable* source) {
    auto dialog = std::make_unique<CTbShopDirSelect>(ids, readOnly);
    dialog->SetShopDirSource([source] { return source; });
    dialog->Fill();
    return dialog;
  }
  // A click on the check box of the directory's item, as the seller makes it.
  static void ClickBox(CTbShopDirSelect& dialog, int index) {
    QTreeWidgetItem* item = dialog.Tree()->ItemOf(index);
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
  static Qt::CheckState Box(CTbShopDirSelect& dialog, int index) { return dialog.Tree()->ItemOf(index)->checkState(0); }

  std::unique_ptr<tag_TbShopDirTable> table = FixtureTable();
};

TEST_F(ShopDirSelectTest, TheChosenDirectoriesAreTickedAndTheResultListsTheDeepest) {
  auto dialog = Open(u",20,", false, table.get());
  // Tree order: 20 30 10 12 121 11.
  EXPECT_EQ(Box(*dialog, 0), Qt::Checked);
  EXPECT_EQ(Box(*dialog, 2), Qt::Unchecked);
  ClickBox(*dialog, 2);
  EXPECT_EQ(Box(*dialog, 4), Qt::Checked);
  ClickBox(*dialog, 0);
  EXPECT_EQ(Box(*dialog, 0), Qt::Unchecked);
  dialog->findChild<QPushButton*>(QString::number(pickers_ids::kOk))->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  ASSERT_TRUE(dialog->Result().has_value());
  EXPECT_EQ(U8(*dialog->Result()), ",121,11,");
}

TEST_F(ShopDirSelectTest, NothingTickedClearsTheChoice) {
  auto dialog = Open(u",20,", false, table.get());
  ClickBox(*dialog, 0);
  dialog->accept();
  ASSERT_TRUE(dialog->Result().has_value());
  EXPECT_EQ(*dialog->Result(), u"");
}

TEST_F(ShopDirSelectTest, WithoutDirectoriesToChooseFromThereIsNoChoice) {
  auto none = Open(u",20,", false, nullptr);
  EXPECT_EQ(none->Tree()->topLevelItemCount(), 0);
  none->accept();
  EXPECT_EQ(none->result(), QDialog::Accepted);
  EXPECT_FALSE(none->Result().has_value());

  tag_TbShopDirTable empty;
  auto withoutRoot = Open(u",20,", false, &empty);
  withoutRoot->accept();
  EXPECT_FALSE(withoutRoot->Result().has_value());
}

TEST_F(ShopDirSelectTest, ReadOnlyShowsTheChoiceAndTakesNoClick) {
  auto dialog = Open(u",121,", true, table.get());
  EXPECT_TRUE(dialog->findChild<QPushButton*>(QString::number(pickers_ids::kOk))->isHidden());
  EXPECT_EQ(Box(*dialog, 4), Qt::Checked);
  ClickBox(*dialog, 2);
  EXPECT_EQ(Box(*dialog, 2), Qt::Unchecked);
  dialog->accept();
  EXPECT_FALSE(dialog->Result().has_value());
}

}  // namespace
