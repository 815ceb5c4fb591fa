// A record reaches the marketplace once, whatever fails or stops at whatever moment of its upload:
// a picture or the read of the item refused or the upload stopped after the add, the upload stopped
// or a kill -9 while the add is on its way, a kill -9 while the pictures go up, an edit saved
// meanwhile or from a copy made before the add answered, the record deleted while it uploads. And
// the record holds what the shop answered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/link/upload_once_support.h"
#include "tools/marketsim/canned_answer.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/link/goods_downloader.h"
#include "velqor/store/backup_job.h"
#include "velqor/store/backup_restore.h"

namespace linktest {
namespace {

namespace fs = std::filesystem;

// A picture refused after the add, the read of the added item before its pictures refused (the
// service busy), or the program closing during the pictures (the upload's abort): the record
// names the item the add made, on disk, and fails as a change of it with the reason; its retry
// changes that item and adds nothing.
TEST_F(UploadOnceTest, AFailureAfterTheAddLeavesARecordOfTheItemThatIsNeverAddedAgain) {
  struct Case {
    const char* title;
    const char* refused;  // the method refused; null: the upload is aborted during the pictures
    const char* reason;   // the refusal's sub-code, or the text of the abort
  };
  const Case cases[] = {{"雪纺连衣裙 图片被拒", kPictureUpload, "isv.invalid-picture"},
                        {"雪纺连衣裙 读取被拒", "taobao.item.get", "isp.remote-service-timeout"},
                        {"雪纺连衣裙 上传中关闭", nullptr, "用户取消操作"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    tag_TbGoods* record = QueueNewWithPicture(c.title);
    const std::string localId = U8(record->num_iid);
    itemCalls().Clear();
    platform::Event abort;
    if (!c.refused) {
      // Held until the abort ends it, as the program's close ends the upload's call.
      faults().Add(kPictureUpload, marketsim::InjectedFault::Delay(marketsim::kForever));
      itemCalls().SetHook([&abort](const marketsim::ItemCall& call) {
        if (call.method == kPictureUpload) abort.Set();
      });
    } else {
      faults().Add(c.refused, marketsim::InjectedFault::Error(marketsim::ServiceRefusal(c.reason, "拒绝")));
    }

    ASSERT_TRUE(step.UploadNext(*seller, seller, &abort));
    itemCalls().SetHook({});
    const std::string itemId = AddedId();
    ASSERT_FALSE(itemId.empty());
    EXPECT_EQ(U8(record->num_iid), itemId);
    EXPECT_TRUE(record->s_flags & kGoodsOnMarketplace);
    EXPECT_FALSE(record->s_flags & kGoodsAddSent);
    EXPECT_EQ(record->uploadState, kUploadChangedFailed) << "a failed change of the item";
    EXPECT_THAT(U8(record->failed_reason), ::testing::HasSubstr(c.reason));
    const std::unique_ptr<tag_TbGoods> onDisk = OnDisk(itemId);
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->uploadState, kUploadChangedFailed);
    EXPECT_TRUE(onDisk->s_flags & kGoodsOnMarketplace);
    EXPECT_FALSE(HasGoodsFile(localId));

    // 重新上传.
    ASSERT_EQ(queue.ResetFailedUpload(record), 1);
    ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
    EXPECT_EQ(Calls(kAdd), 1u);
    EXPECT_EQ(ShopItemsTitled(c.title), 1u);
    EXPECT_EQ(ShopItem(std::stoull(itemId))->images.size(), 1u);
  }
}

// kill -9 while a new item's picture goes up: its id went to disk before, so the next start holds
// one record of the item, a change of it, and uploads it without adding it again.
TEST_F(UploadOnceTest, AKillDuringThePicturesLeavesTheItemsIdOnDisk) {
  const char* title = "雪纺连衣裙 上传图片时被杀";
  tag_TbGoods* record = QueueNewWithPicture(title);
  const std::string localId = U8(record->num_iid);
  itemCalls().Clear();
  const std::string wrong = KillTheUploadAt(kPictureUpload);
  ASSERT_EQ(wrong, "");
  const std::string itemId = AddedId();
  ASSERT_FALSE(itemId.empty());

  NextStart next(link, goodsKeys, goods, seller->name);
  tag_TbGoods* loaded = next.Only();
  ASSERT_NE(loaded, nullptr) << next.Count() << " records";
  EXPECT_EQ(U8(loaded->num_iid), itemId);
  EXPECT_TRUE(loaded->s_flags & kGoodsOnMarketplace);
  EXPECT_EQ(loaded->uploadState, kUploadChangedQueued);
  EXPECT_FALSE(HasGoodsFile(localId));
  EXPECT_TRUE(CGoodsStore::LeftGoodsNumber(*next.account, std::stoll(localId))) << "the local id it left is unknown";
  ASSERT_TRUE(next.Upload());
  EXPECT_EQ(loaded->uploadState, kUploadInStep) << U8(loaded->failed_reason);
  EXPECT_EQ(Calls(kAdd), 1u);
  EXPECT_EQ(ShopItemsTitled(title), 1u);
  EXPECT_EQ(ShopItem(std::stoull(itemId))->images.size(), 1u);
}

// kill -9 while the add is on its way: the record's mark of the add is on disk; the next start's
// upload looks for the item among the shop's items and takes it when the marketplace made it, and
// adds it only when the marketplace did not.
TEST_F(UploadOnceTest, AKillWhileTheAddIsOnItsWayIsFollowedByALookBeforeAnyAdd) {
  struct Case {
    const char* title;
    bool made;  // the marketplace acted on the add
  };
  const Case cases[] = {{"雪纺连衣裙 发布时被杀", true}, {"雪纺连衣裙 发布未到达", false}};
  // An item of the same title, price and category that another record names is never taken.
  tag_TbGoods* other = Store(NewGoods());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    other->title = T(c.title);
    queue.SetUploadState(seller, other, kUploadNew);
    ASSERT_EQ(queue.QueueGoodsUpload(seller, other), 1);
    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    ASSERT_EQ(other->uploadState, kUploadInStep) << U8(other->failed_reason);
    const int64_t othersItem = other->numIidNumber;

    tag_TbGoods* record = QueueNewWithPicture(c.title);
    const std::string localId = U8(record->num_iid);
    itemCalls().Clear();
    // The marketplace never acts on an add that answers with no XML.
    if (!c.made) faults().Add(kAdd, marketsim::InjectedFault::Raw(""));
    ASSERT_EQ(KillTheUploadAt(kAdd), "");
    if (c.made) {
      ASSERT_FALSE(WaitForAddedId().empty());
    }
    ASSERT_EQ(ShopItemsTitled(c.title), c.made ? 2u : 1u);

    NextStart next(link, goodsKeys, goods, seller->name);
    tag_TbGoods* loaded = next.goods.FindUserGoods(next.account, std::stoll(localId));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->s_flags & kGoodsAddSent) << "the mark of the add is not on disk";
    EXPECT_EQ(loaded->uploadState, kUploadNewQueued);
    const std::string madeId = AddedId();
    itemCalls().Clear();
    ASSERT_TRUE(next.Upload());
    EXPECT_EQ(loaded->uploadState, kUploadInStep) << U8(loaded->failed_reason);
    EXPECT_NE(loaded->numIidNumber, othersItem);
    EXPECT_FALSE(loaded->s_flags & kGoodsAddSent);
    EXPECT_EQ(Calls(kAdd), c.made ? 0u : 1u);
    if (c.made) {
      EXPECT_EQ(U8(loaded->num_iid), madeId);
    }
    EXPECT_EQ(ShopItemsTitled(c.title), 2u) << "the other record's item and this one's";
    EXPECT_EQ(ShopItem(uint64_t(loaded->numIidNumber))->images.size(), 1u);
    EXPECT_FALSE(HasGoodsFile(localId));
  }
}

