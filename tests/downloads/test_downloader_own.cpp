// The own shop's goods downloaded with the real plug-in from the simulator into the store: the
// listing by state and page, the workers, the records with their pictures and sale properties,
// existing goods skipped or replaced, failed pages and items, and a cancel.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <utility>

#include "platform/event.h"
#include "platform/format.h"
#include "tests/downloads/test_downloader_support.h"
#include "velqor/link/goods_conversion.h"
#include "velqor/link/goods_downloader.h"
#include "velqor/link/goods_downloader_lists.h"
#include "velqor/store/goods_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"

namespace downloadtest {
namespace {

using Listing = std::vector<std::pair<std::string, std::string>>;  // state, page

// The helpers read what the simulator received and compare each stored record with the seeded item
// it came from.
class OwnShopDownloadTest : public DownloaderTest {
 protected:
  // The listings asked for, in order.
  Listing ListingsSent() const {
    // Takes state and page number from every taobao.items.download request, in the order sent.
    // Paging and retries are checked against this list.
    Listing sent;
    for (const auto& fields : Sent("taobao.items.download"))
      sent.emplace_back(fields.at("approve_status"), fields.at("page_no"));
    return sent;
  }

  // The ids are decimal strings, the same form FetchedIds returns, so the two can be compared as
  // sets.
  static std::set<std::string> IdsOf(const std::vector<marketsim::Item>& items) {
    std::set<std::string> ids;
    for (const marketsim::Item& item : items) ids.insert(std::to_string(item.numIid));
    return ids;
  }

