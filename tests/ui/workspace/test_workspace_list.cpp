// The goods list page against the real plug-in, the in-process simulator and a temporary store:
// what every list type shows, filters and search, the commands with scripted boxes and choosers,
// and rows arriving from other threads while the user-interface thread runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "tests/ui/workspace/workspace_test_support.h"
#include "tests/wait_until.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/link/item_page.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/widgets/command_action.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/column_chooser_popup.h"
#include "velqor/ui/workspace/mini_info_bar.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/wait_dialog.h"
#include "velqor/ui/workspace/tb_list.h"
#include "velqor/ui/command_ids.h"

namespace workspacetest {
namespace {

namespace fs = std::filesystem;
using namespace workspace_ids;
using Titles = std::vector<std::string>;

class ListTest : public WorkspaceTest {
 protected:
  // A small shop: one record of each kind.
  void AddFixture() {
    ResMgr().AddUserCategory(linktest::kLeafCid, linktest::T("女装>>连衣裙"));
    AddGoods({.title = "本地新品", .state = 1, .cid = linktest::kLeafCid, .price = "99.00", .num = 3, .outerId = "L-1"});
    AddGoods({.title = "出售中", .state = 4, .onMarketplace = true, .approve = "onsale", .price = "129.00", .num = 20});
    AddGoods({.title = "仓库中", .state = 5, .onMarketplace = true, .approve = "instock", .price = "59.00", .num = 0});
    AddGoods({.title = "等待上传", .state = 2, .price = "10.00"});
    AddGoods({.title = "上传失败", .state = 8, .onMarketplace = true, .approve = "instock", .price = "1000.00"});
  }
  bool Shown(int id) { return Page().Button(id)->isVisibleTo(&Page()); }
  std::string Count() { return U8(Page().CountText()); }
};

struct TypeCase {
  int type;
  int report;
  Titles titles;
  std::vector<int> buttons;
};

TEST_F(ListTest, EveryListTypeShowsItsRowsButtonsAndCount) {
  AddFixture();
  const TypeCase cases[] = {
      {kListAll, kReportAll, {"本地新品", "出售中", "仓库中", "等待上传", "上传失败"},
       {kCheckAll, kInvertChecks, kNewGoods, kQueueUpload, kMoveHotlinkedImages, kDelete, kBatchModify, kExchange}},
      {kListInStock, kReportOnMarket, {"仓库中", "上传失败"}, {kCheckAll, kInvertChecks, kDelete, kBatchModify, kExchange, kQueueListing}},
      {kListOnSale, kReportOnMarket, {"出售中"}, {kCheckAll, kInvertChecks, kDelete, kBatchModify, kExchange}},
      {kListOnSaleUpload, kReportOnMarket, {"出售中"}, {kQueueUpload, kMoveHotlinkedImages}},
      {kListWaiting, kReportOnMarket, {"等待上传"}, {kCheckAll, kInvertChecks, kDelete, kBatchModify, kExchange}},
      {kListFailed, kReportFailed, {"上传失败"}, {kCheckAll, kInvertChecks, kDelete, kBatchModify, kExchange}},
  };
  const int switched[] = {kCheckAll, kInvertChecks, kNewGoods, kQueueUpload, kMoveHotlinkedImages,
                          kDelete,   kBatchModify,  kExchange, kQueueListing};
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    Page().SetListType(c.type, {}, {});
    EXPECT_EQ(Page().VisibleReport(), Page().Report(c.report));
    EXPECT_EQ(ShownTitles(), c.titles);
    EXPECT_EQ(Count(), "共 " + std::to_string(c.titles.size()) + " 条记录");
    for (int id : switched)
      EXPECT_EQ(Shown(id), std::find(c.buttons.begin(), c.buttons.end(), id) != c.buttons.end()) << "button " << id;
    EXPECT_TRUE(Shown(kRefresh));
    for (const auto& other : {kReportAll, kReportOnMarket, kReportFailed}) {
      if (other != c.report) {
        EXPECT_EQ(Page().Report(other)->model()->rowCount(), 0) << "a hidden report keeps no rows";
      }
    }
  }
  EXPECT_EQ(Page().Report(kReportOnMarket)->objectName(), QStringLiteral("3201"));
}

// In a window as narrow as the program allows, the buttons wrap onto further rows: each keeps the
// width its text needs, none overlaps another, and the report starts below the last row.
// The width a push button needs to show its text whole: the text and the style's margin.
int TextRoom(const QPushButton& button) {
  return button.fontMetrics().horizontalAdvance(button.text()) + button.style()->pixelMetric(QStyle::PM_ButtonMargin);
}

TEST_F(ListTest, ANarrowWindowWrapsTheButtonsWithoutCuttingTheirTexts) {
  AddFixture();
  Page().SetListType(kListAll, {}, {});
  // As the main window's splitter does, the page is given the width whatever it asks for.
  window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
  window->setMinimumSize(0, 0);
  for (const int width : {1000, 620, 380}) {
    SCOPED_TRACE(width);
    window->resize(width, 600);
    QGuiApplication::processEvents();
    ASSERT_EQ(Page().width(), width - 2 * window->layout()->contentsMargins().left());
    std::vector<QRect> places;
    for (QPushButton* button : Page().findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (!button->isVisibleTo(&Page()) || button->text().isEmpty()) continue;
      EXPECT_GE(button->width(), TextRoom(*button)) << U8(button->text());
      EXPECT_LE(button->geometry().right(), Page().width()) << U8(button->text());
      for (const QRect& other : places) EXPECT_FALSE(other.intersects(button->geometry())) << U8(button->text());
      places.push_back(button->geometry());
    }
    int lowest = 0;
    for (const QRect& place : places) lowest = std::max(lowest, place.bottom());
    EXPECT_GT(Page().VisibleReport()->geometry().top(), lowest);
  }
}

TEST_F(ListTest, CellsShowTheirTextsAndColours) {
  AddFixture();
  ASSERT_TRUE(ResMgr().FindUserCategory(linktest::kLeafCid).has_value());
  Page().SetListType(kListAll, {}, {});
  ASSERT_EQ(ShownTitles().size(), 5u);
  EXPECT_EQ(Cell(0, kFieldFlagTaobao), "新库存未上传");
  EXPECT_EQ(Cell(1, kFieldFlagTaobao), "淘宝同步待售");
  EXPECT_EQ(Cell(1, kFieldApproveStatus), "出售中");
  EXPECT_EQ(Cell(2, kFieldApproveStatus), "仓库中");
  EXPECT_EQ(Cell(4, kFieldFlagTaobao), "已修改上传失败");
  EXPECT_EQ(Cell(0, kFieldCid), "女装>>连衣裙");
  EXPECT_EQ(Cell(0, kFieldOuterId), "L-1");
  EXPECT_EQ(Cell(2, kFieldNum), "0");
  const CGoodsListModel* model = Page().VisibleModel();
  const int title = model->ColumnIndexOf(kFieldTitle);
  EXPECT_EQ(model->data(model->index(2, title), Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
  EXPECT_EQ(model->data(model->index(4, title), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_FALSE(model->data(model->index(1, model->ColumnIndexOf(kFieldNumIid)), Qt::DecorationRole).isNull());
  EXPECT_TRUE(model->data(model->index(0, model->ColumnIndexOf(kFieldNumIid)), Qt::DecorationRole).isNull());

  // Sorting by price is by value.
  Page().VisibleReport()->sortByColumn(model->ColumnIndexOf(kFieldPrice), Qt::DescendingOrder);
  EXPECT_EQ(ShownTitles(), (Titles{"上传失败", "出售中", "本地新品", "仓库中", "等待上传"}));

  // The failed list's columns include the failure text; an empty list says why it is empty.
  Page().SetListType(kListFailed, {}, {});
  EXPECT_EQ(Cell(0, kFieldFailedReason), "");
  Page().SetListType(kListOnSale, {12345}, {});
  EXPECT_EQ(Page().VisibleModel()->rowCount(), 0);
  EXPECT_EQ(U8(Page().VisibleReport()->EmptyText()), "没有可以显示的商品");
}

TEST_F(ListTest, TheButtonsStandInOneRowBesideTheShortcutBarOfAWindow1024PixelsWide) {
  AddFixture();
  Page();
  // The list's part of a window 1024 pixels wide, the shortcut bar and the frame's edges taken away.
  window->resize(840, 600);
  for (const int type : {kListAll, kListInStock, kListOnSale, kListOnSaleUpload, kListWaiting, kListFailed}) {
    SCOPED_TRACE(type);
    Page().SetListType(type, {}, {});
    window->layout()->activate();
    Page().layout()->activate();
    int top = -1;
    for (QPushButton* button : Page().findChildren<QPushButton*>()) {
      if (!button->isVisibleTo(&Page()) || button->objectName() == QString::number(kColumnChooser)) continue;
      if (top < 0) top = button->geometry().top();
      EXPECT_EQ(button->geometry().top(), top) << button->text().toStdString() << " wrapped";
      EXPECT_GE(button->width(), TextRoom(*button)) << "its text is never cut";
    }
    EXPECT_GE(top, 0);
  }
}

TEST_F(ListTest, ClassAndShopCategoryFiltersNarrowTheList) {
  AddGoods({.title = "类目甲 店铺1", .cid = 11, .sellerCids = "1,2"});
  AddGoods({.title = "类目甲 无店铺", .cid = 11, .sellerCids = ""});
  AddGoods({.title = "类目乙 店铺2", .cid = 22, .sellerCids = "2"});
  Page().SetListType(kListAll, {}, {11});
  EXPECT_EQ(ShownTitles(), (Titles{"类目甲 店铺1", "类目甲 无店铺"}));
  Page().SetListType(kListAll, {2}, {});
  EXPECT_EQ(ShownTitles(), (Titles{"类目甲 店铺1", "类目乙 店铺2"})) << "no shop category, no row";
  Page().SetListType(kListAll, {2}, {11});
  EXPECT_EQ(ShownTitles(), Titles{"类目甲 店铺1"});
  Page().SetListType(kListAll, {0, 2}, {});
  EXPECT_EQ(ShownTitles().size(), 3u) << "an array that begins with 0 filters nothing";

  // Rows stored later are held to the same filters.
  Page().SetListType(kListAll, {1}, {});
  AddGoods({.title = "后来 店铺1", .sellerCids = "1"});
  AddGoods({.title = "后来 店铺3", .sellerCids = "3"});
  EXPECT_EQ(ShownTitles(), (Titles{"类目甲 店铺1", "后来 店铺1"}));
}

// A search made while a big list still fills its rows' texts ends the fill first: the rows not
// read yet are found too, with their texts.
TEST_F(ListTest, ASearchDuringAFillFindsTheRowsNotReadYet) {
  const std::vector<std::string> titles{"雪纺 一", "牛仔 二", "牛仔 三", "牛仔 四", "牛仔 五", "雪纺 六", "牛仔 七", "雪纺 八"};
  for (const std::string& title : titles) AddGoods({.title = title.c_str()});
  feed.SetFillPace(SlicePace{2, 2});
  Page().SetListType(kListAll, {}, {});
  ASSERT_TRUE(feed.Filling()) << "the rows after the first two still wait for their texts";
  Page().Search(Q("雪纺"), false);
  EXPECT_FALSE(feed.Filling());
  EXPECT_EQ(ShownTitles(), (Titles{"雪纺 一", "雪纺 六", "雪纺 八"}));
}

TEST_F(ListTest, SearchUsesTheRememberedListAndFollowsItsRecords) {
  tag_TbGoods* dress = AddGoods({.title = "雪纺连衣裙"});
  AddGoods({.title = "雪纺衬衫"});
  AddGoods({.title = "牛仔裤"});
  Page().SetListType(kListAll, {}, {});
  // A column the seller made wider keeps its width in the result.
  Page().Report(kReportAll)->setColumnWidth(2, 333);
  Page().Search(Q("雪纺"), false);
  EXPECT_EQ(Page().VisibleReport(), Page().Report(kReportSearch));
  EXPECT_EQ(Page().VisibleReport()->columnWidth(2), 333);
  EXPECT_EQ(ShownTitles(), (Titles{"雪纺连衣裙", "雪纺衬衫"}));
  EXPECT_EQ(U8(Page().InfoBar()->Text()), "以下是搜索到的结果，共2条");
  EXPECT_FALSE(Page().findChild<QPushButton*>("1441")->isVisibleTo(&Page()));

  // A second search looks through the list, not the first result.
  Page().Search(Q("牛仔"), false);
  EXPECT_EQ(ShownTitles(), Titles{"牛仔裤"});
  Page().Search(Q("连衣裙"), false);
  EXPECT_EQ(ShownTitles(), Titles{"雪纺连衣裙"});

  // A record replaced while the result is open: the result's row follows it.
  std::unique_ptr<tag_TbGoods> copy = CopyGoods(*dress);
  copy->title = linktest::T("雪纺连衣裙 新款");
  copy->uploadState = 6;
  std::thread([&] { manager.Goods().StoreGoods(dress, std::move(copy)); }).join();
  EXPECT_EQ(ShownTitles(), Titles{"雪纺连衣裙 新款"});
  EXPECT_EQ(Cell(0, kFieldFlagTaobao), "已修改未上传");
  // A record stored meanwhile joins the list, not the result.
  AddGoods({.title = "后来的连衣裙"});
  EXPECT_EQ(ShownTitles(), Titles{"雪纺连衣裙 新款"});

  // Closing the result shows the list again as the store is now: the row followed its record
  // meanwhile, in its place, and the stored record has its row.
  Page().CloseResult();
  EXPECT_EQ(Page().VisibleReport(), Page().Report(kReportAll));
  EXPECT_EQ(Page().SearchModel(), nullptr);
  EXPECT_EQ(ShownTitles(), (Titles{"雪纺连衣裙 新款", "雪纺衬衫", "牛仔裤", "后来的连衣裙"}));
  EXPECT_EQ(Count(), "共 4 条记录");
  EXPECT_EQ(Cell(0, kFieldFlagTaobao), "已修改未上传");
  EXPECT_TRUE(Page().findChild<QPushButton*>("1441")->isVisibleTo(&Page()));

  // Searching the descriptions too.
  Page().Search(Q("轻盈飘逸"), false);
  EXPECT_TRUE(ShownTitles().empty());
  Page().Search(Q("轻盈飘逸"), true);
  EXPECT_EQ(ShownTitles().size(), 4u);
  // A switch of list type closes the result.
  Page().SetListType(kListWaiting, {}, {});
  EXPECT_EQ(Page().SearchModel(), nullptr);
}

// Descriptions are searched by a job, with the goods lock free while it reads: one in memory (not
// yet saved), one only in its file, one whose file says something else; records stay unloaded.
TEST_F(ListTest, DescriptionSearchRunsAsAJobOutsideTheGoodsLock) {
  tag_TbGoods* inMemory = AddGoods({.title = "甲"});
  inMemory->desc = linktest::T("<p>手工刺绣，尚未保存</p>");
  tag_TbGoods* onDisk = AddGoods({.title = "乙"});
  onDisk->desc = linktest::T("<p>手工刺绣，已在文件里</p>");
  onDisk->flags |= kGoodsDescChanged;
  ASSERT_TRUE(SaveGoodsDesc(*onDisk));
  onDisk->desc.clear();
  onDisk->flags &= ~kGoodsDescLoaded;
  tag_TbGoods* other = AddGoods({.title = "丙 手工"});
  other->desc.clear();
  other->flags &= ~kGoodsDescLoaded;
  Page().SetListType(kListAll, {}, {});

  tag_TbUser& account = *manager.Accounts().Current();
  std::vector<bool> lockFree;
  jobs.OnCall([&](const CHeadlessWait::Call&) {
    const bool free = account.goodsLock.try_lock();
    if (free) account.goodsLock.unlock();
    lockFree.push_back(free);
  });
  Page().Search(Q("手工刺绣"), true);
  EXPECT_EQ(ShownTitles(), (Titles{"甲", "乙"}));
  ASSERT_FALSE(lockFree.empty()) << "the descriptions were not read by a job";
  EXPECT_EQ(std::count(lockFree.begin(), lockFree.end(), false), 0);
  EXPECT_FALSE(onDisk->flags & kGoodsDescLoaded);
  // The title still matches by itself; a file's text is found as well as one in memory.
  Page().Search(Q("手工"), true);
  EXPECT_EQ(ShownTitles(), (Titles{"甲", "乙", "丙 手工"}));
  Page().Search(Q("已在文件"), true);
  EXPECT_EQ(ShownTitles(), Titles{"乙"});

  // Stopped by the seller: the result shown stays as it was.
  jobs.OnCall(nullptr);
  jobs.Cancel();
  Page().Search(Q("尚未保存"), true);
  EXPECT_EQ(ShownTitles(), Titles{"乙"});
}

TEST_F(ListTest, DeleteAsksAndTakesTheCheckedGoods) {
  tag_TbGoods* first = AddGoods({.title = "甲"});
  AddGoods({.title = "乙"});
  AddGoods({.title = "丙"});
  const int64_t firstId = first->numIidNumber;
  Page().SetListType(kListAll, {}, {});
  Page().OnCommand(kDelete);
  EXPECT_TRUE(scripted.Boxes().empty()) << "nothing checked, nothing asked";

  CheckTitles({"甲", "丙"});
  scripted.Answer({kIdNo});
  Page().OnCommand(kDelete);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"确实要删除选中的2件宝贝吗？"});
  EXPECT_EQ(ShownTitles().size(), 3u);

  scripted.Answer({kIdYes});
  Page().OnCommand(kDelete);
  EXPECT_EQ(ShownTitles(), Titles{"乙"});
  EXPECT_EQ(Count(), "共 1 条记录");
  EXPECT_EQ(manager.Goods().FindUserGoods(&SellerAccount(), firstId), nullptr);

  scripted.Clear();
  CheckTitles({"乙"});
  scripted.Answer({kIdNo});
  Page().OnCommand(kDelete);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"确实要删除宝贝“乙”吗？"});
}

TEST_F(ListTest, OnTheQueueListsDeleteTakesGoodsOutOfTheQueueOnly) {
  tag_TbGoods* waiting = AddGoods({.title = "等待上传", .state = 2});
  tag_TbGoods* failed = AddGoods({.title = "上传失败", .state = 3});
  Page().SetListType(kListWaiting, {}, {});
  CheckTitles({"等待上传"});
  scripted.Answer({kIdYes});
  Page().OnCommand(kDelete);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"确实要把选中的1件宝贝从上传队列移除吗？"});
  EXPECT_TRUE(ShownTitles().empty());
  EXPECT_EQ(waiting->uploadState, 1) << "the record stays in the store";
  EXPECT_EQ(CUploadQueue::QueueLength(SellerAccount()), 0);

  Page().SetListType(kListFailed, {}, {});
  CheckTitles({"上传失败"});
  scripted.Answer({kIdYes});
  Page().OnCommand(kDelete);
  EXPECT_TRUE(ShownTitles().empty());
  EXPECT_EQ(failed->uploadState, 1);
}

