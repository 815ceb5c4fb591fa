// The panes in the main window over the seller's account: the trees each pane fills from the
// account's tables (none without an account), the counts, what a click shows in the goods list,
// the caption folding, the local-goods command, and the goods classes added and removed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "tests/ui/panes/panes_fixture.h"
#include "velqor/foundation/folders.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/panes/shortcut_bar.h"
#include "velqor/ui/panes/tb_manager_bar.h"
#include "velqor/ui/panes/tb_on_library.h"
#include "velqor/ui/panes/tb_on_sale.h"
#include "velqor/ui/pickers/category_select.h"
#include "velqor/ui/shell/main_window.h"
#include "velqor/ui/widgets/command_action.h"

namespace {

namespace fs = std::filesystem;
using namespace panestest;

// The two goods classes held by the seller's fixture account, as indented child rows. The listing
// trees, the library tree and the class tree all show this branch under their first item.
const std::vector<std::string> kClassBranch = {"  女装>>连衣裙", "  数码>>耳机"};

// The first vector is taken by value, so the appended copy is returned and the caller's literal
// stays as it was. Nesting as Join(Join(head, branch), tail) builds a tree's expected rows in
// order.
std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The path of one of the seller's table files, used to check that clearing a table deletes its
// file.
fs::path AccountFile(const char* name) { return fs::path(U8(DataFolder())) / linktest::kSeller / name; }

class PaneTrees : public PanesTest {
 protected:
  // The pane shown in the bar, as a click on its item shows it.
  void ShowPane(QWidget& pane) {
    // A click on the bar's button selects the pane. PumpPosted then runs the posted events, so the
    // pane is shown before the test clicks inside it.
    Area().Bar().Item(&pane)->click();
    PumpPosted();
  }
};

// With the empty user selected, every root that lists account rows has no children. The listing
// items still show their fixed texts until an account brings its counts.
TEST_F(PaneTrees, EachPaneShowsTheCurrentAccountsTablesAndNoAccountsWithoutOne) {
  manager.Accounts().SelectUser(u"");
  PumpPosted();
  EXPECT_TRUE(ChildTexts(*OnSale().Item(PaneItem::kShopDirRoot)).empty());
  EXPECT_TRUE(ChildTexts(*Manager().Item(PaneItem::kManagedShopDirRoot)).empty());
  EXPECT_TRUE(ChildTexts(*Manager().Item(PaneItem::kPostageRoot)).empty());
  EXPECT_TRUE(ChildTexts(*Manager().Item(PaneItem::kClassRoot)).empty());
  EXPECT_TRUE(ChildTexts(*Library().Item(PaneItem::kLocalAll)).empty());

  // The counts come with the account: the listing items show them in place of their first texts.
  EXPECT_EQ(OnSale().Item(PaneItem::kOnSaleAll)->text(0).toStdString(), "显示所有在售宝贝");
  EXPECT_EQ(OnSale().Item(PaneItem::kInStockAll)->text(0).toStdString(), "显示所有库存宝贝");
  // ItemTexts indents each row by two spaces per level, so "    风衣" is a grandchild under "  外套".
  SelectSeller();
  EXPECT_EQ(ItemTexts(*OnSale().Tree(0)),
            Join(Join({"宝贝共计 0 件"}, kClassBranch), {"从淘宝网下载", "自动上架及推荐任务"}));
  EXPECT_EQ(ItemTexts(*OnSale().Tree(1)),
            (std::vector<std::string>{"所有店内类目", "  连衣裙", "  外套", "    风衣", "从淘宝网下载店内类目"}));
  EXPECT_EQ(ItemTexts(*OnSale().Tree(2)), Join(Join({"宝贝共计 0 件"}, kClassBranch), {"从淘宝网下载"}));
  EXPECT_EQ(ItemTexts(*Library().Tree(0)),
            Join(Join({"本地宝贝共计 0 件"}, kClassBranch), {"等待上传宝贝共计 0 件", "上传失败宝贝共计 0 件", "取消所有上传任务"}));
  EXPECT_EQ(ItemTexts(*Manager().Tree(0)),
            (std::vector<std::string>{"所有淘宝邮费模板", "  包邮", "  江浙沪5元", "从淘宝网下载邮费模板", "管理邮费模板"}));
  EXPECT_EQ(ItemTexts(*Manager().Tree(1)), (std::vector<std::string>{"所有淘宝店内类目", "  连衣裙", "  外套", "    风衣",
                                                                     "从淘宝网下载店内类目", "管理店内类目"}));
  EXPECT_EQ(ItemTexts(*Manager().Tree(2)), Join(Join({"所有宝贝分类"}, kClassBranch), {"新增宝贝分类"}));

  // The rows' items carry the rows' ids.
  EXPECT_EQ(Manager().Item(PaneItem::kManagedShopDir, kTrenchDir)->text(0).toStdString(), "风衣");
  EXPECT_EQ(Manager().Item(PaneItem::kPostage, kLocalPostage)->text(0).toStdString(), "包邮");
  EXPECT_EQ(OnSale().Item(PaneItem::kShopDir)->text(0).toStdString(), "连衣裙");
  EXPECT_EQ(RowIdOf(OnSale().Item(PaneItem::kOnSaleClass)), kDressClass);

  // The bar: the local goods first and chosen, each pane with only its first tree unfolded.
  const QList<QToolButton*> items = Area().Bar().findChildren<QToolButton*>(QRegularExpression("^10[0-9]$"));
  // The bar's item buttons are named by ids in 100 to 109, and there are three of them. The local
  // goods pane comes first even though its id 103 is above 102.
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->objectName().toStdString() + items[0]->text().toStdString(), "103本地商品仓库");
  EXPECT_EQ(items[1]->objectName().toStdString() + items[1]->text().toStdString(), "102淘宝店内商品");
  EXPECT_EQ(items[2]->objectName().toStdString() + items[2]->text().toStdString(), "105基础设置管理");
  EXPECT_EQ(Area().Bar().SelectedPane(), &Library());
  // In the on-sale and management panes the trees are named by ids counting from 3200, so tree 2
  // is 3202. Only tree 0 starts unfolded.
  for (CBrenquilShortcutBarPane* pane : {static_cast<CBrenquilShortcutBarPane*>(&OnSale()),
                                         static_cast<CBrenquilShortcutBarPane*>(&Manager())}) {
    EXPECT_EQ(pane->Tree(0)->objectName().toStdString(), "3200");
    EXPECT_EQ(pane->Tree(2)->objectName().toStdString(), "3202");
    EXPECT_TRUE(pane->IsUnfolded(0));
    EXPECT_FALSE(pane->IsUnfolded(1));
    EXPECT_FALSE(pane->IsUnfolded(2));
  }
}

