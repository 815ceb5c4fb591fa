// The goods lists against the simulated shop: after the shop's goods are downloaded, listed,
// uploaded, refused or stopped on the way, every list holds each record of its kind once, with the
// record's texts, the items of the shop where the list stands for them, and the count the panes
// show for the list is its number of rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QScrollBar>

#include "tests/ui/workspace/lists_fixture.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/link/goods_downloader_entry.h"
#include "velqor/link/tb_proc.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/goods_list_filter.h"
#include "velqor/ui/workspace/goods_row_data.h"
#include "velqor/ui/workspace/tb_list.h"

namespace workspacetest {
namespace {

using namespace workspace_ids;

// The main window as the downloads see it: its list type is the page's.
class ListWindow final : public IDownloadWindow {
 public:
  explicit ListWindow(CGoodsListFeed& feed) : feed_(feed) {}
  int RunStatusBarJob(IWaitEngine& job) override { return statusBar_.Run(job); }
  int ShownListType() override { return feed_.ShownListType(); }
  void ReloadClassTree() override {}

 private:
  CGoodsListFeed& feed_;
  CHeadlessWait statusBar_;
};

class ShopListTest : public ListsTest {
 protected:
  DownloadHost Downloads() {
    return DownloadHost{DownloadStore{*manager.Link(), manager.Accounts(), manager.Goods(), manager.Pictures()},
                        manager, scripted, jobs, &window_};
  }

  // The seller's items of the shop in that listing state, as a list shows them (without a state).
  std::vector<Shown> ShopItems(const std::string& approveStatus) {
    return shop().With([&](const marketsim::ShopData& data) {
      std::vector<Shown> items;
      for (const marketsim::Item& item : data.items)
        if (item.nick == linktest::kSeller && item.approveStatus == approveStatus)
          items.push_back(Shown{std::to_string(item.numIid), item.title, item.price, std::to_string(item.num), ""});
      return items;
    });
  }

  // The item's row checked in the list, the command (上架 or 上传) answered 是, and the manager
  // thread started: its call of `method` has reached the marketplace, whose answer is held until
  // the gate opens. Null when the call never came.
  std::shared_ptr<marketsim::AnswerGate> SendHeld(int listType, const std::string& numIid, int command,
                                                  const char* method) {
    Page().SetListType(listType, {}, {});
    CheckIds({numIid});
    scripted.Answer({kIdYes});
    Page().OnCommand(command);
    auto held = std::make_shared<marketsim::AnswerGate>();
    faults().Add(method, marketsim::InjectedFault::Held(held));
    if (!manager.StartTbProc() || !PumpUntil([&] { return held->Arrived() == 1; })) return nullptr;
    return held;
  }

  // The on-sale and in-stock lists hold these items (states aside), and every list is as the
  // store holds it.
  void ExpectShopLists(const std::vector<Shown>& onSale, const std::vector<Shown>& inStock) {
    EXPECT_EQ(WithoutState(Rows(kListOnSale)), Sorted(onSale));
    EXPECT_EQ(WithoutState(Rows(kListInStock)), Sorted(inStock));
    ExpectListsAsTheStoreHoldsThem();
  }

  // The shop's goods on sale and in stock, downloaded while their lists are shown.
  void DownloadTheShop() {
    scripted.Answer({}, kIdOk);
    Page().SetListType(kListOnSale, {}, {});
    ASSERT_EQ(DownloadShopGoods(Downloads(), false), 1);
    Page().SetListType(kListInStock, {}, {});
    ASSERT_EQ(DownloadShopGoods(Downloads(), true), 1);
    scripted.Clear();
  }

  // The seller's edit of the record saved, as the editor saves one of the shop's goods: a changed
  // copy takes the record's place (also while the record is being uploaded or listed).
  void SaveEdit(const std::string& numIid, const std::function<void(tag_TbGoods&)>& change) {
    tag_TbGoods* live = nullptr;
    std::unique_ptr<tag_TbGoods> edit = manager.Goods().CopyUserGoods(&SellerAccount(), std::stoll(numIid), &live);
    ASSERT_TRUE(edit && live);
    change(*edit);
    edit->uploadState = kUploadChanged;
    ASSERT_NE(manager.Goods().StoreGoods(live, std::move(edit)), nullptr);
  }