TEST_F(ListTest, QueueingAsksToLogInChecksTheAccountAndQueues) {
  tag_TbGoods* fresh = AddGoods({.title = "新品", .state = 1});
  AddGoods({.title = "已同步", .state = 4, .onMarketplace = true, .approve = "onsale"});
  Page().SetListType(kListAll, {}, {});

  // Nothing ticked: the seller is told why nothing happens.
  Page().OnCommand(kQueueUpload);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"请选中要操作的宝贝！"});
  scripted.Clear();

  // Only goods that cannot be uploaded are checked.
  CheckTitles({"已同步"});
  Page().OnCommand(kQueueUpload);
  ASSERT_EQ(scripted.Texts().size(), 1u);
  EXPECT_EQ(scripted.Texts()[0].rfind("您选中的宝贝暂时无法上传。", 0), 0u);

  // Logged out: declining the log-in ends at the account check.
  scripted.Clear();
  CheckTitles({"新品"});
  scripted.Answer({kIdNo});
  Page().OnCommand(kQueueUpload);
  EXPECT_EQ(scripted.Texts(), (std::vector<std::string>{"当前未登录淘宝网，请登录淘宝网上再执行此操作，要现在登录吗？",
                                                         "您操作的数据与当前登录的淘宝帐号不符，请重新登录。"}));
  EXPECT_EQ(fresh->uploadState, 1);

  // Logged in as the current account: asked, then queued, and the row says so.
  LogInThroughManager();
  scripted.Clear();
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueUpload);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"有1件您选中的宝贝可以上传到淘宝，确定要继续吗？"});
  EXPECT_EQ(fresh->uploadState, 2);
  EXPECT_EQ(Cell(0, kFieldFlagTaobao), "新库存准备上传");

  // Listing takes goods in the shop's stock only; a declined log-in ends at once.
  tag_TbGoods* stock = AddGoods({.title = "库存", .state = 5, .onMarketplace = true, .approve = "instock"});
  Page().SetListType(kListInStock, {}, {});
  CheckTitles({"库存"});
  scripted.Clear();
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueListing);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"有1件您选中的宝贝可以上架到淘宝，确定要继续吗？"});
  EXPECT_EQ(CUploadQueue::QueueLength(SellerAccount()), 2);
  EXPECT_EQ(stock->uploadState, 5);
}