// Seven goods are stored, and all seven count as local. In the expected texts, the one in upload
// state 2 counts as waiting and the one in state 3 as failed. Among the goods flagged as on the
// marketplace, the two "onsale" ones make the on-sale count 2 and the "instock" one makes the
// in-stock count 1.
TEST_F(PaneTrees, TheCountsOfTheCurrentAccountReplaceTheCountingTexts) {
  SelectSeller();
  const struct {
    int32_t state;
    bool onMarketplace;
    const char16_t* status;
  } goods[] = {
      {1, false, u""},          {1, false, u""},         {2, false, u""}, {3, false, u""},
      {4, true, u"onsale"},     {6, true, u"onsale"},    {5, true, u"instock"},
  };
  for (const auto& g : goods) {
    std::unique_ptr<tag_TbGoods> record = NewGoods();
    record->uploadState = g.state;
    record->approve_status = g.status;
    if (g.onMarketplace) record->s_flags |= kGoodsOnMarketplace;
    ASSERT_TRUE(manager.Goods().StoreGoods(nullptr, std::move(record)));
  }
  // The counts reach the trees through posted events, so they are pumped before the texts are
  // read.
  PumpPosted();
  EXPECT_EQ(ItemTexts(*Library().Tree(0)),
            Join(Join({"本地宝贝共计 7 件"}, kClassBranch), {"等待上传宝贝共计 1 件", "上传失败宝贝共计 1 件", "取消所有上传任务"}));
  EXPECT_EQ(OnSale().Item(PaneItem::kOnSaleAll)->text(0).toStdString(), "宝贝共计 2 件");
  EXPECT_EQ(OnSale().Item(PaneItem::kInStockAll)->text(0).toStdString(), "宝贝共计 1 件");
}