  ListWindow window_{feed};
};

TEST_F(ShopListTest, DownloadedGoodsFillTheirListsAsTheShopHoldsThem) {
  LogInThroughManager();
  // A local record and a record of an item the shop holds, changed meanwhile.
  AddGoods({.title = "本地新品", .state = 1});
  const std::vector<Shown> onSale = ShopItems("onsale");
  const std::vector<Shown> inStock = ShopItems("instock");
  ASSERT_FALSE(onSale.empty());
  ASSERT_FALSE(inStock.empty());

  DownloadTheShop();
  EXPECT_EQ(WithoutState(Rows(kListOnSale)), Sorted(onSale));
  EXPECT_EQ(WithoutState(Rows(kListInStock)), Sorted(inStock));
  EXPECT_EQ(Rows(kListAll).size(), onSale.size() + inStock.size() + 1);
  ExpectListsAsTheStoreHoldsThem();

  // Downloaded again over the records it gave, with every list shown in turn: one row per item.
  scripted.Answer({}, kIdOk);
  Page().SetListType(kListAll, {}, {});
  ASSERT_EQ(DownloadShopGoods(Downloads(), false), 1);
  EXPECT_EQ(WithoutState(Rows(kListOnSale)), Sorted(onSale));
  ExpectListsAsTheStoreHoldsThem();

  // The seller takes one item off sale and puts another on sale on the shop's own pages; the
  // sync of the listing states brings both lists in line.
  const std::string delisted = onSale.front().numIid;
  const std::string relisted = inStock.front().numIid;
  shop().With([&](marketsim::ShopData& data) {
    for (marketsim::Item& item : data.items) {
      if (std::to_string(item.numIid) == delisted) item.approveStatus = "instock";
      if (std::to_string(item.numIid) == relisted) item.approveStatus = "onsale";
    }
  });
  scripted.Answer({}, kIdOk);
  Page().SetListType(kListOnSale, {}, {});
  ASSERT_EQ(SyncGoodsState(Downloads()), 1);
  ExpectShopLists(ShopItems("onsale"), ShopItems("instock"));

  // The item taken off sale can be put on sale again from the in-stock list at once.
  Page().SetListType(kListInStock, {}, {});
  CheckIds({delisted});
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueListing);
  ASSERT_FALSE(scripted.Texts().empty());
  EXPECT_NE(scripted.Texts().back().find("可以上架到淘宝"), std::string::npos) << "asked, not refused";
  WorkTheQueue();
  EXPECT_EQ(ShopItem(std::stoull(delisted))->approveStatus, "onsale");
  EXPECT_EQ(Record(delisted)->uploadState, kUploadInStep);
  ExpectShopLists(ShopItems("onsale"), ShopItems("instock"));
}

// Goods waiting for upload, downloaded again from the shop: the download put the shop's item in
// their place, so nothing is left to upload, and nothing is sent.
TEST_F(ShopListTest, GoodsDownloadedOverTheirWaitingUploadAreUploadedNoMore) {
  LogInThroughManager();
  DownloadTheShop();
  const Shown changed = ShopItems("onsale").front();
  SaveEdit(changed.numIid, [](tag_TbGoods& edit) { edit.price = u"166.00"; });
  Page().SetListType(kListAll, {}, {});
  CheckIds({changed.numIid});
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueUpload);
  ASSERT_EQ(Rows(kListWaiting).size(), 1u);

  scripted.Answer({}, kIdOk);
  ASSERT_EQ(DownloadShopGoods(Downloads(), false), 1);
  scripted.Clear();
  EXPECT_EQ(Record(changed.numIid)->uploadState, kUploadInStep);
  EXPECT_EQ(CUploadQueue::QueueLength(SellerAccount()), 0);
  const size_t sent = RequestsTo("/router/rest").size();
  WorkTheQueue();
  EXPECT_EQ(RequestsTo("/router/rest").size(), sent) << "nothing was left to send";
  ExpectShopLists(ShopItems("onsale"), ShopItems("instock"));
}