// Queueing many checked rows runs a slice at a time under a wait dialog: the window's events run
// between the slices, the bar shows how far it got, and every record ends stamped and queued with
// its row redrawn.
TEST_F(ListTest, QueueingManyRowsLetsTheWindowRunBetweenSlicesAndQueuesEveryRecord) {
  constexpr int kRecords = 7;
  std::vector<tag_TbGoods*> records;
  for (int i = 0; i < kRecords; ++i) records.push_back(AddGoods({.title = "批量新品", .state = 1}));
  LogInThroughManager();
  CDialogJobRunner dialogs(nullptr, &scripted);
  jobRunner = &dialogs;
  commandPace = SlicePace{1, 2};
  Page().SetListType(kListAll, {}, {});
  Page().OnCommand(kCheckAll);
  const auto queued = [&] {
    return int(std::count_if(records.begin(), records.end(), [](const tag_TbGoods* r) { return r->uploadState == 2; }));
  };

  // An event that was waiting when the command began.
  int queuedWhenTheWindowRan = -1;
  int barWhenTheWindowRan = -1;
  QTimer::singleShot(0, [&] {
    queuedWhenTheWindowRan = queued();
    QWidget* dialog = QApplication::activeModalWidget();
    if (auto* bar = dialog ? dialog->findChild<QProgressBar*>("waitProgress") : nullptr) barWhenTheWindowRan = bar->value();
  });
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueUpload);

  EXPECT_GE(queuedWhenTheWindowRan, 1) << "the first slice did not run first";
  EXPECT_LT(queuedWhenTheWindowRan, kRecords) << "the window waited until the command was done";
  EXPECT_EQ(barWhenTheWindowRan, queuedWhenTheWindowRan) << "the wait dialog did not show how far it got";
  EXPECT_EQ(queued(), kRecords);
  EXPECT_EQ(CUploadQueue::QueueLength(SellerAccount()), kRecords);
  for (const tag_TbGoods* record : records) EXPECT_TRUE(record->unsaved) << "not stamped";
  for (int row = 0; row < kRecords; ++row) EXPECT_EQ(Cell(row, kFieldFlagTaobao), "新库存准备上传") << row;
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"有7件您选中的宝贝可以上传到淘宝，确定要继续吗？"});
}