// Each click that shows a list appends one GoodsListChoice to views->lists, and a click that shows
// nothing appends none. Of the thirteen clicks below, ten show a list, and they line up in order
// with the ten expected entries.
TEST_F(PaneTrees, AClickShowsItsListWithItsFilterInTheViewArea) {
  SelectSeller();
  ShowPane(OnSale());
  ClickItem(*OnSale().Item(PaneItem::kOnSaleAll));
  ClickItem(*OnSale().Item(PaneItem::kOnSaleClass));  // the first class: 女装>>连衣裙
  ClickItem(*OnSale().Item(PaneItem::kTasks));
  // Unfolds the shop-category tree so its items can be clicked; by the accordion rule the first
  // tree folds.
  OnSale().CaptionButton(1)->click();
  ClickItem(*FindPaneItem(OnSale().Tree(1), PaneItem::kShopDir, kTrenchDir));
  ClickItem(*OnSale().Item(PaneItem::kShopDirRoot));  // shows nothing
  OnSale().CaptionButton(2)->click();
  ClickItem(*FindPaneItem(OnSale().Tree(2), PaneItem::kInStockClass, kEarphoneClass));
  ClickItem(*OnSale().Item(PaneItem::kInStockAll));
  ShowPane(Library());
  ClickItem(*Library().Item(PaneItem::kWaiting));
  ClickItem(*Library().Item(PaneItem::kFailed));
  ClickItem(*FindPaneItem(Library().Tree(0), PaneItem::kLocalClass, kEarphoneClass));
  ClickItem(*Library().Item(PaneItem::kLocalAll));
  // Empty space below the items, and a right click, show nothing.
  QTest::mouseClick(Library().Tree(0)->viewport(), Qt::LeftButton, {}, QPoint(5, Library().Tree(0)->viewport()->height() - 2));
  ClickItem(*Library().Item(PaneItem::kWaiting), Qt::RightButton);

  const std::vector<GoodsListChoice> expected = {
      {kListTypeOnSale, {}, {}},
      {kListTypeOnSale, {}, {kDressClass}},
      {kListTypeTasks, {}, {}},
      {kListTypeOnSale, {kTrenchDir}, {}},
      {kListTypeInStock, {}, {kEarphoneClass}},
      {kListTypeInStock, {}, {}},
      {kListTypeWaiting, {}, {}},
      {kListTypeFailed, {}, {}},
      {kListTypeLocal, {}, {kEarphoneClass}},
      {kListTypeLocal, {}, {}},
  };
  // Asserted first so the indexed loop never reads past the recorded lists.
  ASSERT_EQ(views->lists.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(views->lists[i].type, expected[i].type) << i;
    EXPECT_EQ(views->lists[i].shopDirs, expected[i].shopDirs) << i;
    EXPECT_EQ(views->lists[i].goodsClasses, expected[i].goodsClasses) << i;
  }
}

// A right click in the first on-sale tree makes the clicked item current. In the shop-category
// tree it leaves no current item, and neither right click shows a list.
TEST_F(PaneTrees, RightClicksSelectInTheListingTreesOnlyAndTheShopCategoryDownloadGoesThroughTheFrame) {
  SelectSeller();
  ShowPane(OnSale());
  QTreeWidgetItem* download = OnSale().Item(PaneItem::kOnSaleDownload);
  ClickItem(*download, Qt::RightButton);
  EXPECT_EQ(OnSale().Tree(0)->currentItem(), download);
  OnSale().CaptionButton(1)->click();
  OnSale().Tree(1)->setCurrentItem(nullptr);
  ClickItem(*OnSale().Item(PaneItem::kShopDir), Qt::RightButton);
  EXPECT_EQ(OnSale().Tree(1)->currentItem(), nullptr);
  EXPECT_TRUE(views->lists.empty());

  // The command 61404 travels through the frame and the dispatcher to the management pane,
  // which offers the log-in first.
  boxes.Answer({}, kIdNo);
  // The seller is selected but not logged in, so the download offers the log-in before anything is
  // sent.
  ClickItem(*OnSale().Item(PaneItem::kShopDirDownload));
  // The command reaches the management pane through posted events, so the test pumps until the box
  // appears rather than checking right after the click.
  ASSERT_TRUE(PumpUntil([&] { return !boxes.Boxes().empty(); }));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"您当前尚未登录淘宝网，要现在登录吗？"});
}