// Goods changed while they wait for their listing (a saved edit, a batch change): the listing
// puts the item on sale, and the change stays to be uploaded; uploaded, it reaches the shop.
TEST_F(ShopListTest, GoodsChangedWhileTheirListingWaitsKeepTheChangeToUpload) {
  LogInThroughManager();
  DownloadTheShop();
  const std::vector<Shown> inStock = ShopItems("instock");
  ASSERT_GE(inStock.size(), 2u);
  const std::string edited = inStock[0].numIid;
  const std::string batched = inStock[1].numIid;
  Page().SetListType(kListInStock, {}, {});
  CheckIds({edited, batched});
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueListing);
  SaveEdit(edited, [](tag_TbGoods& edit) { edit.price = u"155.00"; });
  Record(batched)->price = u"144.00";
  manager.Queue().MarkGoodsChanged(*Record(batched));
  ASSERT_EQ(CUploadQueue::QueueLength(SellerAccount()), 2);
  WorkTheQueue();

  for (const std::string& id : {edited, batched}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(ShopItem(std::stoull(id))->approveStatus, "onsale");
    EXPECT_EQ(Record(id)->uploadState, kUploadChanged);
    EXPECT_EQ(linktest::U8(Record(id)->approve_status), "onsale");
  }
  Page().SetListType(kListOnSale, {}, {});
  CheckIds({edited, batched});
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueUpload);
  WorkTheQueue();
  EXPECT_EQ(ShopItem(std::stoull(edited))->price, "155.00");
  EXPECT_EQ(ShopItem(std::stoull(batched))->price, "144.00");
  EXPECT_EQ(ShopItem(std::stoull(edited))->approveStatus, "onsale");
  ExpectShopLists(ShopItems("onsale"), ShopItems("instock"));
}

// New goods uploaded: each becomes the shop's item, in the list of the listing state it was sent
// with, and is counted there.
TEST_F(ShopListTest, NewGoodsUploadedJoinTheListOfTheirListingState) {
  LogInThroughManager();
  AddGoods({.title = "新品上架", .state = 1});
  Page().SetListType(kListAll, {}, {});
  std::vector<tag_TbGoods*> added;
  for (const char* approve : {"onsale", "instock"}) {
    std::unique_ptr<tag_TbGoods> goods = NewGoods();
    goods->title = linktest::T(std::string("新品 ") + approve);
    goods->approve_status = linktest::T(approve);
    added.push_back(manager.Goods().StoreGoods(nullptr, std::move(goods)));
    ASSERT_NE(added.back(), nullptr);
  }
  std::set<std::string> ids;
  for (const tag_TbGoods* record : added) ids.insert(linktest::U8(record->num_iid));
  CheckIds(ids);
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueUpload);
  EXPECT_EQ(Rows(kListWaiting).size(), 2u);
  WorkTheQueue();

  // Only the uploaded goods are on the marketplace: each list holds its item as the shop does.
  std::map<std::string, std::vector<Shown>> held;
  for (const tag_TbGoods* record : added) {
    EXPECT_EQ(record->uploadState, kUploadInStep) << linktest::U8(record->failed_reason);
    EXPECT_TRUE(record->s_flags & kGoodsOnMarketplace);
    const std::optional<marketsim::Item> item = ShopItem(static_cast<uint64_t>(record->numIidNumber));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->approveStatus, linktest::U8(record->approve_status));
    held[item->approveStatus].push_back(
        Shown{std::to_string(item->numIid), item->title, item->price, std::to_string(item->num), ""});
  }
  ExpectShopLists(held["onsale"], held["instock"]);
}

// 手动上架 of goods in the shop's stock: once the marketplace has put them on sale, they are on
// sale in the lists and in the counts, and no longer in stock.
TEST_F(ShopListTest, GoodsListedFromTheStockMoveToTheOnSaleList) {
  LogInThroughManager();
  DownloadTheShop();
  const std::vector<Shown> inStock = ShopItems("instock");
  ASSERT_GE(inStock.size(), 2u);
  const std::set<std::string> listed{inStock[0].numIid, inStock[1].numIid};

  Page().SetListType(kListInStock, {}, {});
  CheckIds(listed);
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueListing);
  WorkTheQueue();

  for (const std::string& id : listed) {
    EXPECT_EQ(shop().With([&](const marketsim::ShopData& data) {
      for (const marketsim::Item& item : data.items)
        if (std::to_string(item.numIid) == id) return item.approveStatus;
      return std::string();
    }), "onsale");
    const tag_TbGoods* record = Record(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->uploadState, kUploadInStep);
    EXPECT_EQ(linktest::U8(record->approve_status), "onsale");
  }
  ExpectShopLists(ShopItems("onsale"), ShopItems("instock"));
}