// 上架 of many rows and 退出 right after: the records of the first 上架 were handed to the store's
// writer, which still has them in flight; those of the second were never handed over. The exit's
// dialog is up and counts them all before anything waits, and every record ends on disk as the
// program holds it.
TEST_F(ListTest, TheExitRightAfterListingManyRowsWritesEveryRecordUnderItsDialog) {
  constexpr int kEach = 4;
  std::vector<tag_TbGoods*> records;
  for (const char* title : {"库存甲", "库存乙"})
    for (int i = 0; i < kEach; ++i)
      records.push_back(AddGoods({.title = title, .state = 5, .onMarketplace = true, .approve = "instock"}));
  LogInThroughManager();
  CDialogJobRunner dialogs(nullptr, &scripted);
  jobRunner = &dialogs;
  commandPace = SlicePace{1, 2};
  Page().SetListType(kListAll, {}, {});
  const auto list = [&](const char* title) {
    Page().OnCommand(kCheckAll);
    Page().OnCommand(kInvertChecks);
    CheckTitles({title});
    scripted.Answer({kIdYes});
    Page().OnCommand(kQueueListing);
  };

  CStoreWriter& writer = manager.Goods().Writer();
  writer.HoldPasses(true);
  list("库存甲");
  // The timed save hands the first ones over; the writer holds them, the first in flight.
  while (manager.Goods().SaveUnsavedGoodsSlice()) {
  }
  ASSERT_TRUE(test_wait::WaitUntil([&] { return !writer.Idle(); }));
  list("库存乙");
  ASSERT_EQ(CUploadQueue::QueueLength(SellerAccount()), 2 * kEach);
  EXPECT_EQ(scripted.Texts(), (std::vector<std::string>{"有4件您选中的宝贝可以上架到淘宝，确定要继续吗？",
                                                         "有4件您选中的宝贝可以上架到淘宝，确定要继续吗？"}));
  // What each file must hold once the exit is done.
  std::vector<std::pair<std::string, std::string>> expected;
  for (tag_TbGoods* record : records) {
    ASSERT_TRUE(record->unsaved);
    const std::optional<std::string> bytes = GoodsCsvBytes(manager.ColumnSets().goodsKeys, *record);
    ASSERT_TRUE(bytes.has_value());
    expected.emplace_back(NativePath(*GoodsFilePath(*record)), *bytes);
  }

  // The disk goes on once the dialog has counted what it waits for (or after the ceiling, when
  // the exit waited first).
  bool countedFirst = false;
  std::thread disk([&] {
    countedFirst = test_wait::WaitUntil([&] {
      for (const CHeadlessWait::Call& call : jobs.Calls())
        if (call.kind == CHeadlessWait::Call::Kind::kSetRange) return true;
      return false;
    });
    writer.HoldPasses(false);
  });
  manager.Exit();
  disk.join();

  EXPECT_TRUE(countedFirst) << "the exit waited for the writer before its dialog counted the records";
  EXPECT_EQ(jobs.Texts(), std::vector<tstring>{u"正在保存修改过的宝贝，请稍候……"});
  std::vector<std::pair<int, int>> ranges;
  int last = -1;
  for (const CHeadlessWait::Call& call : jobs.Calls()) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetRange) ranges.emplace_back(call.low, call.high);
    if (call.kind == CHeadlessWait::Call::Kind::kSetPos) last = call.low;
  }
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 2 * kEach}}));
  EXPECT_EQ(last, 2 * kEach);
  for (const auto& [path, bytes] : expected) {
    std::ifstream file(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), bytes) << path;
  }
}