// The same rule as FoldAfterCaptionClick, driven through the real caption buttons by mouse events.
// The first click folds the only unfolded tree, the second unfolds it again, and the third caption
// then takes over.
TEST_F(PaneTrees, CaptionsFoldTheirTreesLikeAnAccordion) {
  ShowPane(Manager());
  QToolButton* first = Manager().CaptionButton(0);
  QToolButton* third = Manager().CaptionButton(2);
  EXPECT_EQ(first->objectName().toStdString(), "Caption3200");
  const auto unfolded = [&] {
    return std::vector<bool>{Manager().IsUnfolded(0), Manager().IsUnfolded(1), Manager().IsUnfolded(2)};
  };
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(unfolded(), (std::vector<bool>{false, false, false}));
  QTest::mouseClick(first, Qt::LeftButton);
  EXPECT_EQ(unfolded(), (std::vector<bool>{true, false, false}));
  QTest::mouseClick(third, Qt::LeftButton);
  EXPECT_EQ(unfolded(), (std::vector<bool>{false, false, true}));
  // Pressed on a caption and released away from it: nothing folds.
  QTest::mousePress(first, Qt::LeftButton);
  // The release lands outside the button's bounds, so no click is produced and the folding stays
  // as it was.
  QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(first->width() + 20, first->height() + 20));
  EXPECT_EQ(unfolded(), (std::vector<bool>{false, false, true}));
  // Folded trees leave their captions at the top.
  QTest::mouseClick(third, Qt::LeftButton);
  // After this click all three trees are folded. The layout settles through posted events, so it
  // is pumped before the caption's place is measured.
  PumpPosted();
  EXPECT_LT(third->geometry().bottom(), Manager().height() / 2);
}

// Starts from the management pane shown, the library's tree folded and its failed item current.
// The command must switch the bar to the library, unfold its tree, make the all-local item
// current, and show exactly one list: all local goods with no filter.
TEST_F(PaneTrees, PrepareUploadShowsTheLocalGoodsPaneWithAllGoods) {
  SelectSeller();
  ShowPane(Manager());
  Library().CaptionButton(0)->click();  // folded
  Library().Tree(0)->setCurrentItem(Library().Item(PaneItem::kFailed));
  frame->MainWindow()->DispatchCommand(kCmdPrepareUpload);
  EXPECT_EQ(Area().Bar().SelectedPane(), &Library());
  EXPECT_TRUE(Area().Bar().Item(&Library())->isChecked());
  EXPECT_TRUE(Library().IsUnfolded(0));
  EXPECT_EQ(Library().Tree(0)->currentItem(), Library().Item(PaneItem::kLocalAll));
  ASSERT_EQ(views->lists.size(), 1u);
  EXPECT_EQ(views->lists[0], (GoodsListChoice{kListTypeLocal, {}, {}}));
}

// ---- Goods classes ----

class GoodsClasses : public PaneTrees {
 protected:
  // Returns early when the base setup failed fatally, so SelectSeller never runs on a fixture that
  // did not build.
  void SetUp() override {
    PaneTrees::SetUp();
    if (HasFatalFailure()) return;
    SelectSeller();
  }

  // Adds a class through the picker, choosing the category named `name` in its tree.
  void AddThroughPicker(const char* name) {
    // The picker is modal, so the ClickItem below blocks in the picker's loop. The zero-delay
    // timer runs inside that loop, takes the picker as the active modal widget, fills its tree,
    // selects the single exact match for name at any depth, and presses OK. A failed ASSERT here
    // returns only from the lambda.
    QTimer::singleShot(0, [name] {
      auto* picker = qobject_cast<CCategorySelect*>(QApplication::activeModalWidget());
      ASSERT_TRUE(picker);
      picker->Fill();
      const QList<QTreeWidgetItem*> found =
          picker->Tree()->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      picker->Tree()->setCurrentItem(found.front());
      picker->findChild<QPushButton*>(QString::number(pickers_ids::kOk))->click();
    });
    ClickItem(*Manager().Item(PaneItem::kAddClass));
  }

  // Lists the context menu the management pane builds for an item, each entry as "command-id
  // text". The list is empty when BuildContextMenu declines the item.
  std::vector<std::string> MenuOf(QTreeWidgetItem* item) {
    QMenu menu;
    if (!Manager().BuildContextMenu(item, menu)) return {};
    std::vector<std::string> entries;
    for (QAction* action : menu.actions())
      entries.push_back(std::to_string(CommandIdOf(action)) + " " + action->text().toStdString());
    return entries;
  }
};