// An edit saved while the listing's answer is on its way takes the record's place: it keeps what
// the seller changed and is on sale as the shop holds the item, so that its own upload later does
// not take the item off sale again.
TEST_F(ShopListTest, AnEditSavedWhileItsListingRunsIsOnSaleOnceTheListingEnds) {
  LogInThroughManager();
  DownloadTheShop();
  const Shown listed = ShopItems("instock").front();
  const auto held = SendHeld(kListInStock, listed.numIid, kQueueListing, "taobao.item.update.listing");
  ASSERT_TRUE(held);
  SaveEdit(listed.numIid, [](tag_TbGoods& edit) { edit.title = linktest::T("改过的标题"); });
  held->Open();
  WorkTheQueue(true);

  const tag_TbGoods* record = Record(listed.numIid);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(linktest::U8(record->title), "改过的标题");
  EXPECT_EQ(record->uploadState, kUploadChanged);
  EXPECT_EQ(linktest::U8(record->approve_status), "onsale");
  std::vector<Shown> onSale = ShopItems("onsale");
  for (Shown& item : onSale)
    if (item.numIid == listed.numIid) item.title = "改过的标题";
  ExpectShopLists(onSale, ShopItems("instock"));
}

// An edit saved while its listing runs, then queued for upload before the listing ends: the
// upload waits for the listing and follows it, and the shop gets the change, on sale.
TEST_F(ShopListTest, AnEditQueuedWhileItsListingRunsIsUploadedAfterIt) {
  LogInThroughManager();
  DownloadTheShop();
  const Shown listed = ShopItems("instock").front();
  const auto held = SendHeld(kListInStock, listed.numIid, kQueueListing, "taobao.item.update.listing");
  ASSERT_TRUE(held);
  SaveEdit(listed.numIid, [](tag_TbGoods& edit) { edit.title = linktest::T("改过的标题"); });
  Page().SetListType(kListAll, {}, {});
  CheckIds({listed.numIid});
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueUpload);
  EXPECT_EQ(Record(listed.numIid)->uploadState, kUploadChangedQueued);
  ASSERT_EQ(Rows(kListWaiting).size(), 1u);
  held->Open();
  WorkTheQueue(true);

  const tag_TbGoods* record = Record(listed.numIid);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->uploadState, kUploadInStep) << linktest::U8(record->failed_reason);
  const std::optional<marketsim::Item> item = ShopItem(std::stoull(listed.numIid));
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->title, "改过的标题");
  EXPECT_EQ(item->approveStatus, "onsale");
  ExpectShopLists(ShopItems("onsale"), ShopItems("instock"));
}

// An upload stopped on its way (the manager thread ends while the marketplace has not answered):
// the record is in the list of failed uploads only, and every count is its list's rows.
TEST_F(ShopListTest, AnUploadStoppedOnItsWayLeavesTheRecordInOneListOnly) {
  LogInThroughManager();
  DownloadTheShop();
  const Shown changed = ShopItems("onsale").front();
  SaveEdit(changed.numIid, [](tag_TbGoods& edit) { edit.price = u"177.00"; });
  const auto held = SendHeld(kListOnSale, changed.numIid, kQueueUpload, "taobao.item.update");
  ASSERT_TRUE(held);
  manager.StopTbProc();
  held->Open();
  Pump();
  feed.Drain();

  const tag_TbGoods* record = Record(changed.numIid);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->uploadState, kUploadChangedFailed);
  EXPECT_EQ(Rows(kListWaiting).size(), 0u);
  ASSERT_EQ(Rows(kListFailed).size(), 1u);
  ExpectListsAsTheStoreHoldsThem();
}