  // The record holds the item as the own shop's goods: its fields, its SKUs, property alias and
  // pictures with the marketplace's ids and addresses, each picture kept in the picture store.
  void ExpectOwnGoods(tag_TbGoods& record, const marketsim::Item& item, int uploadState) {
    SCOPED_TRACE(item.numIid);
    EXPECT_EQ(U8(record.num_iid), std::to_string(item.numIid));
    EXPECT_EQ(record.uploadState, uploadState);
    EXPECT_TRUE(record.s_flags & kGoodsOnMarketplace);
    EXPECT_EQ(U8(record.title), item.title);
    EXPECT_EQ(U8(record.price), item.price);
    EXPECT_EQ(record.num, item.num);
    EXPECT_EQ(static_cast<uint64_t>(record.cid), item.cid);
    EXPECT_EQ(U8(record.seller_cids), item.sellerCids);
    EXPECT_EQ(U8(record.props), item.props);
    EXPECT_EQ(U8(record.approve_status), item.approveStatus);
    EXPECT_EQ(U8(record.list_time), item.listTime);
    EXPECT_EQ(U8(record.delist_time), item.delistTime);
    EXPECT_EQ(static_cast<uint64_t>(record.postage_id), item.postageId);
    EXPECT_EQ(U8(record.location_0_city), item.city);
    EXPECT_TRUE(GetGoodsDesc(record).starts_with(T("<p>" + item.title + "</p>"))) << U8(GetGoodsDesc(record));
    EXPECT_EQ(U8(record.property_alias), item.propertyAlias);

    // The expected and stored pictures are walked in step, so their order must match. The size
    // assertion above keeps the record's iterator inside its list.
    const GoodsImgList& images = GoodsItemImgs(record);
    ASSERT_EQ(images.size(), item.images.size());
    auto image = images.begin();
    for (const marketsim::ItemImage& expected : item.images) {
      EXPECT_EQ(static_cast<uint64_t>(image->id), expected.id);
      EXPECT_EQ(U8(image->url), expected.url);
      EXPECT_EQ(image->position, expected.position);
      EXPECT_FALSE(PictureFile(image->localId).empty()) << U8(image->localId);
      ++image;
    }
    const GoodsImgList& mainPictures = GoodsMainPics(record);
    ASSERT_EQ(mainPictures.size(), 1u);
    EXPECT_EQ(U8(mainPictures.front().url), item.picUrl);
    EXPECT_FALSE(PictureFile(mainPictures.front().localId).empty());

    const GoodsPropImgList& propertyPictures = GoodsPropImgs(record);
    ASSERT_EQ(propertyPictures.size(), item.propImages.size());
    auto propertyPicture = propertyPictures.begin();
    for (const marketsim::PropImage& expected : item.propImages) {
      EXPECT_EQ(static_cast<uint64_t>(propertyPicture->id), expected.id);
      EXPECT_EQ(U8(propertyPicture->properties), expected.properties);
      EXPECT_FALSE(PictureFile(propertyPicture->localId).empty());
      ++propertyPicture;
    }
    const GoodsSkuList& skus = GoodsSkus(record);
    ASSERT_EQ(skus.size(), item.skus.size());
    auto sku = skus.begin();
    for (const marketsim::Sku& expected : item.skus) {
      EXPECT_EQ(static_cast<uint64_t>(sku->skuId), expected.skuId);
      EXPECT_EQ(sku->quantity, expected.quantity);
      EXPECT_EQ(U8(sku->price), expected.price);
      EXPECT_EQ(U8(sku->outer_id), expected.outerId);
      ++sku;
    }
  }
};

// With 45 items on sale, the listing takes three pages, five workers are started and each item is
// fetched exactly once. Every item is stored with upload state 4 and has a goods file on disk.
TEST_F(OwnShopDownloadTest, FortyFiveItemsOnSaleAreStoredWithTheirPicturesAndSaleProperties) {
  FillOnSale(45);
  const std::vector<marketsim::Item> onSale = ShopItems("onsale");
  ASSERT_EQ(onSale.size(), 45u);
  // The window shows the on-sale list, which this download fills, so that list is refilled once at
  // the end.
  window.shownListType = kListTypeOnSale;

  CGoodsGetList job(Store(), ExistingGoods::kReplace, false);
  ASSERT_EQ(RunDownloader(Host(), job), 1);

  EXPECT_EQ(job.WorkersStarted(), 5);
  EXPECT_EQ(job.Stored(), 45);
  EXPECT_EQ(ListingsSent(), (Listing{{"onsale", "1"}, {"onsale", "2"}, {"onsale", "3"}}));
  std::vector<std::string> fetched = FetchedIds();
  EXPECT_EQ(fetched.size(), 45u) << "each item is fetched once";
  EXPECT_EQ(std::set<std::string>(fetched.begin(), fetched.end()), IdsOf(onSale));

  for (const marketsim::Item& item : onSale) {
    tag_TbGoods* record = Local(item.numIid);
    ASSERT_NE(record, nullptr) << item.numIid;
    ExpectOwnGoods(*record, item, 4);
    EXPECT_TRUE(std::filesystem::exists(U8(GoodsFilePath(*record).value_or(u"")))) << item.numIid;
  }
  EXPECT_EQ(seller->goods.size(), 45u);
  EXPECT_EQ(seller->localCount.load(), 45);
  EXPECT_EQ(seller->onSaleCount.load(), 45);

  // The account's goods classes gained each category, named by its path in the category tree.
  std::set<int64_t> cids;
  for (const marketsim::Item& item : onSale) cids.insert(static_cast<int64_t>(item.cid));
  const auto classes = ResMgr().GetUserCategories();
  ASSERT_NE(classes, nullptr);
  ASSERT_EQ(classes->rows.size(), cids.size());
  for (const tag_CategoryRow& row : classes->rows) {
    EXPECT_TRUE(cids.count(row.id)) << row.id;
    const tag_TbCategory* category = FindTbCategory(static_cast<int32_t>(row.id), TbResMgr().GetTbCategories());
    ASSERT_NE(category, nullptr);
    tstring path = category->name;
    for (const tag_TbCategory* up = category->parent; up && up->id != 0; up = up->parent) path = up->name + u">>" + path;
    EXPECT_NE(path.find(u">>"), tstring::npos) << "the seeded goods sit in leaf categories";
    EXPECT_EQ(row.name, path);
  }
  EXPECT_EQ(window.classTreeReloads, 1);

  const std::vector<tstring> texts = jobs.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), u"正在检索宝贝列表，请稍候……");
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"　共找到45件宝贝，正在下载……"), texts.end());
  EXPECT_EQ(texts.back(), u"　共找到45件宝贝，已经下载45件");
  EXPECT_EQ(view.StatusTexts(), (std::vector<tstring>{u"下载进行中......", u"45件宝贝下载成功！"}));
  const std::vector<Box> boxes = prompt.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"从淘宝网下载数据完毕");
  EXPECT_EQ(boxes[0].caption, u"下载提示");
  EXPECT_EQ(boxes[0].type, kMbOk | kMbIconInformation);
  EXPECT_EQ(view.ListRefills(), 1) << "the on-sale list is shown again";
}