// Deleting several goods runs as a job: the files go on its thread, the rows as the store tells
// the list.
TEST_F(ListTest, DeletingSeveralGoodsRunsAsAJobAndTheirRowsGo) {
  std::vector<int64_t> ids;
  for (const char* title : {"删一", "删二", "删三", "留下"}) ids.push_back(AddGoods({.title = title})->numIidNumber);
  Page().SetListType(kListAll, {}, {});
  CheckTitles({"删一", "删二", "删三"});
  scripted.Answer({kIdYes});
  Page().OnCommand(kDelete);
  EXPECT_EQ(ShownTitles(), Titles{"留下"});
  EXPECT_EQ(Count(), "共 1 条记录");
  ASSERT_FALSE(jobs.Calls().empty()) << "the deletion did not run as a job";
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(manager.Goods().FindUserGoods(&SellerAccount(), ids[i]), nullptr);
  EXPECT_NE(manager.Goods().FindUserGoods(&SellerAccount(), ids[3]), nullptr);
}

TEST_F(ListTest, MovingDescriptionPicturesAsksForTheLogInAndTheAccount) {
  AddGoods({.title = "描述"});
  Page().SetListType(kListAll, {}, {});
  CheckTitles({"描述"});
  scripted.Answer({kIdNo});
  Page().OnCommand(kMoveHotlinkedImages);
  EXPECT_EQ(scripted.Texts(), (std::vector<std::string>{"当前未登录淘宝网，请登录淘宝网上再执行此操作，要现在登录吗？",
                                                         "您操作的数据与当前登录的淘宝帐号不符，请重新登录。"}));
  LogInThroughManager();
  scripted.Clear();
  scripted.Answer({kIdYes});
  Page().OnCommand(kMoveHotlinkedImages);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"有1件您选中的宝贝描述中的盗链图片将转存至您的淘宝图片空间，是否继续？"});
  ASSERT_FALSE(jobs.Texts().empty()) << "the transfer ran as a job";
}

TEST_F(ListTest, AMissingExchangeTemplateIsToldAtEveryUse) {
  AddGoods({.title = "甲"});
  GoodsListHost host = Host();
  host.resFolder = DataFolder();  // no tb_csv.xml there
  window = std::make_unique<QWidget>();
  page = new CTbList(host, window.get());
  Page().RunExchangeCommand(kExportCsv);
  Page().RunExchangeCommand(kImportCsv);
  EXPECT_EQ(scripted.Texts(), (std::vector<std::string>{"系统错误！", "系统错误！"}));
  EXPECT_TRUE(files.filters.empty()) << "no file is asked for";
}

// The entry of a field in the chooser's list; -1 when it is not offered.
int EntryRow(const CColumnChooserPopup& popup, int fieldId) {
  const std::vector<CGoodsColumnChooser::Entry> entries = popup.Entries();
  for (size_t row = 0; row < entries.size(); ++row)
    if (entries[row].fieldId == fieldId) return int(row);
  return -1;
}

bool EntryChecked(const CColumnChooserPopup& popup, int fieldId) {
  const int row = EntryRow(popup, fieldId);
  return row >= 0 && popup.Entries()[size_t(row)].checked;
}

// A click on the entry's row, as the seller chooses it.
void ClickEntry(CColumnChooserPopup& popup, int fieldId) {
  const QModelIndex index = popup.List()->model()->index(EntryRow(popup, fieldId), 0);
  popup.List()->scrollTo(index);
  QTest::mouseClick(popup.List()->viewport(), Qt::LeftButton, {}, popup.List()->visualRect(index).center());
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ListTest, TheColumnChooserStaysOpenThroughSeveralChoicesAndSavesOnceAtItsClose) {
  AddGoods({.title = "甲", .state = 4, .onMarketplace = true, .approve = "onsale"});
  Page().SetListType(kListOnSale, {}, {});
  const fs::path file = linktest::U8(DataFolder() + u"/tb_list.xml");
  fs::remove(file);
  bool ran = false;
  QTimer::singleShot(0, &Page(), [&] {
    ran = true;
    auto* popup = Page().findChild<CColumnChooserPopup*>();
    if (!popup) return ADD_FAILURE() << "no chooser popup";
    EXPECT_TRUE(popup->isVisible());
    // The button sits at the page's right, past the screen's edge here: the popup is moved onto it.
    EXPECT_TRUE(popup->screen()->availableGeometry().contains(popup->geometry()))
        << "the chooser is wholly on the screen: " << popup->geometry().x() << "," << popup->geometry().y() << " "
        << popup->width() << "x" << popup->height() << " in " << popup->screen()->availableGeometry().width() << "x"
        << popup->screen()->availableGeometry().height();
    EXPECT_EQ(popup->RestoreButton()->text().toStdString(), "恢复默认列");
    EXPECT_EQ(popup->List()->viewport()->height() % popup->List()->sizeHintForRow(0), 0) << "whole rows, none cut";
    EXPECT_TRUE(popup->contentsRect().contains(popup->List()->geometry())) << "the list lies wholly inside the popup";
    EXPECT_FALSE(EntryChecked(*popup, kFieldCid));
    EXPECT_NE(EntryRow(*popup, kFieldCid), -1);
    EXPECT_TRUE(EntryChecked(*popup, kFieldTitle));
    EXPECT_EQ(EntryRow(*popup, kFieldDesc), -1) << "hidden keys are not offered";

    ClickEntry(*popup, kFieldCid);
    EXPECT_TRUE(popup->isVisible()) << "a choice leaves the chooser open";
    EXPECT_EQ(Page().VisibleModel()->Columns().back().columnId, kFieldCid);
    EXPECT_EQ(Cell(0, kFieldCid), "");
    EXPECT_TRUE(EntryChecked(*popup, kFieldCid));
    ClickEntry(*popup, kFieldTitle);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(Page().VisibleModel()->ColumnIndexOf(kFieldTitle), -1);
    EXPECT_FALSE(EntryChecked(*popup, kFieldTitle));
    EXPECT_EQ(ShownTitles(), Titles{"甲"}) << "the rows are built again for the new columns";
    EXPECT_FALSE(fs::exists(file)) << "nothing is saved while the chooser is open";
    popup->close();
  });
  Page().OnCommand(kColumnChooser);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Page().findChild<CColumnChooserPopup*>(), nullptr) << "the chooser is gone once closed";
  ASSERT_TRUE(fs::exists(file));
  const std::string saved = FileText(file);
  EXPECT_NE(saved.find("nam=\"cid\""), std::string::npos) << saved;
  EXPECT_EQ(Page().VisibleModel()->ColumnIndexOf(kFieldTitle), -1);
}

