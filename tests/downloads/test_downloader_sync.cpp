// The listing-state sync against the simulated shop: local goods follow the marketplace's
// listing, and a listing that did not come through complete clears nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/ini_file.h"
#include "tests/downloads/test_downloader_support.h"
#include "tests/wait_until.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/goods_sync.h"
#include "velqor/store/upload_states.h"

namespace downloadtest {
namespace {

constexpr uint64_t kGoneId = 15299999999;       // no longer on the marketplace
constexpr uint64_t kLocalOnlyId = 15299999998;  // never uploaded

class SyncTest : public DownloaderTest {
 protected:
  void SetUp() override {
    DownloaderTest::SetUp();
    if (HasFatalFailure()) return;
    onSale = ShopItems("onsale");
    inStock = ShopItems("instock");
    // Listed on the marketplace since the last download, and taken off sale there.
    listed = StoreLocal(onSale[0].numIid, u"instock");
    delisted = StoreLocal(onSale[1].numIid, u"onsale");
    SetShopState(onSale[1].numIid, "instock");
    unchanged = StoreLocal(onSale[2].numIid, u"ONSALE");
    gone = StoreLocal(kGoneId, u"onsale");
    localOnly = StoreLocal(kLocalOnlyId, u"onsale", false);
    SetProgramClock(ProgramClockNow() + 60);
  }

  std::vector<marketsim::Item> onSale;
  std::vector<marketsim::Item> inStock;
  tag_TbGoods* listed = nullptr;
  tag_TbGoods* delisted = nullptr;
  tag_TbGoods* unchanged = nullptr;
  tag_TbGoods* gone = nullptr;
  tag_TbGoods* localOnly = nullptr;
};

TEST_F(SyncTest, LocalListingStatesFollowTheMarketplace) {
  const int64_t unchangedStamp = unchanged->changeStamp;

  ASSERT_EQ(SyncGoodsState(Host()), 1);

  EXPECT_EQ(listed->approve_status, u"onsale");
  EXPECT_EQ(delisted->approve_status, u"instock");
  EXPECT_EQ(unchanged->approve_status, u"ONSALE");
  EXPECT_EQ(unchanged->changeStamp, unchangedStamp) << "a state already right is left alone";
  EXPECT_EQ(gone->approve_status, u"") << "no listing names it any more";
  EXPECT_EQ(localOnly->approve_status, u"onsale") << "not on the marketplace: kept for its upload";
  EXPECT_EQ(listed->changeStamp, ProgramClockNow());
  EXPECT_EQ(seller->onSaleCount.load(), 2);
  EXPECT_EQ(seller->inStockCount.load(), 1);

  // Every state of the shop was listed: on sale in two pages, in stock and irregular in one.
  std::vector<std::pair<std::string, std::string>> listings;
  for (const auto& fields : Sent("taobao.items.download"))
    listings.emplace_back(fields.at("approve_status"), fields.at("page_no"));
  EXPECT_EQ(listings, (std::vector<std::pair<std::string, std::string>>{
                          {"onsale", "1"}, {"instock", "1"}, {"irregular", "1"}, {"onsale", "2"}}));

  const std::vector<tstring> texts = window.statusBar.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), u"正在检索宝贝列表，请稍候……");
  const int total = static_cast<int>(onSale.size() + inStock.size());
  EXPECT_NE(std::find(texts.begin(), texts.end(), platform::Format(u"共找到%d件商品，正在下载数据……", total)),
            texts.end())
      << ::testing::PrintToString(texts);
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(prompt.Boxes()[0].text, u"从淘宝网下载数据完毕");
  EXPECT_EQ(prompt.Boxes()[0].caption, u"下载提示");
  EXPECT_EQ(view.ListRefills(), 1);
}