// A goods folder that cannot be written (a read-only mount in a mount name space of the thread
// that runs the downloads): the report counts as downloaded what reached the disk and says how
// many goods could not be written and why, also on a second download. The summary is the one box
// of each download: the store does not tell the first goods it could not write on its own.
TEST_F(OwnShopDownloadTest, ADownloadOntoAGoodsFolderThatCannotBeWrittenCountsWhatReachedTheDisk) {
  const int onSale = static_cast<int>(ShopItems("onsale").size());
  ASSERT_GT(onSale, 0);
  // The store gets the prompt, so the one box per run, checked below, also shows that the store
  // adds no box of its own when a write fails.
  goods.SetPrompt(&prompt);
  // The folder must exist before the bind mount below can use it as its source and target.
  const std::string folder = U8(DataFolder()) + "/" + U8(seller->name) + "/Goods";
  std::filesystem::create_directories(folder);
  std::string noNameSpace;
  // unshare gives this thread its own mount name space, and MS_PRIVATE keeps later mounts from
  // spreading out of it. Binding the folder onto itself and remounting the bind read-only makes
  // only this thread's view read-only. If any step fails, for example without the privilege, the
  // reason is recorded and the test is skipped after the join.
  std::thread([&] {
    // The mount is this thread's (and the threads it starts) alone: it ends with the thread.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      noNameSpace = std::strerror(errno);
      return;
    }
    // A second run must report the same: every item stored in memory, every write failed, and the
    // reason given as the EROFS system text.
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      CGoodsGetList job(Store(), ExistingGoods::kReplace, false);
      ASSERT_EQ(RunDownloader(Host(), job), 1);
      EXPECT_EQ(job.Stored(), onSale);
      EXPECT_EQ(job.Unwritten(), onSale);
      EXPECT_EQ(view.StatusTexts().back(), platform::Format(u"0件宝贝下载成功，%d件无法写入磁盘！", onSale));
      ASSERT_EQ(prompt.Boxes().size(), static_cast<size_t>(run));
      const Box box = prompt.Boxes().back();
      // With the reason, as the editor's and the batch's boxes give it.
      EXPECT_EQ(box.text, platform::Format(u"从淘宝网下载数据完毕。\r\n%d件宝贝无法写入磁盘：%s\r\n修改仍保留在程序中，稍后会再次保存。",
                                           onSale, GetSystemErrorText(EROFS)));
      EXPECT_EQ(box.type, kMbOk | kMbIconWarning);
    }
  }).join();
  // The skip comes after the join, so the thread is always joined first.
  if (!noNameSpace.empty()) GTEST_SKIP() << "no read-only mount: " << noNameSpace;
  // The records are in the store, waiting for a save that can write them.
  EXPECT_EQ(seller->goods.size(), static_cast<size_t>(onSale));
  // Records that could not be written stay in the account, marked unsaved.
  for (const auto& record : seller->goods) EXPECT_TRUE(record->unsaved);
}