TEST_F(ListTest, AColumnChoiceAloneChangesTheReportAndWritesTbListXml) {
  AddGoods({.title = "甲", .state = 4, .onMarketplace = true, .approve = "onsale"});
  Page().SetListType(kListOnSale, {}, {});
  const fs::path file = linktest::U8(DataFolder() + u"/tb_list.xml");
  fs::remove(file);
  Page().ChooseColumn(kFieldCid);
  const CGoodsListModel* model = Page().VisibleModel();
  EXPECT_EQ(model->Columns().back().columnId, kFieldCid);
  ASSERT_TRUE(fs::exists(file));
  EXPECT_NE(FileText(file).find("nam=\"cid\""), std::string::npos);

  Page().ChooseColumn(kFieldTitle);
  EXPECT_EQ(Page().VisibleModel()->ColumnIndexOf(kFieldTitle), -1);
  EXPECT_EQ(ShownTitles(), Titles{"甲"}) << "the rows are built again for the new columns";

  // Restoring the defaults asks, and saves even with nothing else changed.
  fs::remove(file);
  scripted.Answer({kIdYes});
  Page().ChooseColumn(kRestoreDefaultColumns);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"确实要恢复默认列吗？"});
  EXPECT_NE(Page().VisibleModel()->ColumnIndexOf(kFieldTitle), -1);
  EXPECT_EQ(Page().VisibleModel()->ColumnIndexOf(kFieldCid), -1);
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(ListTest, TheSortArrowStaysOnlyWhileTheRowsAreSortedByItsColumn) {
  AddGoods({.title = "二", .price = "20.00"});
  AddGoods({.title = "三", .price = "30.00"});
  AddGoods({.title = "一", .price = "10.00"});
  Page().SetListType(kListAll, {}, {});
  CReportView& view = *Page().VisibleReport();
  const auto arrow = [&] { return view.header()->sortIndicatorSection(); };
  const auto priceColumn = [&] { return Page().VisibleModel()->ColumnIndexOf(kFieldPrice); };
  view.sortByColumn(priceColumn(), Qt::DescendingOrder);
  ASSERT_EQ(ShownTitles(), (Titles{"三", "二", "一"}));

  // A column added before the sorted one, a refill with a new row, another list type and back:
  // the rows stay sorted by price and the arrow stays on the price column wherever it now is.
  Page().ChooseColumn(kFieldCid);
  EXPECT_EQ(ShownTitles(), (Titles{"三", "二", "一"})) << "after a column change";
  EXPECT_EQ(arrow(), priceColumn());
  EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
  AddGoods({.title = "四", .price = "40.00"});
  Page().RefillList();
  EXPECT_EQ(ShownTitles(), (Titles{"四", "三", "二", "一"})) << "after a refill";
  EXPECT_EQ(arrow(), priceColumn());
  Page().SetListType(kListWaiting, {}, {});
  Page().SetListType(kListAll, {}, {});
  EXPECT_EQ(ShownTitles(), (Titles{"四", "三", "二", "一"})) << "after another list type";
  EXPECT_EQ(arrow(), priceColumn());

  // The sorted column taken away: nothing is sorted, and no arrow says otherwise.
  Page().ChooseColumn(kFieldPrice);
  EXPECT_EQ(Page().VisibleModel()->SortColumn(), -1);
  EXPECT_EQ(arrow(), -1);
}

TEST_F(ListTest, ASearchResultIsSortedAsItsArrowSays) {
  AddGoods({.title = "裙 二", .price = "20.00"});
  tag_TbGoods* cheap = AddGoods({.title = "裙 一", .price = "10.00"});
  AddGoods({.title = "裤", .price = "15.00"});
  AddGoods({.title = "裙 三", .price = "30.00"});
  Page().SetListType(kListAll, {}, {});
  const int priceColumn = Page().VisibleModel()->ColumnIndexOf(kFieldPrice);
  ASSERT_GE(priceColumn, 0);
  Page().VisibleReport()->sortByColumn(priceColumn, Qt::DescendingOrder);

  // The result opens in the list's order, and its arrow says so.
  Page().Search(Q("裙"), false);
  CReportView& result = *Page().VisibleReport();
  ASSERT_EQ(&result, Page().Report(kReportSearch));
  EXPECT_EQ(ShownTitles(), (Titles{"裙 三", "裙 二", "裙 一"}));
  EXPECT_EQ(result.header()->sortIndicatorSection(), priceColumn);
  EXPECT_EQ(result.header()->sortIndicatorOrder(), Qt::DescendingOrder);
  // A record whose price changed moves to its place by that sort.
  std::unique_ptr<tag_TbGoods> dearer = CopyGoods(*cheap);
  dearer->price = u"50.00";
  std::thread([&] { manager.Goods().StoreGoods(cheap, std::move(dearer)); }).join();
  EXPECT_EQ(ShownTitles(), (Titles{"裙 一", "裙 三", "裙 二"}));
  // Sorted by the seller, the result shows that column's arrow, also after another search.
  const int titleColumn = Page().VisibleModel()->ColumnIndexOf(kFieldTitle);
  ASSERT_GE(titleColumn, 0);
  result.sortByColumn(titleColumn, Qt::DescendingOrder);
  Page().Search(Q("裙 "), false);
  EXPECT_EQ(result.header()->sortIndicatorSection(), titleColumn);
  EXPECT_EQ(result.header()->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(ShownTitles(), (Titles{"裙 二", "裙 三", "裙 一"}));
}

TEST_F(ListTest, ExportBackupRestoreAndImportGoThroughTheFileChooser) {
  AddGoods({.title = "导出甲"});
  AddGoods({.title = "导出乙"});
  Page().SetListType(kListAll, {}, {});
  // The menu offers the exchange file only; the backups are commands no entry sends.
  QMenu menu;
  Page().BuildExchangeMenu(menu);
  std::vector<int> offered;
  for (QAction* entry : menu.actions()) offered.push_back(CommandIdOf(entry));
  EXPECT_EQ(offered, (std::vector<int>{kExportCsv, kImportCsv}));
  CheckTitles({"导出甲", "导出乙"});
  const tstring folder = DataFolder() + u"/../out";
  fs::create_directories(linktest::U8(folder));

  files.answers.push_back(folder + u"/goods.csv");
  Page().RunExchangeCommand(kExportCsv);
  const fs::path csv = linktest::U8(folder + u"/goods.csv");
  ASSERT_TRUE(fs::exists(csv));
  ASSERT_FALSE(scripted.Texts().empty());
  EXPECT_EQ(scripted.Texts().back(), "成功导出2条记录到文件" + linktest::U8(folder) + "/goods.csv");
  EXPECT_EQ(linktest::U8(files.filters.back()), "备份文件（*.csv）");

  files.answers.push_back(folder + u"/backup");
  Page().RunExchangeCommand(kBackupChecked);
  ASSERT_TRUE(fs::exists(linktest::U8(folder + u"/backup.tdb")));

  // Both goods deleted, then restored from the backup.
  scripted.Answer({kIdYes});
  Page().OnCommand(kDelete);
  ASSERT_TRUE(ShownTitles().empty());
  files.answers.push_back(folder + u"/backup.tdb");
  Page().RunExchangeCommand(kRestoreReplacing);
  EXPECT_EQ(ShownTitles(), (Titles{"导出甲", "导出乙"}));

  // The exported file imported gives two new local goods, whose rows come from the job's thread.
  files.answers.push_back(folder + u"/goods.csv");
  Page().RunExchangeCommand(kImportCsv);
  ASSERT_TRUE(PumpUntil([&] { return ShownTitles().size() == 4; }));
  EXPECT_EQ(ShownTitles()[3], "导出乙");

  // A closed chooser runs nothing.
  scripted.Clear();
  Page().RunExchangeCommand(kExportCsv);
  EXPECT_TRUE(scripted.Boxes().empty());
}

TEST_F(ListTest, RowMenuCopiesLinksAndGoods) {
  tag_TbGoods* market = AddGoods({.title = "在售", .state = 4, .onMarketplace = true, .approve = "onsale"});
  AddGoods({.title = "本地"});
  Page().SetListType(kListAll, {}, {});
  QMenu marketMenu;
  Page().BuildRowMenu(marketMenu, 0);
  QMenu localMenu;
  Page().BuildRowMenu(localMenu, 1);
  const auto ids = [](const QMenu& menu) {
    std::vector<int> found;
    for (const QAction* action : menu.actions())
      if (!action->isSeparator()) found.push_back(action->data().toInt());
    return found;
  };
  EXPECT_EQ(ids(marketMenu), (std::vector<int>{kRowToggleChecks, kRowShowDetail, kRowShowLink, kRowCopyLink, kRowOpenLink,
                                                kRowCopyAsNew, kRowExportPictures}));
  EXPECT_EQ(ids(localMenu), (std::vector<int>{kRowToggleChecks, kRowShowDetail, kRowCopyAsNew, kRowExportPictures}));

  Page().RunRowCommand(kRowCopyLink, Page().VisibleModel()->RowAt(0).key);
  EXPECT_EQ(U8(QGuiApplication::clipboard()->text()), linktest::U8(FormatItemUrl(market->num_iid)));

  Page().RunRowCommand(kRowCopyAsNew, Page().VisibleModel()->RowAt(1).key);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"宝贝已经保存成功！"});
  EXPECT_EQ(ShownTitles().back(), "新建：本地");
}