// The program closes while the add is on its way (the upload's abort ends the call), and the
// marketplace acts on the add only afterwards: the record fails as new, with the mark of the add on
// disk; its retry finds the item and changes it, adding nothing.
TEST_F(UploadOnceTest, AnAddAbortedOnItsWayIsFoundByTheRetry) {
  const char* title = "雪纺连衣裙 发布时关闭";
  tag_TbGoods* record = QueueNewWithPicture(title);
  const std::string localId = U8(record->num_iid);
  itemCalls().Clear();
  AbortTheUploadAtTheAdd([&] {
    EXPECT_EQ(record->uploadState, kUploadNewFailed);
    EXPECT_EQ(U8(record->num_iid), localId);
    const std::unique_ptr<tag_TbGoods> onDisk = OnDisk(localId);
    ASSERT_NE(onDisk, nullptr);
    EXPECT_TRUE(onDisk->s_flags & kGoodsAddSent) << "the mark of the add is not on disk";
  });
  ASSERT_TRUE(test_wait::WaitUntil([&] { return ShopItemsTitled(title) == 1; }));

  ASSERT_EQ(queue.ResetFailedUpload(record), 1);
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
  EXPECT_EQ(Calls(kAdd), 1u);
  EXPECT_EQ(ShopItemsTitled(title), 1u);
  EXPECT_FALSE(record->s_flags & kGoodsAddSent);
  EXPECT_EQ(ShopItem(uint64_t(record->numIidNumber))->title, title);
  EXPECT_EQ(ShopItem(uint64_t(record->numIidNumber))->images.size(), 1u);
  EXPECT_FALSE(HasGoodsFile(localId));
  EXPECT_EQ(CountsOf(*seller), (Counts{.local = 1, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}));
}