// The in-stock download lists the instock state and then the irregular state. Items of both states
// are stored with upload state 5. One on-sale item is moved to irregular so that the second
// listing has something to return.
TEST_F(OwnShopDownloadTest, InStockDownloadListsInStockAndIrregularItemsAsUploadState5) {
  const uint64_t irregular = ShopItems("onsale").front().numIid;
  SetShopState(irregular, "irregular");
  std::vector<marketsim::Item> expected = ShopItems("instock");
  expected.push_back(ShopItems("irregular").front());
  window.shownListType = kListTypeOnSale;  // not the list this download fills

  ASSERT_EQ(DownloadShopGoods(Host(), true), 1);

  EXPECT_EQ(ListingsSent(), (Listing{{"instock", "1"}, {"irregular", "1"}}));
  EXPECT_EQ(seller->goods.size(), expected.size());
  for (const marketsim::Item& item : expected) {
    tag_TbGoods* record = Local(item.numIid);
    ASSERT_NE(record, nullptr) << item.numIid;
    ExpectOwnGoods(*record, item, 5);
  }
  EXPECT_EQ(view.StatusTexts().back(), platform::Format(u"%d件宝贝下载成功！", static_cast<int>(expected.size())));
  // No refill, because the window shows the on-sale list and not the list this download fills.
  EXPECT_EQ(view.ListRefills(), 0);
}

// Two local records with an old title stand for existing goods. With skip, they are neither
// fetched nor changed. With replace, they are fetched again and overwritten with the item's fields
// and state 4. In both cases no record is stored twice.
TEST_F(OwnShopDownloadTest, ExistingGoodsAreSkippedOrReplaced) {
  const std::vector<marketsim::Item> onSale = ShopItems("onsale");
  for (const bool skip : {true, false}) {
    SCOPED_TRACE(skip ? "skip" : "replace");
    // Each pass starts from an empty account and an empty request log, so the counts of fetched
    // ids belong to this pass alone.
    for (tag_TbUser* account = seller; !account->goods.empty();)
      goods.RemoveGoods(account, account->goods.front().get(), false);
    sim().ClearRequests();
    tag_TbGoods* first = StoreLocal(onSale[0].numIid, u"onsale");
    tag_TbGoods* second = StoreLocal(onSale[7].numIid, u"onsale");
    const std::string firstId = std::to_string(onSale[0].numIid);
    const std::string secondId = std::to_string(onSale[7].numIid);

    ASSERT_EQ(DownloadShopGoodsFiltered(Host(), skip, false, 0, std::nullopt, std::nullopt, u"", std::nullopt), 1);

    const std::vector<std::string> fetched = FetchedIds();
    EXPECT_EQ(seller->goods.size(), onSale.size()) << "no record twice";
    if (skip) {
      EXPECT_EQ(std::count(fetched.begin(), fetched.end(), firstId), 0);
      EXPECT_EQ(std::count(fetched.begin(), fetched.end(), secondId), 0);
      EXPECT_EQ(fetched.size(), onSale.size() - 2);
      EXPECT_EQ(Local(onSale[0].numIid), first);
      EXPECT_EQ(U8(first->title), "本地的旧标题");
      EXPECT_EQ(Local(onSale[7].numIid), second);
      EXPECT_EQ(U8(second->title), "本地的旧标题");
      EXPECT_EQ(view.StatusTexts().back(), platform::Format(u"%d件宝贝下载成功！", static_cast<int>(onSale.size() - 2)));
    } else {
      EXPECT_EQ(fetched.size(), onSale.size());
      for (const marketsim::Item& item : {onSale[0], onSale[7]}) {
        tag_TbGoods* record = Local(item.numIid);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(U8(record->title), item.title);
        EXPECT_EQ(record->uploadState, 4);
      }
      EXPECT_EQ(view.StatusTexts().back(), platform::Format(u"%d件宝贝下载成功！", static_cast<int>(onSale.size())));
    }
    EXPECT_EQ(seller->localCount.load(), static_cast<int>(onSale.size()));
  }
}