// A No to the question adds nothing, so two classes remain. A Yes adds the leaf, which then shows
// under the class root and under each listing item, after the fixture's two. The question names
// the category by its full path, although the picker's item reads only "连衣裙".
TEST_F(GoodsClasses, AChosenLeafIsAddedAfterTheQuestionAndShownEverywhere) {
  ShowPane(Manager());
  Manager().CaptionButton(2)->click();
  const int refreshes = views->editorRefreshes;
  boxes.Answer({kIdNo});
  AddThroughPicker("连衣裙");
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"确实要添加“女装/女士精品>>连衣裙”分类吗？"});
  EXPECT_EQ(ChildTexts(*Manager().Item(PaneItem::kClassRoot)).size(), 2u);

  boxes.Answer({kIdYes});
  AddThroughPicker("连衣裙");
  const std::vector<std::string> classes = {"女装>>连衣裙", "数码>>耳机", "女装/女士精品>>连衣裙"};
  EXPECT_EQ(ChildTexts(*Manager().Item(PaneItem::kClassRoot)), classes);
  EXPECT_EQ(ChildTexts(*OnSale().Item(PaneItem::kOnSaleAll)), classes);
  EXPECT_EQ(ChildTexts(*OnSale().Item(PaneItem::kInStockAll)), classes);
  EXPECT_EQ(ChildTexts(*Library().Item(PaneItem::kLocalAll)), classes);
  EXPECT_TRUE(Manager().Item(PaneItem::kClass, linktest::kLeafCid));
  EXPECT_GT(views->editorRefreshes, refreshes);
  EXPECT_TRUE(ResMgr().FindUserCategory(linktest::kLeafCid));

  // The same category again: told that it exists, not asked.
  const size_t asked = boxes.Boxes().size();
  // A third try must show exactly one more box, the notice that the class exists, and leave the
  // classes unchanged.
  AddThroughPicker("连衣裙");
  ASSERT_EQ(boxes.Boxes().size(), asked + 1);
  EXPECT_EQ(boxes.Boxes().back().text, "要添加的分类“女装/女士精品>>连衣裙”已经存在！");
  EXPECT_EQ(ChildTexts(*Manager().Item(PaneItem::kClassRoot)), classes);
}

// A class added elsewhere (the batch field form adds one and then asks the window's store view for
// the pane trees): the trees and the editor's lists all show it.
TEST_F(GoodsClasses, AClassAddedElsewhereReachesTheTreesAndTheEditorsLists) {
  // The class goes straight into the resource manager, past the pane; the trees change only after
  // ReloadPaneTrees on the account's store view.
  ASSERT_TRUE(ResMgr().AddUserCategory(linktest::kLeafCid, T("女装/女士精品>>连衣裙")));
  const int refreshes = views->editorRefreshes;
  IStoreView* view = manager.Accounts().View();
  ASSERT_NE(view, nullptr);
  view->ReloadPaneTrees();
  const std::vector<std::string> classes = {"女装>>连衣裙", "数码>>耳机", "女装/女士精品>>连衣裙"};
  // The reload arrives through posted events, so the test pumps until both the library tree and
  // the editor have caught up. The result is not asserted; on a timeout, the checks below report
  // what is missing.
  PumpUntil([&] {
    return ChildTexts(*Library().Item(PaneItem::kLocalAll)) == classes && views->editorRefreshes > refreshes;
  });
  EXPECT_EQ(ChildTexts(*Manager().Item(PaneItem::kClassRoot)), classes);
  EXPECT_EQ(ChildTexts(*OnSale().Item(PaneItem::kOnSaleAll)), classes);
  EXPECT_EQ(ChildTexts(*Library().Item(PaneItem::kLocalAll)), classes);
  EXPECT_GT(views->editorRefreshes, refreshes) << "the editor's class list is read again";
}