// The row menu opened on a row runs its entry for that row's record, whatever the rows did while
// the menu was open: a record that left meanwhile is left alone, one whose row moved is still the
// one acted on.
TEST_F(ListTest, TheRowMenuActsOnTheClickedRecordEvenIfTheRowsChangeMeanwhile) {
  struct Case {
    const char* name;
    bool removeClicked;  // else the rows are sorted anew and the clicked record changes rows
    int command;
  };
  const Case cases[] = {
      {"copied link, record removed", true, kRowCopyLink},
      {"copy as new, record removed", true, kRowCopyAsNew},
      {"copied link, rows sorted anew", false, kRowCopyLink},
      {"copy as new, rows sorted anew", false, kRowCopyAsNew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tag_TbGoods* clicked = AddGoods({.title = "甲", .state = 4, .onMarketplace = true, .approve = "onsale", .price = "1.00"});
    AddGoods({.title = "乙", .state = 4, .onMarketplace = true, .approve = "onsale", .price = "2.00"});
    const std::string clickedLink = linktest::U8(FormatItemUrl(clicked->num_iid));
    Page().SetListType(kListAll, {}, {});
    CReportView* report = Page().VisibleReport();
    const CGoodsListModel* model = Page().VisibleModel();
    const int row = model->RowOf(clicked);
    ASSERT_GE(row, 0);
    if (c.removeClicked) {
      ASSERT_EQ(row, 0) << "a row follows it, to take its place";
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    scripted.Clear();

    bool chosen = false;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      if (c.removeClicked) {
        manager.Goods().RemoveGoods(&SellerAccount(), clicked, true);
      } else {
        report->sortByColumn(model->ColumnIndexOf(kFieldPrice), row == 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
      }
      Pump();
      EXPECT_NE(model->RowAt(row).key, clicked) << "another record stands in the clicked row now";
      for (QAction* action : menu->actions()) {
        if (action->data().toInt() != c.command) continue;
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        chosen = true;
        break;
      }
      if (!chosen) menu->close();
    });
    emit report->customContextMenuRequested(report->visualRect(model->index(row, 0)).center());
    ASSERT_TRUE(chosen);
    Pump();

    const Titles titles = ShownTitles();
    if (c.command == kRowCopyLink) {
      EXPECT_EQ(U8(QGuiApplication::clipboard()->text()), c.removeClicked ? "before" : clickedLink);
    } else if (c.removeClicked) {
      EXPECT_TRUE(scripted.Texts().empty()) << "nothing to copy, nothing to say";
      EXPECT_EQ(titles, Titles{"乙"});
    } else {
      EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"宝贝已经保存成功！"});
      EXPECT_EQ(std::count(titles.begin(), titles.end(), "新建：甲"), 1);
      EXPECT_EQ(std::count(titles.begin(), titles.end(), "新建：乙"), 0);
    }
    // The next case starts from an empty list.
    std::vector<tag_TbGoods*> left;
    for (const std::unique_ptr<tag_TbGoods>& record : SellerAccount().goods) left.push_back(record.get());
    for (tag_TbGoods* record : left) manager.Goods().RemoveGoods(&SellerAccount(), record, true);
    Pump();
  }
}