// A listing page is tried at most three times. Two failures give three asks of page 1 and then
// page 2, and all 30 items are stored. Three failures end the listing at page 1, so nothing is
// fetched and the error box carries the gateway's reason. A service refusal is not a refused
// session, so login.refusals stays 0.
TEST_F(OwnShopDownloadTest, AListingPageIsAskedForUpToThreeTimesAndAFailedListingFailsTheDownload) {
  const tstring reason = u"15:Remote service error; isp.remote-service-error:服务暂不可用";
  struct Case {
    int failures;
    Listing sent;
    int stored;
    tstring status;
    Box box;
  };
  const Case cases[] = {
      {2, {{"onsale", "1"}, {"onsale", "1"}, {"onsale", "1"}, {"onsale", "2"}}, 30, u"30件宝贝下载成功！",
       Box{u"从淘宝网下载数据完毕", u"下载提示", kMbOk | kMbIconInformation}},
      // The third failure ends the state's listing: no later page, nothing to fetch, and the
      // download says that it failed and why.
      {3, {{"onsale", "1"}, {"onsale", "1"}, {"onsale", "1"}}, 0, u"下载宝贝列表失败：" + reason,
       Box{u"从淘宝网下载宝贝列表失败，已下载0件宝贝。\r\n" + reason, u"下载提示", kMbOk | kMbIconError}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    sim().ClearRequests();
    faults().Clear();
    faults().Add("taobao.items.download",
                 marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isp.remote-service-error", "服务暂不可用"),
                                                 c.failures));
    CGoodsGetList job(Store(), ExistingGoods::kReplace, false);
    ASSERT_EQ(RunDownloader(Host(), job), 1);
    EXPECT_EQ(ListingsSent(), c.sent);
    EXPECT_EQ(job.Stored(), c.stored);
    EXPECT_EQ(static_cast<int>(FetchedIds().size()), c.stored);
    EXPECT_EQ(view.StatusTexts().back(), c.status);
    ASSERT_FALSE(prompt.Boxes().empty());
    EXPECT_EQ(prompt.Boxes().back().text, c.box.text);
    EXPECT_EQ(prompt.Boxes().back().type, c.box.type);
    EXPECT_EQ(login.refusals, 0);
  }
}

// A listing that failed after its first page still fetches that page's items; an item among them
// that failed is told with the listing's failure, with the first item's reason.
TEST_F(OwnShopDownloadTest, AFailedListingAlsoTellsTheItemsThatFailed) {
  const tstring reason = u"15:Remote service error; isp.remote-service-error:服务暂不可用";
  const marketsim::GatewayError refusal = marketsim::ServiceRefusal("isp.remote-service-error", "服务暂不可用");
  ASSERT_GT(ShopItems("onsale").size(), static_cast<size_t>(kListPageSize));
  // The delay fault is used up by the first call, so page 1 is answered as usual. The error fault
  // then fails every try of page 2.
  faults().Add("taobao.items.download", marketsim::InjectedFault::Delay(1));  // the first page as usual
  faults().Add("taobao.items.download", marketsim::InjectedFault::Error(refusal, kListPageTries));
  // One item.get call fails, so one item of page 1 is dropped: kListPageSize - 1 items are stored
  // and 1 fails.
  faults().Add("taobao.item.get", marketsim::InjectedFault::Error(refusal));

  CGoodsGetList job(Store(), ExistingGoods::kReplace, false);
  ASSERT_EQ(RunDownloader(Host(), job), 1);

  EXPECT_EQ(job.Stored(), kListPageSize - 1);
  EXPECT_EQ(job.Failed(), 1);
  EXPECT_EQ(view.StatusTexts().back(), u"下载宝贝列表失败：" + reason + u"，1件下载失败");
  ASSERT_FALSE(prompt.Boxes().empty());
  const tstring box = prompt.Boxes().back().text;
  const tstring head = platform::Format(u"从淘宝网下载宝贝列表失败，已下载%d件宝贝，1件下载失败。\r\n", kListPageSize - 1) +
                       reason + u"\r\n宝贝";
  EXPECT_TRUE(box.starts_with(head)) << U8(box);
  EXPECT_TRUE(box.ends_with(u"下载失败：" + reason)) << U8(box);
  EXPECT_EQ(prompt.Boxes().back().type, kMbOk | kMbIconError);
}