TEST_F(GoodsClasses, ClassesAreRemovedOneOrAllAfterTheQuestion) {
  // Every entry uses command 3200, with a text for each kind of item; the add item offers no menu.
  EXPECT_EQ(MenuOf(Manager().Item(PaneItem::kClass, kEarphoneClass)), std::vector<std::string>{"3200 删除分类"});
  EXPECT_EQ(MenuOf(Manager().Item(PaneItem::kClassRoot)), std::vector<std::string>{"3200 删除所有分类"});
  EXPECT_TRUE(MenuOf(Manager().Item(PaneItem::kAddClass)).empty());

  // Two answers are queued. The first, No, keeps both classes; the second, Yes, removes the
  // earphone class from the management tree and from the library.
  boxes.Answer({kIdNo, kIdYes});
  Manager().OnContextCommand(Manager().Item(PaneItem::kClass, kEarphoneClass), panes_ids::kMenuDelete);
  EXPECT_EQ(ChildTexts(*Manager().Item(PaneItem::kClassRoot)).size(), 2u);
  Manager().OnContextCommand(Manager().Item(PaneItem::kClass, kEarphoneClass), panes_ids::kMenuDelete);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"确实要删除分类“数码>>耳机”吗？", "确实要删除分类“数码>>耳机”吗？"}));
  EXPECT_EQ(ChildTexts(*Manager().Item(PaneItem::kClassRoot)), std::vector<std::string>{"女装>>连衣裙"});
  EXPECT_EQ(ChildTexts(*Library().Item(PaneItem::kLocalAll)), std::vector<std::string>{"女装>>连衣裙"});

  // An item whose class left the table behind the tree's back names no class: nothing is asked.
  QTreeWidgetItem* stale = Manager().Item(PaneItem::kClass, kDressClass);
  // The dress class leaves the table while its tree item stays. Deleting through that item asks
  // nothing, so the box count stays at the two questions above.
  ASSERT_TRUE(ResMgr().RemoveUserCategory(kDressClass));
  Manager().OnContextCommand(stale, panes_ids::kMenuDelete);
  EXPECT_EQ(boxes.Boxes().size(), 2u);

  ASSERT_TRUE(ResMgr().AddUserCategory(kDressClass, T("女装>>连衣裙")));
  // The class is put back and the class tree reloaded, so the root has a child again before the
  // delete-all.
  Manager().ReloadClassTree(true);
  boxes.Answer({kIdYes});
  Manager().OnContextCommand(Manager().Item(PaneItem::kClassRoot), panes_ids::kMenuDelete);
  EXPECT_EQ(boxes.Boxes().back().text, "确实要删除所有分类吗？此操作将不可恢复！");
  EXPECT_TRUE(ChildTexts(*Manager().Item(PaneItem::kClassRoot)).empty());
  EXPECT_TRUE(ChildTexts(*OnSale().Item(PaneItem::kOnSaleAll)).empty());
  // Deleting every class also deletes the account's class file.
  EXPECT_FALSE(fs::exists(AccountFile("tb_Category.csv")));
}

// For each table, a No keeps the rows and the file, and a Yes empties the root and deletes the
// file. The editor is refreshed only for the postage table, as editorList says.
TEST_F(GoodsClasses, ClearingPostageTemplatesOrShopCategoriesEmptiesTheirTreesAndFiles) {
  const struct {
    PaneItem root;
    const char* menu;
    const char* question;
    const char* file;
    bool editorList;  // the editor offers the table in a list of its own
  } table[] = {
      {PaneItem::kPostageRoot, "3200 删除所有邮费模板", "确实要删除所有邮费模板吗？此操作将不可恢复！", "postage.csv",
       true},
      {PaneItem::kManagedShopDirRoot, "3200 删除所有店内类目", "确实要删除所有店内类目吗？此操作将不可恢复！",
       "tb_shopdir.csv", false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.file);
    QTreeWidgetItem* root = Manager().Item(row.root);
    EXPECT_EQ(MenuOf(root), std::vector<std::string>{row.menu});
    boxes.Answer({kIdNo});
    Manager().OnContextCommand(root, panes_ids::kMenuDelete);
    EXPECT_FALSE(ChildTexts(*root).empty());
    EXPECT_TRUE(fs::exists(AccountFile(row.file)));
    const int refreshes = views->editorRefreshes;
    boxes.Answer({kIdYes});
    Manager().OnContextCommand(root, panes_ids::kMenuDelete);
    EXPECT_EQ(boxes.Boxes().back().text, row.question);
    EXPECT_TRUE(ChildTexts(*root).empty());
    EXPECT_FALSE(fs::exists(AccountFile(row.file)));
    EXPECT_EQ(views->editorRefreshes > refreshes, row.editorList);
  }
  // After the loop the on-sale pane's shop-category root is empty as well, so clearing the table
  // in the management pane also empties the shop categories the on-sale pane lists.
  EXPECT_TRUE(ChildTexts(*OnSale().Item(PaneItem::kShopDirRoot)).empty());
}

}  // namespace