TEST_F(ListTest, CtrlPTogglesTheChecksOfTheSelectedRows) {
  AddGoods({.title = "甲"});
  AddGoods({.title = "乙"});
  Page().SetListType(kListAll, {}, {});
  CReportView* report = Page().VisibleReport();
  report->setFocus();
  QTest::keyClick(report, Qt::Key_P, Qt::ControlModifier);
  EXPECT_TRUE(Page().VisibleModel()->CheckedKeys().empty()) << "no row selected, nothing changes";
  report->selectionModel()->select(Page().VisibleModel()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QTest::keyClick(report, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(Page().VisibleModel()->CheckedKeys(), std::vector<const void*>{Page().VisibleModel()->RowAt(1).key});
  QTest::keyClick(report, Qt::Key_F1, Qt::ControlModifier);
  EXPECT_TRUE(Page().VisibleModel()->CheckedKeys().empty());
  Page().OnCommand(kCheckAll);
  EXPECT_EQ(Page().VisibleModel()->CheckedKeys().size(), 2u);
  Page().OnCommand(kInvertChecks);
  EXPECT_TRUE(Page().VisibleModel()->CheckedKeys().empty());
}

TEST_F(ListTest, RefreshReadsTheListAgainAndTheTaskViewShowsTheManagersTasks) {
  AddGoods({.title = "甲"});
  Page().SetListType(kListAll, {}, {});
  // A record that reached the store without a word to the view.
  std::unique_ptr<tag_TbGoods> silent = NewGoods();
  silent->title = linktest::T("静默");
  {
    std::lock_guard lock(SellerAccount().goodsLock);
    SellerAccount().goods.push_back(std::move(silent));
  }
  scripted.Answer({kIdYes});
  Page().OnCommand(kRefresh);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"要刷新吗？"});
  EXPECT_EQ(ShownTitles(), (Titles{"甲", "静默"}));

  Page().SetListType(kListTasks, {}, {});
  EXPECT_EQ(Page().VisibleReport(), Page().Report(kReportTasks));
  EXPECT_FALSE(Shown(kCheckAll));
  EXPECT_FALSE(Page().findChild<QPushButton*>("1441")->isVisibleTo(&Page()));
  std::thread([&] {
    tag_TbAutoSet set;
    auto task = std::make_unique<tag_TbAutoItem>();
    task->title = linktest::T("定时任务");
    set.items.push_back(std::move(task));
    feedView.FillAutoTaskReport(&set);
  }).join();
  ASSERT_TRUE(PumpUntil([&] { return Page().TaskModel()->rowCount() == 1; }));
  EXPECT_EQ(Count(), "共 1 条记录");
  EXPECT_EQ(U8(Page().TaskModel()->data(Page().TaskModel()->index(0, 0), Qt::DisplayRole).toString()), "定时任务");
  Page().SetListType(kListAll, {}, {});
  EXPECT_TRUE(Shown(kCheckAll));
  EXPECT_TRUE(Page().findChild<QPushButton*>("1441")->isVisibleTo(&Page()));
}

TEST_F(ListTest, TheBatchDialogsOutcomeRedrawsOrDropsTheCheckedRows) {
  AddGoods({.title = "留下", .state = 2});
  AddGoods({.title = "移走", .state = 2});
  std::vector<std::string> handed;
  GoodsListHost host = Host();
  host.runBatchDialog = [&](const std::vector<tag_TbGoods*>& goods, int viewIndex) {
    for (tag_TbGoods* record : goods) {
      handed.push_back(linktest::U8(record->title));
      if (record->title == linktest::T("移走")) manager.Queue().CancelGoodsUpload(record, &SellerAccount());
      else record->price = u"88.00";
    }
    EXPECT_EQ(viewIndex, kViewOnMarket);
    return true;
  };
  window = std::make_unique<QWidget>();
  page = new CTbList(host, window.get());
  Page().SetListType(kListWaiting, {}, {});
  Page().OnCommand(kBatchModify);
  EXPECT_EQ(scripted.Texts(), std::vector<std::string>{"请选中要操作的宝贝！"});
  CheckTitles({"留下", "移走"});
  Page().OnCommand(kBatchModify);
  EXPECT_EQ(handed, (std::vector<std::string>{"留下", "移走"}));
  EXPECT_EQ(ShownTitles(), Titles{"留下"});
  EXPECT_EQ(Cell(0, kFieldPrice), "88.00");
  EXPECT_EQ(Page().VisibleModel()->RowAt(0).check, Qt::Checked);
}

// Rows stored, replaced and removed on other threads while the user-interface thread runs: the
// list ends as the store is, and no row keeps a freed record (the sanitizer watches).
TEST_F(ListTest, RowsFromOtherThreadsEndAsTheStoreIs) {
  Page().SetListType(kListAll, {}, {});
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 60; ++i) {
      tag_TbGoods* stored = AddGoods({.title = "线程"});
      std::unique_ptr<tag_TbGoods> copy = CopyGoods(*stored);
      copy->title = linktest::T("线程 " + std::to_string(i));
      tag_TbGoods* replaced = manager.Goods().StoreGoods(stored, std::move(copy));
      if (i % 2 == 0) manager.Goods().RemoveGoods(&SellerAccount(), replaced, true);
    }
    done = true;
  });
  while (!done) {
    Pump();
    ShownTitles();
  }
  worker.join();
  Titles expected;
  for (int i = 1; i < 60; i += 2) expected.push_back("线程 " + std::to_string(i));
  EXPECT_EQ(ShownTitles(), expected);
}

TEST_F(ListTest, TheManagerThreadsUploadChangesTheRowAndARemovalWaitingForItDoesNotBlock) {
  LogInThroughManager();
  // New entries go to the head of the queue: the later one is uploaded first.
  tag_TbGoods* removed = QueueNewGoods();
  tag_TbGoods* uploaded = QueueNewGoods();
  ASSERT_TRUE(uploaded && removed);
  removed->title = linktest::T("上传中删除");
  Page().SetListType(kListWaiting, {}, {});
  ASSERT_EQ(ShownTitles().size(), 2u);

  // The marketplace holds the second upload until the user has started deleting it (the ceiling
  // only for a test that failed before).
  std::mutex lock;
  std::condition_variable changed;
  bool deleting = false;
  std::atomic<int> adds{0};
  itemCalls().SetHook([&](const marketsim::ItemCall& call) {
    if (call.method != "taobao.item.add" || ++adds != 2) return;
    std::unique_lock<std::mutex> held(lock);
    changed.wait_for(held, std::chrono::milliseconds(ui_test::kPatienceMs), [&] { return deleting; });
  });
  ASSERT_TRUE(manager.StartTbProc());
  ASSERT_TRUE(PumpUntil([&] { return ShownTitles().size() == 1; })) << "the first upload leaves the waiting list";
  EXPECT_EQ(uploaded->uploadState, 4);
  // The second upload comes at the thread's next turn, woken rather than waited for.
  ASSERT_TRUE(PumpUntil([&] { return adds.load() == 2 || QueueWorkedOff(SellerAccount()); }));
  ASSERT_EQ(adds.load(), 2);

  Page().SetListType(kListAll, {}, {});
  CheckTitles({"上传中删除"});
  scripted.Answer({kIdYes});
  {
    std::lock_guard<std::mutex> held(lock);
    deleting = true;
    changed.notify_all();
  }
  Page().OnCommand(kDelete);
  EXPECT_EQ(ShownTitles().size(), 1u);
  EXPECT_EQ(manager.Goods().FindUserGoods(&SellerAccount(), uploaded->numIidNumber), uploaded);
  ASSERT_TRUE(PumpUntil([&] { return Cell(0, kFieldFlagTaobao) == "淘宝同步待售"; }));
  manager.StopTbProc();
  itemCalls().SetHook({});
  Pump();
  EXPECT_EQ(ShownTitles().size(), 1u);
}

}  // namespace
}  // namespace workspacetest