// Every state's listing ends on a refused session also when the caller does not ask why it failed.
TEST_F(OwnShopDownloadTest, ARefusedSessionEndsEveryStatesListingWithoutTheCallersFailure) {
  faults().Add("taobao.items.download", marketsim::InjectedFault::Error({27, "Invalid session", "", ""},
                                                                        marketsim::kEveryTime));
  const int32_t states[] = {kListInStock, kListIrregular};
  platform::Event stop;
  int announced = -1;
  const OwnListingSink sink{[&](int32_t total) { announced = total; }, [](std::vector<tag_GoodsItem>&) {}};
  EXPECT_FALSE(ListOwnGoods(link, states, stop, sink));
  EXPECT_EQ(ListingsSent(), (Listing{{"instock", "1"}}));
  EXPECT_EQ(announced, 0);
}

// A connection that failed is said as such, not with the text an earlier refused call of the
// same thread left behind.
TEST_F(OwnShopDownloadTest, AListingThatCouldNotConnectIsNotReportedWithAnOlderServiceText) {
  // The injected refusal answers the first call. Stopping the simulator makes the second call fail
  // to connect. That failure must carry a network code and an empty text, not the refusal text of
  // the first call.
  faults().Add("taobao.items.download",
               marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isp.remote-service-error", "服务暂不可用")));
  int32_t total = 0;
  std::vector<tag_GoodsItem> list;
  ListFailure failure;
  ASSERT_TRUE(GetOwnListPage(link, 1, kListOnSale, nullptr, total, list, &failure));
  sim().Stop();
  ASSERT_FALSE(GetOwnListPage(link, 1, kListOnSale, nullptr, total, list, &failure));
  EXPECT_TRUE(rc::IsNetworkCode(failure.code)) << std::hex << failure.code;
  EXPECT_EQ(failure.text, u"");
  EXPECT_TRUE(failure.Reason().starts_with(u"无法连接淘宝网（错误代码0x8f")) << U8(failure.Reason());
  // Whatever the text, a failed connection is named as one.
  EXPECT_EQ((ListFailure{rc::kConnectFailed, u"15:Remote service error"}.Reason()), u"无法连接淘宝网（错误代码0x8f010101）");
}

// With the job's last argument true, a refused session is seen on the first listing answer. An
// error box is followed by a yes/no question, and answering yes runs the log-in dialog once, which
// logs the seller in.
TEST_F(OwnShopDownloadTest, ARefusedSessionIsSeenOnTheFirstAnswerAndTheSellerIsAskedToLogInAgain) {
  faults().Add("taobao.items.download", marketsim::InjectedFault::Error({27, "Invalid session", "", ""},
                                                                        marketsim::kEveryTime));
  login.dialogAccount = seller;
  prompt.answer = kIdYes;

  CGoodsGetList job(Store(), ExistingGoods::kReplace, true);
  ASSERT_EQ(RunDownloader(Host(), job), 1);

  EXPECT_EQ(ListingsSent(), (Listing{{"instock", "1"}})) << "neither tried again nor the next listing asked for";
  EXPECT_TRUE(job.SessionRefused());
  EXPECT_EQ(job.Stored(), 0);
  EXPECT_EQ(view.StatusTexts().back(), u"下载宝贝列表失败：淘宝网拒绝了当前的登录（登录已失效）");
  const std::vector<Box> boxes = prompt.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].type, kMbOk | kMbIconError);
  EXPECT_EQ(boxes[1].text, u"淘宝网的登录已失效，要现在重新登录吗？");
  EXPECT_EQ(boxes[1].type, kMbYesNo | kMbIconQuestion);
  EXPECT_EQ(login.refusals, 1);
  EXPECT_EQ(login.dialogs, 1) << "the log-in dialog ran";
  EXPECT_TRUE(login.loggedIn);
}