// A record in step with its item takes the state of the list the shop has the item in (手动上架
// goes by the state), and a listing it waits for goes once the item is on sale. Records with a
// change of their own keep their state and their upload.
TEST_F(SyncTest, RecordsInStepTakeTheStateOfTheirItemsList) {
  CUploadQueue queue(accounts, nullptr);
  struct Case {
    const char* what;
    bool shopOnSale;
    int32_t state;
    tstring_view status;
    bool listingWaits;
    int32_t stateAfter;
    bool entryAfter;
  };
  const Case cases[] = {
      {"taken off sale on the shop", false, kUploadInStep, u"onsale", false, kUploadInStock, false},
      {"in stock on the shop, left in step by an older sync", false, kUploadInStep, u"instock", false, kUploadInStock,
       false},
      {"put on sale on the shop", true, kUploadInStock, u"instock", false, kUploadInStep, false},
      {"put on sale on the shop while its listing waits", true, kUploadInStock, u"instock", true, kUploadInStep, false},
      {"in stock on the shop while its listing waits", false, kUploadInStock, u"instock", true, kUploadInStock, true},
      {"changed locally", false, kUploadChanged, u"onsale", false, kUploadChanged, false},
      {"changed and waiting for upload", false, kUploadChangedQueued, u"onsale", false, kUploadChangedQueued, true},
  };
  std::vector<tag_TbGoods*> records;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const uint64_t id = onSale.at(3 + i).numIid;
    SetShopState(id, c.shopOnSale ? "onsale" : "instock");
    tag_TbGoods* record = StoreLocal(id, c.status);
    queue.SetUploadState(seller, record, c.state == kUploadChangedQueued ? kUploadChanged : c.state);
    if (c.state == kUploadChangedQueued) {
      ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    }
    if (c.listingWaits) {
      ASSERT_EQ(queue.QueueGoodsListing(seller, record), 1);
    }
    records.push_back(record);
  }

  ASSERT_EQ(SyncGoodsState(Host()), 1);

  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(records[i]->approve_status, c.shopOnSale ? u"onsale" : u"instock");
    EXPECT_EQ(records[i]->uploadState, c.stateAfter);
    std::lock_guard lock(seller->queueLock);
    EXPECT_EQ(seller->uploadQueue.Find(records[i]) != seller->uploadQueue.end(), c.entryAfter);
  }
  // Every record is counted in the list of its state.
  int onSaleRecords = 0, inStockRecords = 0, waiting = 0;
  {
    std::lock_guard lock(seller->goodsLock);
    for (const auto& record : seller->goods) {
      if (!(record->s_flags & kGoodsOnMarketplace) || record->uploadState < 1 || record->uploadState > 8) continue;
      onSaleRecords += platform::EqualsNoCaseAscii(record->approve_status, u"onsale");
      inStockRecords += platform::EqualsNoCaseAscii(record->approve_status, u"instock");
      waiting += record->uploadState == kUploadChangedQueued;
    }
  }
  EXPECT_EQ(seller->onSaleCount.load(), onSaleRecords);
  EXPECT_EQ(seller->inStockCount.load(), inStockRecords);
  EXPECT_EQ(seller->waitingCount.load(), waiting);
}

// Records taken out of the list while the listing is on its way move the others to new places:
// each still takes the state of its item, and the one taken out is not looked at.
TEST_F(SyncTest, RecordsThatMovedInTheListMeanwhileStillFollowTheMarketplace) {
  const auto gate = std::make_shared<marketsim::AnswerGate>();
  faults().Add("taobao.items.download", marketsim::InjectedFault::Held(gate));
  std::future<int> sync = std::async(std::launch::async, [this] { return SyncGoodsState(Host()); });
  ASSERT_TRUE(test_wait::WaitUntil([&] { return gate->Arrived() == 1; }));
  // The first record stored: every other one moves up by one place.
  ASSERT_EQ(goods.RemoveGoods(seller, listed, false), 1);
  gate->Open();
  ASSERT_EQ(sync.get(), 1);

  EXPECT_EQ(Local(onSale[0].numIid), nullptr);
  EXPECT_EQ(delisted->approve_status, u"instock");
  EXPECT_EQ(unchanged->approve_status, u"ONSALE");
  EXPECT_EQ(gone->approve_status, u"");
  EXPECT_EQ(localOnly->approve_status, u"onsale");
  EXPECT_EQ(seller->onSaleCount.load(), 1);
  EXPECT_EQ(seller->inStockCount.load(), 1);
}

TEST_F(SyncTest, AListingThatFailedClearsNothing) {
  // The first pass asks for on sale and in stock, then irregular, which fails three times: the
  // listing is incomplete.
  faults().Add("taobao.items.download", marketsim::InjectedFault::Delay(0, 2));
  faults().Add("taobao.items.download",
               marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isp.remote-service-error", "服务暂不可用"), 3));

  ASSERT_EQ(SyncGoodsState(Host()), 1);

  EXPECT_EQ(listed->approve_status, u"onsale") << "what the listing named is still taken";
  EXPECT_EQ(delisted->approve_status, u"instock");
  EXPECT_EQ(gone->approve_status, u"onsale");
  EXPECT_EQ(Sent("taobao.items.download").size(), 2u + 3u + 1u) << "the irregular page was asked for three times";
}

TEST_F(SyncTest, ACancelledListingChangesNothing) {
  // The first listing page answers late; the sync is cancelled while it waits.
  faults().Add("taobao.items.download", marketsim::InjectedFault::Delay(10000));
  const size_t before = sim().Requests().size();
  std::future<int> sync = std::async(std::launch::async, [this] { return SyncGoodsState(Host()); });
  ASSERT_TRUE(sim().WaitForRequests(before + 1, 5000));
  window.statusBar.Cancel();

  ASSERT_EQ(sync.get(), 2);
  EXPECT_EQ(listed->approve_status, u"instock");
  EXPECT_EQ(delisted->approve_status, u"onsale");
  EXPECT_EQ(gone->approve_status, u"onsale");
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(prompt.Boxes()[0].text, u"从淘宝网下载数据的任务已被取消");
}

}  // namespace
}  // namespace downloadtest