// The add's answer is lost (kill -9 while it is on its way, or the program closing), the
// marketplace makes the item all the same, and the seller changes what the look compares (title,
// price, category, seller's code) before the retry. The look still finds the item by what the add
// sent: the shop holds one item of the record, which names it and carries the change.
TEST_F(UploadOnceTest, AnEditBeforeTheRetryStillFindsTheItemTheLostAddMade) {
  struct Case {
    const char* title;
    bool kill;    // else the upload is aborted while the add is on its way
    int32_t cid;  // the record's category when it is added: not the new-item template's
    void (*edit)(tag_TbGoods&);
  };
  const Case cases[] = {
      {"雪纺衬衫 发布时关闭后改标题", false, 162104, [](tag_TbGoods& g) { g.title = T("雪纺衬衫 另一个新标题"); }},
      {"雪纺衬衫 发布时关闭后改价格", false, 162104, [](tag_TbGoods& g) { g.price = u"88.50"; }},
      {"雪纺衬衫 发布时关闭后改类目", false, 162104, [](tag_TbGoods& g) { g.cid = 50000671; }},
      {"雪纺衬衫 发布时关闭后改商家编码", false, 162104, [](tag_TbGoods& g) { g.outer_id = u"SKU-2012"; }},
      // Last: the killed upload's record stays queued in this process's own store.
      {"雪纺衬衫 发布时被杀后改标题", true, 162104, [](tag_TbGoods& g) { g.title = T("雪纺衬衫 新标题"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    tag_TbGoods* record = QueueNewWithPicture(c.title, c.cid);
    const int64_t localNumber = record->numIidNumber;
    const size_t shopItems = shop().With([](marketsim::ShopData& data) { return data.items.size(); });
    itemCalls().Clear();
    if (c.kill) {
      ASSERT_EQ(KillTheUploadAt(kAdd), "");
    } else {
      AbortTheUploadAtTheAdd();
    }
    const std::string madeId = WaitForAddedId();
    ASSERT_FALSE(madeId.empty()) << "the marketplace never acted on the add";
    ASSERT_EQ(ShopItemsTitled(c.title), 1u);

    // The seller's edit, saved from the editor, and the retry: after the next start for the kill.
    std::optional<NextStart> next;
    if (c.kill) {
      next.emplace(link, goodsKeys, goods, seller->name);
      next->accounts.SelectUser(seller->name);
    }
    CGoodsStore& store = next ? next->goods : goods;
    tag_TbUser* account = next ? next->account : seller;
    CUploadQueue& uploads = next ? next->queue : queue;
    tag_TbGoods* live = nullptr;
    std::unique_ptr<tag_TbGoods> edit = store.CopyUserGoods(account, localNumber, &live);
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->s_flags & kGoodsAddSent);
    c.edit(*edit);
    StampGoods(*edit);
    tag_TbGoods* edited = store.StoreGoods(live, std::move(edit), CGoodsStore::Tell::kAlways);
    ASSERT_NE(edited, nullptr);
    if (!c.kill) {
      ASSERT_EQ(uploads.ResetFailedUpload(edited), 1);
    }
    ASSERT_EQ(uploads.QueueGoodsUpload(account, edited), 1);
    itemCalls().Clear();
    ASSERT_TRUE(next ? next->Upload() : step.UploadNext(*seller, seller, nullptr));

    EXPECT_EQ(edited->uploadState, kUploadInStep) << U8(edited->failed_reason);
    EXPECT_EQ(Calls(kAdd), 0u) << "the item was added a second time";
    EXPECT_EQ(shop().With([](marketsim::ShopData& data) { return data.items.size(); }), shopItems + 1);
    EXPECT_EQ(U8(edited->num_iid), madeId);
    EXPECT_FALSE(edited->s_flags & kGoodsAddSent);
    const std::unique_ptr<tag_TbGoods> onDisk = OnDisk(madeId);
    EXPECT_TRUE(onDisk && (onDisk->s_flags & kGoodsOnMarketplace)) << "no record of the item on disk";
    // The item carries the change now.
    EXPECT_EQ(ShopItem(std::stoull(madeId))->title, U8(edited->title));
    EXPECT_EQ(ShopItem(std::stoull(madeId))->cid, uint64_t(edited->cid));
    // Nothing is left beside the goods files once the record names its item.
    EXPECT_FALSE(HasAddSentFile(std::to_string(localNumber)));
  }
}

// What the add sends cannot reach the disk (a file stands where its folder goes): no add is sent,
// as while its mark cannot be written. The record fails as new with the reason and without the
// mark, and goes up once the values can be written.
TEST_F(UploadOnceTest, NoAddIsSentWhileWhatItSendsCannotBeWritten) {
  tag_TbGoods* record = QueueNewWithPicture("雪纺衬衫 发布内容无法写入", 162104);
  const std::string localId = U8(record->num_iid);
  std::ofstream(AddSentFolder()) << "no folder";
  itemCalls().Clear();
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(Calls(kAdd), 0u);
  EXPECT_EQ(record->uploadState, kUploadNewFailed);
  EXPECT_THAT(U8(record->failed_reason), ::testing::StartsWith("新建商品失败，宝贝无法写入磁盘"));
  EXPECT_FALSE(record->s_flags & kGoodsAddSent);
  const std::unique_ptr<tag_TbGoods> onDisk = OnDisk(localId);
  EXPECT_TRUE(onDisk && !(onDisk->s_flags & kGoodsAddSent));

  fs::remove(AddSentFolder());
  ASSERT_EQ(queue.ResetFailedUpload(record), 1);
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
  EXPECT_EQ(Calls(kAdd), 1u);
  EXPECT_FALSE(HasAddSentFile(localId));
}

// A record whose add went unanswered is deleted: what that add sent goes with it.
TEST_F(UploadOnceTest, DeletingARecordWithAnUnansweredAddDeletesWhatTheAddSent) {
  tag_TbGoods* record = QueueNewWithPicture("雪纺衬衫 发布未回复后删除", 162104);
  const std::string localId = U8(record->num_iid);
  AbortTheUploadAtTheAdd();
  ASSERT_TRUE(record->s_flags & kGoodsAddSent);
  ASSERT_TRUE(HasAddSentFile(localId));
  ASSERT_EQ(goods.RemoveGoods(seller, record, true), 1);
  EXPECT_FALSE(HasGoodsFile(localId));
  EXPECT_FALSE(HasAddSentFile(localId));
}

// The add's answer is lost (the program closing while it is on its way) and the marketplace makes
// the item; before the retry the seller downloads the shop's goods, with the record as it was or
// changed meanwhile. The download hands the item to the record (its id, its files moved, its own
// content kept, a change of the item to upload) instead of making a record of it, which the retry
// would pass over to add a second item. The shop holds one item of the record, which names it.
TEST_F(UploadOnceTest, AShopDownloadBeforeTheRetryHandsTheItemTheLostAddMadeToItsRecord) {
  struct Case {
    const char* title;
    const char* newTitle;  // the seller's edit before the download; null for none
  };
  const Case cases[] = {{"雪纺衬衫 发布时关闭后下载", nullptr}, {"雪纺衬衫 发布时关闭后改标题再下载", "雪纺衬衫 下载前改的标题"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    tag_TbGoods* record = QueueNewWithPicture(c.title, 162104);
    const int64_t localId = record->numIidNumber;
    const size_t shopItems = shop().With([](marketsim::ShopData& data) { return data.items.size(); });
    itemCalls().Clear();
    AbortTheUploadAtTheAdd();
    const std::string madeId = WaitForAddedId();
    ASSERT_FALSE(madeId.empty()) << "the marketplace never acted on the add";
    ASSERT_EQ(ShopItemsTitled(c.title), 1u);
    ASSERT_EQ(record->uploadState, kUploadNewFailed);
    if (c.newTitle) {
      std::unique_ptr<tag_TbGoods> edit = goods.CopyUserGoods(seller, record);
      ASSERT_NE(edit, nullptr);
      edit->title = T(c.newTitle);
      StampGoods(*edit);
      record = goods.StoreGoods(record, std::move(edit), CGoodsStore::Tell::kAlways);
      ASSERT_NE(record, nullptr);
    }
    const tstring title = record->title;

    CGoodsGetList download(DownloadStore{link, accounts, goods, pictures}, ExistingGoods::kReplace, false);
    CHeadlessWait wait;
    ASSERT_EQ(wait.Run(download), 1);
    EXPECT_EQ(download.TakenByUnansweredAdds(), 1);
    EXPECT_EQ(download.Failed(), 0) << U8(download.FirstFailure());
    EXPECT_EQ(goods.FindUserGoods(seller, std::stoll(madeId)), record) << "the item made a record of its own";
    EXPECT_EQ(U8(record->num_iid), madeId);
    EXPECT_TRUE(record->s_flags & kGoodsOnMarketplace);
    EXPECT_FALSE(record->s_flags & kGoodsAddSent);
    EXPECT_EQ(record->uploadState, kUploadChangedFailed) << "a change of the item, to upload";
    EXPECT_EQ(record->title, title) << "the record keeps its own content";
    EXPECT_EQ(std::count_if(seller->goods.begin(), seller->goods.end(),
                            [&](const auto& one) { return U8(one->num_iid) == madeId; }),
              1);
    const std::unique_ptr<tag_TbGoods> onDisk = OnDisk(madeId);
    EXPECT_TRUE(onDisk && onDisk->title == title && (onDisk->s_flags & kGoodsOnMarketplace));
    goods.WaitForWrites();
    {
      NextStart next(link, goodsKeys, goods, seller->name);
      ASSERT_NE(next.account, nullptr);
      EXPECT_TRUE(CGoodsStore::LeftGoodsNumber(*next.account, localId)) << "the local id it left is unknown";
    }

    ASSERT_EQ(queue.ResetFailedUpload(record), 1);
    ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    itemCalls().Clear();
    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
    EXPECT_EQ(Calls(kAdd), 0u) << "the item was added a second time";
    EXPECT_EQ(shop().With([](marketsim::ShopData& data) { return data.items.size(); }), shopItems + 1);
    EXPECT_EQ(ShopItem(std::stoull(madeId))->title, U8(title));
  }
}

// A backup made before a new record's upload, restored after a restart in either mode: the frame
// of the record under the local id it left is not restored beside the item's record, whose upload
// would put the item on the shop a second time.
TEST_F(UploadOnceTest, ABackupFromBeforeTheUploadRestoredAfterARestartAddsNoSecondRecord) {
  const char* title = "雪纺连衣裙 备份后上传";
  tag_TbGoods* record = QueueNewWithPicture(title);
  const std::string localId = U8(record->num_iid);
  goods.WaitForWrites();
  const tstring backup = StoreRoot() + u"/before-upload.tdb";
  CTbBackup backingUp({record});
  backingUp.SetFileName(backup);
  CHeadlessWait wait;
  ASSERT_EQ(wait.Run(backingUp), 1);
  ASSERT_EQ(backingUp.GetOutcome(), CTbBackup::Outcome::kWritten);
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  ASSERT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
  goods.WaitForWrites();

  NextStart next(link, goodsKeys, goods, seller->name);
  ASSERT_EQ(next.Count(), 1u);
  ASSERT_NE(next.accounts.SelectUser(seller->name), nullptr);
  for (const int mode : {kRestoreKeepExisting, kRestoreReplaceExisting}) {
    SCOPED_TRACE(mode == kRestoreKeepExisting ? "keep" : "replace");
    CTbRestore restoring(next.accounts, next.goods, mode);
    restoring.SetFileName(backup);
    ASSERT_EQ(wait.Run(restoring), 1);
    EXPECT_EQ(restoring.GetOutcome(), CTbRestore::Outcome::kRestored);
    EXPECT_EQ(restoring.Restored(), 0);
    EXPECT_EQ(restoring.Skipped(), 1);
    EXPECT_EQ(next.Count(), 1u);
    EXPECT_FALSE(HasGoodsFile(localId));
  }
  EXPECT_EQ(ShopItemsTitled(title), 1u);
}

// The same download while the record's retry runs (its look for the item waits for the shop's
// answer): the record is left to its upload, and the download makes no record of the item, which
// would make the look pass over it. It tells the item as not stored. The retry then finds it.
TEST_F(UploadOnceTest, AShopDownloadDuringTheRetryLeavesTheItemToTheUpload) {
  const char* title = "雪纺衬衫 重新上传时下载";
  tag_TbGoods* record = QueueNewWithPicture(title, 162104);
  const size_t shopItems = shop().With([](marketsim::ShopData& data) { return data.items.size(); });
  itemCalls().Clear();
  AbortTheUploadAtTheAdd();
  const std::string madeId = WaitForAddedId();
  ASSERT_FALSE(madeId.empty()) << "the marketplace never acted on the add";
  ASSERT_EQ(ShopItemsTitled(title), 1u);
  ASSERT_EQ(queue.ResetFailedUpload(record), 1);
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  itemCalls().Clear();

  const auto look = std::make_shared<marketsim::AnswerGate>();
  faults().Add("taobao.items.onsale.get", marketsim::InjectedFault::Held(look));
  std::thread retry([&] { step.UploadNext(*seller, seller, nullptr); });
  ASSERT_TRUE(test_wait::WaitUntil([&] { return look->Arrived() == 1; }));
  CGoodsGetList download(DownloadStore{link, accounts, goods, pictures}, ExistingGoods::kReplace, false);
  CHeadlessWait wait;
  const int ran = wait.Run(download);
  look->Open();
  retry.join();

  ASSERT_EQ(ran, 1);
  EXPECT_EQ(download.TakenByUnansweredAdds(), 0);
  EXPECT_EQ(download.Failed(), 1);
  EXPECT_THAT(U8(download.FirstFailure()), ::testing::HasSubstr(madeId));
  EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
  EXPECT_EQ(U8(record->num_iid), madeId);
  EXPECT_EQ(std::count_if(seller->goods.begin(), seller->goods.end(),
                          [&](const auto& one) { return U8(one->num_iid) == madeId; }),
            1);
  EXPECT_EQ(Calls(kAdd), 0u) << "the item was added a second time";
  EXPECT_EQ(shop().With([](marketsim::ShopData& data) { return data.items.size(); }), shopItems + 1);
}

// An edit copied from the record while the add was on its way, saved after the add answered (while
// the pictures go up) or after the upload ended: it lands on the item the upload made, on disk at
// once; one file, one record, and its upload changes the item.
TEST_F(UploadOnceTest, AnEditCopiedBeforeTheAddAnsweredLandsOnTheItem) {
  struct Case {
    const char* title;
    bool storedDuringUpload;
    int32_t state;  // after the store
  };
  const Case cases[] = {{"雪纺连衣裙 图片上传时保存", true, kUploadChangedQueued},
                        {"雪纺连衣裙 上传结束后保存", false, kUploadChangedQueued}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    tag_TbGoods* record = QueueNewWithPicture(c.title);
    const std::string localId = U8(record->num_iid);
    itemCalls().Clear();
    std::unique_ptr<tag_TbGoods> edit;
    tag_TbGoods* live = nullptr;
    tag_TbGoods* stored = nullptr;
    bool cameBack = true;
    {
      HeldAnswers held(itemCalls(), {kAdd, kPictureUpload});
      std::thread uploading([&] { step.UploadNext(*seller, seller, nullptr); });
      ASSERT_TRUE(held.WaitFor(kAdd));
      edit = goods.CopyUserGoods(seller, record->numIidNumber, &live);
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(U8(edit->num_iid), localId);
      edit->price = u"99.00";
      StampGoods(*edit);
      held.Release(kAdd);
      ASSERT_TRUE(held.WaitFor(kPictureUpload));
      if (c.storedDuringUpload) {
        stored = goods.StoreGoods(live, std::move(edit), CGoodsStore::Tell::kAlways);
        // On disk at once, under the item's id its files have now.
        const std::unique_ptr<tag_TbGoods> onDisk = OnDisk(AddedId());
        ASSERT_NE(onDisk, nullptr);
        EXPECT_EQ(onDisk->price, u"99.00");
        EXPECT_FALSE(HasGoodsFile(localId));
        cameBack = held.Release(kPictureUpload);
      } else {
        held.Release(kPictureUpload);
      }
      uploading.join();
    }
    EXPECT_TRUE(cameBack) << "the window waited for the upload";
    if (!c.storedDuringUpload) stored = goods.StoreGoods(live, std::move(edit), CGoodsStore::Tell::kAlways);
    ASSERT_NE(stored, nullptr);
    const std::string itemId = AddedId();
    EXPECT_EQ(U8(stored->num_iid), itemId);
    EXPECT_TRUE(stored->s_flags & kGoodsOnMarketplace);
    EXPECT_EQ(stored->uploadState, c.state);
    EXPECT_EQ(stored->price, u"99.00");
    // The picture the upload put on the item is the edit's own.
    ASSERT_EQ(GoodsItemImgs(*stored).size(), 1u);
    EXPECT_EQ(GoodsItemImgs(*stored).front().id, int64_t(ShopItem(std::stoull(itemId))->images.at(0).id));
    EXPECT_FALSE(HasGoodsFile(localId));
    ASSERT_NE(OnDisk(itemId), nullptr);
    EXPECT_EQ(OnDisk(itemId)->price, u"99.00");

    itemCalls().Clear();
    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    EXPECT_EQ(stored->uploadState, kUploadInStep) << U8(stored->failed_reason);
    EXPECT_EQ(Calls(kAdd), 0u);
    EXPECT_EQ(Calls(kPictureUpload), 0u) << "the picture went up a second time";
    EXPECT_EQ(ShopItem(std::stoull(itemId))->price, "99.00");
    EXPECT_EQ(ShopItemsTitled(c.title), 1u);
  }
  NextStart next(link, goodsKeys, goods, seller->name);
  EXPECT_EQ(next.Count(), seller->goods.size());
}

// While a new item uploads, the record as it is: once the add answered, a copy names the item and
// holds the description (its files moved to the item's id meanwhile).
TEST_F(UploadOnceTest, TheRecordIsShownAsItIsWhileItUploads) {
  tag_TbGoods* record = QueueNewWithPicture("雪纺连衣裙 上传时查看");
  const int64_t localId = record->numIidNumber;
  const tstring description = GetGoodsDesc(*record);
  ASSERT_FALSE(description.empty());
  HeldAnswers held(itemCalls(), {kPictureUpload});
  std::thread uploading([&] { step.UploadNext(*seller, seller, nullptr); });
  ASSERT_TRUE(held.WaitFor(kPictureUpload));
  const std::unique_ptr<tag_TbGoods> shown = goods.CopyUserGoods(seller, localId);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(U8(shown->num_iid), AddedId());
  EXPECT_EQ(U8(shown->title), "雪纺连衣裙 上传时查看");
  EXPECT_EQ(GetGoodsDesc(*shown), description);
  held.Release(kPictureUpload);
  uploading.join();
}

// 删除 while the record uploads: the window does not wait for the marketplace. When the add went
// through, before the deletion or after it, the seller is told once, on the status line at the
// upload's end, that the item is on the shop with its id; no file of the record is left, and
// nothing more of it goes up.
TEST_F(UploadOnceTest, DeletingARecordThatUploadsNeverWaitsAndTellsOfTheItem) {
  struct Case {
    const char* title;
    const char* heldAt;
    bool addAnswered;  // before the deletion
  };
  const Case cases[] = {{"雪纺连衣裙 发布时删除", kAdd, false}, {"雪纺连衣裙 传图时删除", kPictureUpload, true}};
  RecordingPrompt prompt;
  goods.SetPrompt(&prompt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    tag_TbGoods* record = QueueNewWithPicture(c.title);
    const std::string localId = U8(record->num_iid);
    itemCalls().Clear();
    view.Clear();
    const size_t boxes = prompt.Boxes().size();
    bool cameBack = false;
    {
      HeldAnswers held(itemCalls(), {c.heldAt});
      std::thread uploading([&] { step.UploadNext(*seller, seller, nullptr); });
      EXPECT_TRUE(held.WaitFor(c.heldAt));
      EXPECT_EQ(goods.RemoveGoods(seller, record, true), 1);
      cameBack = held.Release(c.heldAt);
      uploading.join();
    }
    EXPECT_TRUE(cameBack) << "the window waited for the upload";
    const std::string itemId = AddedId();
    ASSERT_FALSE(itemId.empty());
    // The step of this fixture has no prompt of its own; the store must not add a box of its own.
    EXPECT_EQ(prompt.Boxes().size(), boxes) << "the store told it in a box too";
    const std::vector<tstring> texts = view.StatusTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_THAT(U8(texts.back()), ::testing::HasSubstr(itemId)) << "the status line does not tell the id";
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [&](const tstring& text) { return U8(text).find(itemId) != std::string::npos; }),
              1)
        << "told more than once";
    EXPECT_EQ(Calls(kPictureUpload), c.addAnswered ? 1u : 0u) << "the upload went on after the deletion";
    EXPECT_FALSE(HasGoodsFile(localId));
    EXPECT_FALSE(HasGoodsFile(itemId));
    EXPECT_EQ(goods.FindUserGoods(seller, std::stoll(itemId)), nullptr);
    EXPECT_EQ(CUploadQueue::QueueLength(*seller), 0);
  }
  goods.SetPrompt(nullptr);
}

// Goods sold by SKU are counted by their SKUs on the shop: after the upload the record holds the
// quantity and the SKU quantities the shop answered, and the status line says why the seller's
// quantity was not taken. Goods without SKUs keep theirs.
TEST_F(UploadOnceTest, TheRecordHoldsTheQuantitiesTheShopAnswered) {
  auto withSkus = NewGoods();
  withSkus->num = 50;
  AddGoodsSku(*withSkus, u"129.00", 5, u"A-1", u"1627207:28320;20509:28314;", 0);
  AddGoodsSku(*withSkus, u"119.00", 3, u"A-2", u"1627207:28341;20509:28314;", 0);
  tag_TbGoods* record = Store(std::move(withSkus));
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  view.Clear();
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  ASSERT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
  const marketsim::Item item = *ShopItem(uint64_t(record->numIidNumber));
  EXPECT_EQ(item.num, 8);
  EXPECT_EQ(record->num, 8);
  const GoodsSkuList& skus = GoodsSkus(*record);
  ASSERT_EQ(skus.size(), 2u);
  EXPECT_EQ(skus.front().quantity, 5);
  EXPECT_EQ(skus.front().skuId, int64_t(item.skus.at(0).skuId));
  EXPECT_EQ(skus.back().skuId, int64_t(item.skus.at(1).skuId));
  EXPECT_EQ(OnDisk(U8(record->num_iid))->num, 8);
  ASSERT_FALSE(view.Calls().empty());
  EXPECT_EQ(view.Calls().back(), Status(u"%s %s成功", record->title, u"上传") +
                                     u"，淘宝网按各销售属性的数量合计为8件，没有采用填写的数量50件");

  tag_TbGoods* plain = Store(NewGoods());
  ASSERT_EQ(queue.QueueGoodsUpload(seller, plain), 1);
  view.Clear();
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(plain->num, 20);
  EXPECT_EQ(view.Calls().back(), Status(u"%s %s成功", plain->title, u"上传"));
}

}  // namespace
}  // namespace linktest