// The fault fails a single item.get call. That item is left out of the store and is not asked for
// again, so there is still exactly one fetch per item.
TEST_F(OwnShopDownloadTest, AnItemThatCannotBeFetchedIsDroppedAndNotAskedForAgain) {
  const std::vector<marketsim::Item> onSale = ShopItems("onsale");
  faults().Add("taobao.item.get",
               marketsim::InjectedFault::Error(marketsim::ServiceRefusal("isp.remote-service-error", "服务暂不可用")));

  CGoodsGetList job(Store(), ExistingGoods::kReplace, false);
  ASSERT_EQ(RunDownloader(Host(), job), 1);

  EXPECT_EQ(job.Stored(), static_cast<int32_t>(onSale.size() - 1));
  EXPECT_EQ(seller->goods.size(), onSale.size() - 1);
  const std::vector<std::string> fetched = FetchedIds();
  EXPECT_EQ(fetched.size(), onSale.size()) << "one call per item, the failed one included";
  int missing = 0;
  for (const marketsim::Item& item : onSale) {
    if (Local(item.numIid)) continue;
    ++missing;
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), std::to_string(item.numIid)), 1);
  }
  EXPECT_EQ(missing, 1);
  EXPECT_EQ(jobs.Texts().back(), platform::Format(u"　共找到%d件宝贝，已经下载%d件", static_cast<int>(onSale.size()),
                                                  static_cast<int>(onSale.size() - 1)));
}

// Each item.get is delayed by 50, and the job is cancelled once the text reports 3 items
// downloaded. RunDownloader then returns 2. The items already stored are kept, and those cut short
// count as failed.
TEST_F(OwnShopDownloadTest, ACancelEndsEveryThreadAndReportsWhatWasStored) {
  FillOnSale(45);
  faults().Add("taobao.item.get", marketsim::InjectedFault::Delay(50, marketsim::kEveryTime));
  jobs.OnCall([this](const CHeadlessWait::Call& call) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetText && call.text == u"　共找到45件宝贝，已经下载3件") jobs.Cancel();
  });

  CGoodsGetList job(Store(), ExistingGoods::kReplace, false);
  ASSERT_EQ(RunDownloader(Host(), job), 2);

  const int stored = job.Stored();
  EXPECT_GE(stored, 3);
  EXPECT_LT(stored, 45);
  EXPECT_EQ(seller->goods.size(), static_cast<size_t>(stored));
  EXPECT_EQ(jobs.Texts().back(), u"正在退出，请稍候……");
  // The items the cancel cut short are not stored and count as failed.
  const int failed = job.Failed();
  EXPECT_GE(failed, 1);
  EXPECT_LE(stored + failed, 45);
  EXPECT_EQ(view.StatusTexts().back(), platform::Format(u"操作被取消，已成功下载%d件宝贝，%d件下载失败！", stored, failed));
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(prompt.Boxes()[0].text, u"从淘宝网下载数据的任务已被取消");
  // Every thread has ended: nothing is fetched after the job returned.
  const size_t fetched = FetchedIds().size();
  // No further request may arrive within the wait, which shows that no worker thread outlived the
  // job.
  EXPECT_FALSE(sim().WaitForRequests(sim().Requests().size() + 1, 300));
  EXPECT_EQ(FetchedIds().size(), fetched);
}

}  // namespace
}  // namespace downloadtest