// An upload the marketplace refuses and a listing it refuses: the upload's record is a failed
// change of the item it still is on the shop, the listing's stays in stock.
TEST_F(ShopListTest, RefusedUploadsAndListingsLeaveTheListsAsTheShopHoldsThem) {
  LogInThroughManager();
  DownloadTheShop();
  const Shown changed = ShopItems("onsale").front();
  const Shown kept = ShopItems("instock").front();
  SaveEdit(changed.numIid, [](tag_TbGoods& edit) { edit.price = u"188.00"; });
  faults().Add("taobao.item.update",
               marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isv.item-update-error", "宝贝更新失败")));
  faults().Add("taobao.item.update.listing",
               marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isv.item-listing-error", "宝贝上架失败")));

  Page().SetListType(kListAll, {}, {});
  CheckIds({changed.numIid});
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueUpload);
  Page().SetListType(kListInStock, {}, {});
  CheckIds({kept.numIid});
  scripted.Answer({kIdYes});
  Page().OnCommand(kQueueListing);
  EXPECT_EQ(Rows(kListWaiting).size(), 1u);
  ExpectListsAsTheStoreHoldsThem();
  WorkTheQueue();

  EXPECT_EQ(Record(changed.numIid)->uploadState, kUploadChangedFailed);
  EXPECT_EQ(Record(kept.numIid)->uploadState, kUploadInStock);
  // The shop still holds the item, at the price it had; the list shows the seller's change.
  std::vector<Shown> onSale = ShopItems("onsale");
  for (Shown& item : onSale)
    if (item.numIid == changed.numIid) item.price = "188.00";
  EXPECT_EQ(WithoutState(Rows(kListOnSale)), Sorted(onSale));
  EXPECT_EQ(WithoutState(Rows(kListInStock)), Sorted(ShopItems("instock")));
  const std::vector<Shown> failed = Rows(kListFailed);
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed.front().numIid, changed.numIid);
  EXPECT_EQ(failed.front().price, "188.00");
  ExpectListsAsTheStoreHoldsThem();
}

// The seller's place in the list. A download stores its goods one by one, each new row becoming
// the current one, without pulling the view to it: the list opens at its first row. A sort by a
// column shows the first rows of the new order (the cheapest), and rows that come in while the
// seller looks further down leave the row at the top of the view where it is.
TEST_F(ShopListTest, ADownloadKeepsTheSellersPlaceAndASortOpensAtTheFirstRow) {
  LogInThroughManager();
  Page().SetListType(kListOnSale, {}, {});
  CReportView& view = *Page().VisibleReport();
  scripted.Answer({}, kIdOk);
  ASSERT_EQ(DownloadShopGoods(Downloads(), false), 1);
  ASSERT_TRUE(PumpUntil([&] { return !feed.Filling(); }));
  Pump();
  feed.Drain();
  const CGoodsListModel& model = *Page().VisibleModel();
  ASSERT_EQ(static_cast<size_t>(model.rowCount()), ShopItems("onsale").size());
  ASSERT_GT(view.verticalScrollBar()->maximum(), 0) << "more rows than the view shows";
  EXPECT_TRUE(view.AtTop());
  EXPECT_EQ(view.TopRow(), 0);

  // Scrolled down, then sorted by price: the cheapest come into sight.
  view.ShowRowAtTop(model.rowCount() - 1);
  ASSERT_FALSE(view.AtTop());
  view.sortByColumn(model.ColumnIndexOf(kFieldPrice), Qt::AscendingOrder);
  EXPECT_TRUE(view.AtTop());
  EXPECT_EQ(view.TopRow(), 0);
  const auto price = [&](int row) { return std::stod(ModelCell(model, row, kFieldPrice)); };
  for (int row = 1; row < model.rowCount(); ++row) ASSERT_LE(price(0), price(row)) << row;

  // Looking further down, a cheaper item stored by another thread comes in above: the row the
  // seller looks at stays at the top of the view.
  view.ShowRowAtTop(10);
  const void* looked = model.RowAt(view.TopRow()).key;
  const int rows = model.rowCount();
  std::thread([&] {
    AddGoods({.title = "特价新品", .state = 4, .onMarketplace = true, .approve = "onsale", .price = "0.01"});
  }).join();
  ASSERT_TRUE(PumpUntil([&] { return model.rowCount() == rows + 1; }));
  EXPECT_EQ(ModelCell(model, 0, kFieldPrice), "0.01");
  EXPECT_EQ(model.RowAt(view.TopRow()).key, looked);
}

}  // namespace
}  // namespace workspacetest
