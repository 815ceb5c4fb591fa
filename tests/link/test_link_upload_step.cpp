// The manager thread's upload step against the real plug-in and the simulator: records queued
// and worked one per step, their states, counters and status texts; shop directories and postage
// templates cleaned before an upload; the description saved through the HTML builder; the record
// written before the end of its upload is told.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "tests/forked_child.h"
#include "tests/link/link_fixture.h"
#include "tests/link/link_store_support.h"
#include "tests/link/upload_step_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/link/upload_step.h"
#include "velqor/link/goods_sync.h"
#include "velqor/foundation/headless_wait.h"
#include "tests/wait_until.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/store/upload_states.h"

namespace linktest {
namespace {

namespace fs = std::filesystem;

// The goods folder fills up while the add of a new item is on its way (its mark went to disk
// before it): the record takes the item's id all the same, a later save moves its file to that
// id, and a change of it goes up as an update of that item, never as a second add.
TEST_F(UploadStepTest, ANewItemTakesItsIdOnAFullDiskAndIsNeverAddedAgain) {
  tag_TbGoods* record = Store(NewGoods());
  const tstring localId = record->num_iid;
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  itemCalls().Clear();
  const std::string folder = U8(DataFolder()) + "/" + U8(seller->name) + "/Goods";
  // Outside the child's small file system: the gateway holds the add's answer until it is there.
  const std::string filled = U8(DataFolder()) + "/filled";
  itemCalls().SetHook([&filled](const marketsim::ItemCall& call) {
    if (call.method == "taobao.item.add") test_wait::WaitUntil([&] { return fs::exists(filled); });
  });
  goods.WaitForWrites();
  const std::string wrong = forked_child::Run([&]() -> std::string {
    if (std::string wrong = forked_child::MountSmallFileSystem(folder, folder + ".saved"); !wrong.empty()) return wrong;
    // A forked child has none of this process's threads, the store's writer among them: the
    // child writes through a store, a queue and a step of its own over the same accounts.
    CGoodsStore goods{accounts, pictures, goodsKeys};
    SetGoodsFilesHost(&goods);
    CUploadQueue queue{accounts, nullptr};
    CUploadStep step{accounts, queue, link, goods};
    std::string wrong;
    const auto expect = [&wrong](bool holds, const std::string& what) {
      if (!holds) wrong += what + "; ";
    };
    bool uploaded = false;
    std::thread uploading([&] { uploaded = step.UploadNext(*seller, seller, nullptr); });
    // The mark of the add is on disk before the add goes; then the disk is full.
    const std::string localFile = folder + "/" + U8(localId) + ".csv";
    expect(test_wait::WaitUntil([&] {
             const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(T(localFile));
             return onDisk && (onDisk->s_flags & kGoodsAddSent);
           }),
           "the mark of the add did not reach the disk");
    forked_child::FillUp(folder);
    std::ofstream(filled) << "full";
    uploading.join();
    expect(uploaded, "nothing was uploaded");
    expect(record->uploadState == 4, "the upload did not go through: " + U8(record->failed_reason));
    expect(record->num_iid != localId, "the record kept its local id");
    expect(record->s_flags & kGoodsOnMarketplace, "the record is not marked as on the marketplace");
    expect(!(record->s_flags & kGoodsAddSent), "the record still carries the mark of the add");
    expect(record->unsaved, "the record is not left for a later save");
    expect(fs::exists(localFile), "the goods file under the local id is gone");
    // Room again: the next save writes the record under its id and removes the old file.
    fs::remove(folder + "/filler");
    expect(goods.SaveUnsavedGoods() == 0, "the later save failed");
    expect(!fs::exists(localFile), "the goods file under the local id stayed");
    const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(*GoodsFilePath(*record));
    expect(onDisk && onDisk->num_iid == record->num_iid, "the goods file under the new id does not name it");
    record->title = T("2012春装新款 雪纺碎花连衣裙 满盘之后");
    queue.SetUploadState(seller, record, 6);
    expect(queue.QueueGoodsUpload(seller, record) == 1, "the change was not queued");
    expect(step.UploadNext(*seller, seller, nullptr) && record->uploadState == 4,
           "the change did not go up: " + U8(record->failed_reason));
    return wrong;
  });
  itemCalls().SetHook({});
  if (wrong.starts_with(forked_child::kNoNameSpace)) GTEST_SKIP() << wrong;
  EXPECT_EQ(wrong, "");
  const std::vector<std::string> methods = ItemMethods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "taobao.item.add"), 1);
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "taobao.item.update"), 1);
}

// Holds every write of files below a folder at its flush (the atomic writer's seam) until the test
// lets it go: while one is held, the test looks at what the writing thread holds.
class ParkedFlushes {
 public:
  explicit ParkedFlushes(std::string folder) : folder_(std::move(folder)) {
    active_ = this;
    platform::SetFlushSeam(&Seam);
  }
  // Lets every held write go, and waits for those in the seam to leave it.
  ~ParkedFlushes() {
    platform::SetFlushSeam(nullptr);
    std::unique_lock<std::mutex> lock(lock_);
    closed_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return inside_ == 0; });
    active_ = nullptr;
  }
  // Waits until a write is held (its path) or `ended` was called (empty).
  std::string NextHeld() {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [&] { return !held_.empty() || ended_; });
    return held_;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(lock_);
    held_.clear();
    changed_.notify_all();
  }
  void Ended() {
    std::lock_guard<std::mutex> lock(lock_);
    ended_ = true;
    changed_.notify_all();
  }

 private:
  static void Seam(const std::string& path) {
    ParkedFlushes* self = active_;
    if (!self || !path.starts_with(self->folder_)) return;
    std::unique_lock<std::mutex> lock(self->lock_);
    if (self->closed_) return;
    ++self->inside_;
    // One at a time: a second writer waits for the first to be let go.
    self->changed_.wait(lock, [&] { return self->held_.empty() || self->closed_; });
    if (!self->closed_) {
      self->held_ = path;
      self->changed_.notify_all();
      self->changed_.wait(lock, [&] { return self->held_.empty() || self->closed_; });
    }
    --self->inside_;
    self->changed_.notify_all();
  }

  static inline std::atomic<ParkedFlushes*> active_{nullptr};
  const std::string folder_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::string held_;
  bool ended_ = false;
  bool closed_ = false;
  int inside_ = 0;  // threads in the seam
};

// The window reads the goods (the list's fill, the description page, a command's slice) under the
// account's goods lock: no write of the upload of a new item, from the mark of its add to its end,
// waits for the disk while it holds that lock.
TEST_F(UploadStepTest, NoWriteOfANewItemsUploadHoldsTheGoodsLock) {
  auto made = NewGoods();
  AddGoodsItemImg(*made, NewLocalPicture(), 0, 0, u"");
  tag_TbGoods* record = Store(std::move(made));
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  goods.WaitForWrites();
  ParkedFlushes flushes(U8(DataFolder()) + "/" + U8(seller->name) + "/");
  std::thread uploading([&] {
    step.UploadNext(*seller, seller, nullptr);
    flushes.Ended();
  });
  std::vector<std::string> held, underTheLock;
  for (std::string path; !(path = flushes.NextHeld()).empty(); flushes.Release()) {
    held.push_back(path);
    if (seller->goodsLock.try_lock()) seller->goodsLock.unlock();
    else underTheLock.push_back(path);
  }
  uploading.join();
  EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
  EXPECT_GE(held.size(), 3u) << "the mark, the move to the item's id and the end are written";
  EXPECT_THAT(underTheLock, ::testing::IsEmpty());
}

// The goods folder is full before a new item's upload: the mark of the add cannot reach the disk,
// so no add is sent (a kill after it would leave nothing that tells the next start to look for
// the item). The record fails as new with the reason, told once on the status line, and goes up
// once there is room.
TEST_F(UploadStepTest, NoAddIsSentWhileItsMarkCannotBeWritten) {
  tag_TbGoods* record = Store(NewGoods());
  const tstring localId = record->num_iid;
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  itemCalls().Clear();
  const std::string folder = U8(DataFolder()) + "/" + U8(seller->name) + "/Goods";
  goods.WaitForWrites();
  const std::string wrong = InChildWithFullFolder(folder, [&]() -> std::string {
    CGoodsStore goods{accounts, pictures, goodsKeys};
    SetGoodsFilesHost(&goods);
    CUploadQueue queue{accounts, nullptr};
    CUploadStep step{accounts, queue, link, goods};
    std::string wrong;
    const auto expect = [&wrong](bool holds, const std::string& what) {
      if (!holds) wrong += what + "; ";
    };
    expect(step.UploadNext(*seller, seller, nullptr), "nothing was worked");
    expect(record->uploadState == 3, "the record is not a failed new one");
    expect(record->num_iid == localId && !(record->s_flags & kGoodsOnMarketplace), "the record changed its id");
    expect(U8(record->failed_reason).find("新建商品失败，宝贝无法写入磁盘") == 0,
           "the reason is not told: " + U8(record->failed_reason));
    // Once: the record's write at the end fails for the same reason.
    const std::vector<tstring> texts = view.StatusTexts();
    const std::string status = texts.empty() ? std::string() : U8(texts.back());
    const std::string full = U8(GetSystemErrorText(ENOSPC));
    size_t told = 0;
    for (size_t at = status.find(full); at != std::string::npos; at = status.find(full, at + full.size())) ++told;
    expect(told == 1, "the status line does not tell the reason once: " + status);
    fs::remove(folder + "/filler");
    expect(queue.ResetFailedUpload(record) == 1 && queue.QueueGoodsUpload(seller, record) == 1, "not queued again");
    expect(step.UploadNext(*seller, seller, nullptr) && record->uploadState == 4,
           "the upload did not go through with room: " + U8(record->failed_reason));
    return wrong;
  });
  if (wrong.starts_with(forked_child::kNoNameSpace)) GTEST_SKIP() << wrong;
  EXPECT_EQ(wrong, "");
  const std::vector<std::string> methods = ItemMethods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "taobao.item.add"), 1);
}

// The seller saves an edit of a new item while its upload runs. The window does not wait; the
// edit takes the record's place and, once the upload ends, the marketplace id, the flag and the
// picture ids the upload learned: it goes up as a change of the item the upload created, and the
// next start loads one record.
TEST_F(UploadStepTest, AnEditSavedDuringTheUploadOfANewItemChangesTheItemTheUploadCreated) {
  auto made = NewGoods();
  const tstring picture = NewLocalPicture();
  AddGoodsItemImg(*made, picture, 0, 0, u"");
  tag_TbGoods* record = Store(std::move(made));
  const tstring localId = record->num_iid;
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  itemCalls().Clear();

  tag_TbGoods* stored = nullptr;
  const bool cameBack = WhileTheUploadWaitsFor("taobao.item.add", [&] {
    std::unique_ptr<tag_TbGoods> edit = CopyGoods(*record);
    edit->title = T("2012春装新款 雪纺碎花连衣裙 改过的标题");
    StampGoods(*edit);
    stored = goods.StoreGoods(record, std::move(edit), CGoodsStore::Tell::kAlways);
  });
  EXPECT_TRUE(cameBack) << "the window waited for the upload";
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(seller->goods.size(), 1u);
  EXPECT_EQ(seller->goods[0].get(), stored);
  const std::vector<marketsim::ItemCall> added = itemCalls().All();
  ASSERT_FALSE(added.empty());
  const std::string itemId = added.front().numIid;
  ASSERT_FALSE(itemId.empty());
  EXPECT_EQ(U8(stored->num_iid), itemId);
  EXPECT_TRUE(stored->s_flags & kGoodsOnMarketplace);
  EXPECT_EQ(stored->uploadState, 7) << "a change of the item, waiting for upload";
  EXPECT_EQ(U8(stored->title), "2012春装新款 雪纺碎花连衣裙 改过的标题");
  const marketsim::Item created = *ShopItem(std::stoull(itemId));
  ASSERT_EQ(created.images.size(), 1u);
  ASSERT_EQ(GoodsItemImgs(*stored).size(), 1u);
  EXPECT_EQ(GoodsItemImgs(*stored).front().id, int64_t(created.images[0].id));
  EXPECT_EQ(GoodsItemImgs(*stored).front().localId, picture);
  EXPECT_FALSE(fs::exists(U8(DataFolder()) + "/" + U8(seller->name) + "/Goods/" + U8(localId) + ".csv"));
  EXPECT_EQ(CUploadQueue::QueueLength(*seller), 1);
  EXPECT_EQ(CountsOf(*seller), (Counts{.local = 1, .onSale = 1, .inStock = 0, .waiting = 1, .failed = 0}));

  itemCalls().Clear();
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(stored->uploadState, 4) << U8(stored->failed_reason);
  const std::vector<std::string> methods = ItemMethods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "taobao.item.add"), 0);
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "taobao.item.update"), 1);
  const marketsim::Item changed = *ShopItem(std::stoull(itemId));
  EXPECT_EQ(changed.title, "2012春装新款 雪纺碎花连衣裙 改过的标题");
  EXPECT_EQ(changed.images.size(), 1u) << "the picture went up again";
  EXPECT_EQ(CountsOf(*seller), (Counts{.local = 1, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}));

  const std::vector<std::unique_ptr<tag_TbGoods>> loaded = Reloaded();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(U8(loaded[0]->num_iid), itemId);
  EXPECT_EQ(U8(loaded[0]->title), "2012春装新款 雪纺碎花连衣裙 改过的标题");
}

// A record a run of an older build left marked as on the marketplace under a local id: its upload
// is refused rather than adding the item a second time.
TEST_F(UploadStepTest, ARecordOnTheMarketplaceIsNeverAddedAgain) {
  auto made = NewGoods();
  made->s_flags = kGoodsOnMarketplace;
  made->uploadState = 6;
  tag_TbGoods* record = Store(std::move(made));
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  itemCalls().Clear();

  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(record->uploadState, 8);
  EXPECT_THAT(U8(record->failed_reason), ::testing::HasSubstr("淘宝网上没有编号为" + U8(record->num_iid)));
  const std::vector<std::string> methods = ItemMethods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "taobao.item.add"), 0);
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "taobao.item.update"), 0);
}

// The seller deletes the record's item on the shop after the upload found it there and before its
// save reads it: the save puts the record on the shop as a new item, and the record names that
// item, on disk, so that the next upload changes it rather than refusing a record whose item is gone.
TEST_F(UploadStepTest, AnItemDeletedOnTheShopDuringItsSaveIsReplacedByOneTheRecordNames) {
  tag_TbGoods* record = PublishNew();
  const uint64_t deleted = uint64_t(record->numIidNumber);
  queue.SetUploadState(seller, record, kUploadChanged);
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  itemCalls().Clear();
  int reads = 0;
  itemCalls().SetHook([&](const marketsim::ItemCall& call) {
    if (call.method != "taobao.item.get" || ++reads != 2) return;
    shop().With([&](marketsim::ShopData& data) {
      std::erase_if(data.items, [&](const marketsim::Item& item) { return item.numIid == deleted; });
    });
  });
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  itemCalls().SetHook({});
  ASSERT_GE(reads, 2) << "the item was never deleted";
  EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
  EXPECT_NE(uint64_t(record->numIidNumber), deleted);
  ASSERT_TRUE(ShopItem(uint64_t(record->numIidNumber)).has_value());
  EXPECT_EQ(ShopItem(uint64_t(record->numIidNumber))->title, U8(record->title));
  const std::vector<std::unique_ptr<tag_TbGoods>> loaded = Reloaded();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->num_iid, record->num_iid);

  queue.SetUploadState(seller, record, kUploadChanged);
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  itemCalls().Clear();
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(record->uploadState, kUploadInStep) << U8(record->failed_reason);
  const std::vector<std::string> methods = ItemMethods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "taobao.item.add"), 0);
}

// The description builder saves while the record is uploaded: the record is not changed under
// the upload; the description takes its place as an edit would and goes up next, so the record
// never looks in step with the shop without it.
TEST_F(UploadStepTest, ADescriptionSavedDuringTheUploadGoesUpAfterIt) {
  tag_TbGoods* record = PublishNew();
  const tstring id = record->num_iid;
  queue.SetUploadState(seller, record, 6);
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);

  const bool cameBack = WhileTheUploadWaitsFor("taobao.item.update", [&] {
    EXPECT_EQ(SaveDescriptionHtml(accounts, queue, goods, record->numIidNumber, u"<p>上传时保存的描述</p>", true),
              DescriptionSave::kSaved);
  });
  EXPECT_TRUE(cameBack);
  ASSERT_EQ(seller->goods.size(), 1u);
  tag_TbGoods* now = seller->goods[0].get();
  EXPECT_EQ(now->num_iid, id);
  EXPECT_EQ(now->uploadState, 7) << "the description is not on the marketplace yet";
  EXPECT_EQ(GetGoodsDesc(*now), u"<p>上传时保存的描述</p>");
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(now->uploadState, 4);
  EXPECT_EQ(ShopItem(uint64_t(now->numIidNumber))->desc, "<p>上传时保存的描述</p>");
  EXPECT_EQ(UploadStepFileBytes(U8(*GoodsDescPath(*now))), platform::Utf16ToGb936(u"<p>上传时保存的描述</p>"));
}

TEST_F(UploadStepTest, ANewRecordIsPublishedWithTheMarketplacesIdsAndTimes) {
  tag_TbGoods* record = Store(NewGoods());
  const tstring localId = record->num_iid;
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  ASSERT_EQ(record->uploadState, 2);
  view.Clear();

  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(record->uploadState, 4);
  EXPECT_NE(record->num_iid, localId);
  EXPECT_TRUE(record->s_flags & kGoodsOnMarketplace);
  const std::optional<marketsim::Item> item = ShopItem(uint64_t(record->numIidNumber));
  ASSERT_TRUE(item) << U8(record->num_iid);
  EXPECT_EQ(item->title, U8(record->title));
  EXPECT_FALSE(record->list_time.empty());
  EXPECT_EQ(U8(record->list_time), item->listTime);
  EXPECT_EQ(U8(record->delist_time), item->delistTime);
  EXPECT_TRUE(record->failed_reason.empty());
  // Now on the marketplace and on sale: the counters follow the flag the upload set.
  EXPECT_EQ(CountsOf(*seller), (Counts{.local = 1, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}));
  EXPECT_EQ(CUploadQueue::QueueLength(*seller), 0);
  // The row shows the item's id as soon as the add answered, and the record's end.
  EXPECT_EQ(view.Calls(), (std::vector<tstring>{u"status 正在上传 " + record->title, u"row " + record->num_iid,
                                                u"row " + record->num_iid,
                                                Status(u"%s %s成功", record->title, u"上传")}));
  EXPECT_FALSE(step.UploadNext(*seller, seller, nullptr));  // nothing left
}

// With the store, the step writes the record before it tells how the upload ended: the new id and
// state are on disk; a record that cannot be written stays unsaved and the status line says why.
TEST_F(UploadStepTest, TheRecordIsWrittenBeforeTheEndIsToldAndAFailedWriteIsInTheStatus) {
  CUploadStep writing{accounts, queue, link, goods};
  tag_TbGoods* record = Store(NewGoods());
  const tstring localId = record->num_iid;
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  ASSERT_TRUE(writing.UploadNext(*seller, seller, nullptr));
  ASSERT_EQ(record->uploadState, 4);
  ASSERT_NE(record->num_iid, localId);
  const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(*GoodsFilePath(*record));
  ASSERT_NE(onDisk, nullptr);
  EXPECT_EQ(onDisk->num_iid, record->num_iid);
  EXPECT_EQ(onDisk->uploadState, 4);
  EXPECT_FALSE(record->unsaved);

  // Changed again, and a folder stands where its goods file belongs.
  queue.SetUploadState(seller, record, 6);
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  fs::remove(U8(*GoodsFilePath(*record)));
  fs::create_directories(U8(*GoodsFilePath(*record)));
  view.Clear();
  ASSERT_TRUE(writing.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(record->uploadState, 4);
  EXPECT_TRUE(record->unsaved) << "the timed save tries again";
  ASSERT_FALSE(view.Calls().empty());
  EXPECT_EQ(view.Calls().back(),
            Status(u"%s %s成功", record->title, u"上传") + u"，但宝贝无法写入磁盘：" + GetSystemErrorText(EISDIR));
}

TEST_F(UploadStepTest, AChangedRecordIsUpdatedOnTheMarketplace) {
  tag_TbGoods* record = PublishNew();
  const tstring id = record->num_iid;
  record->title = T("2012春装新款 雪纺碎花连衣裙 修身款");
  queue.SetUploadState(seller, record, 6);
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  ASSERT_EQ(record->uploadState, 7);
  itemCalls().Clear();

  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(record->uploadState, 4);
  EXPECT_EQ(record->num_iid, id);
  EXPECT_EQ(ShopItem(uint64_t(record->numIidNumber))->title, U8(record->title));
  const std::vector<marketsim::ItemCall> calls = itemCalls().All();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const marketsim::ItemCall& call) {
    return call.method == "taobao.item.update";
  }));
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const marketsim::ItemCall& call) {
    return call.method == "taobao.item.add";
  }));
  EXPECT_EQ(CountsOf(*seller), (Counts{.local = 1, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}));
}

// The seller takes an item off sale on the shop's pages while a change of it goes up, and a
// listing-state sync runs meanwhile. The record shows what the shop holds after the upload's end:
// an update that went through sent the record's listing state along, which put the item on sale
// again; a refused one left the item in stock, as the sync found it.
TEST_F(UploadStepTest, AListingStateSyncedDuringAnUploadOutlivesItsEnd) {
  struct Case {
    const char* name;
    std::optional<marketsim::GatewayError> refusal;  // of the update
    const char* status;                             // the shop's and the record's after the upload
    int32_t state;                                  // the record's after the upload
    Counts counts;                                  // of the case's record alone
  };
  const Case cases[] = {
      {"the change went up", std::nullopt, "onsale", kUploadInStep,
       {.local = 1, .onSale = 1, .inStock = 0, .waiting = 0, .failed = 0}},
      {"the change was refused", marketsim::ServiceRefusal("isv.invalid-parameter", "价格不合法"), "instock",
       kUploadChangedFailed, {.local = 1, .onSale = 0, .inStock = 1, .waiting = 0, .failed = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Counts earlier = CountsOf(*seller);
    tag_TbGoods* record = PublishNew();
    ASSERT_EQ(U8(record->approve_status), "onsale");
    record->title = T("雪纺碎花连衣裙 同步时修改");
    queue.SetUploadState(seller, record, kUploadChanged);
    ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    const auto gate = std::make_shared<marketsim::AnswerGate>();
    marketsim::InjectedFault held = c.refusal ? marketsim::InjectedFault::Error(*c.refusal)
                                              : marketsim::InjectedFault::Delay(0);
    held.gate = gate;
    faults().Add("taobao.item.update", held);

    std::thread manager([&] { step.UploadNext(*seller, seller, nullptr); });
    ASSERT_TRUE(test_wait::WaitUntil([&] { return gate->Arrived() == 1; }));
    shop().With([id = uint64_t(record->numIidNumber)](marketsim::ShopData& data) {
      for (marketsim::Item& item : data.items)
        if (item.numIid == id) item.approveStatus = "instock";
    });
    CGoodsSyncState sync(DownloadStore{link, accounts, goods, pictures});
    CHeadlessWait wait;
    const int synced = wait.Run(sync);
    const std::string statusDuringUpload = U8(record->approve_status);
    gate->Open();
    manager.join();

    ASSERT_EQ(synced, 1);
    EXPECT_EQ(statusDuringUpload, "instock");
    EXPECT_EQ(ShopItem(uint64_t(record->numIidNumber))->approveStatus, c.status);
    EXPECT_EQ(U8(record->approve_status), c.status);
    EXPECT_EQ(record->uploadState, c.state);
    const Counts now = CountsOf(*seller);
    EXPECT_EQ((Counts{now.local - earlier.local, now.onSale - earlier.onSale, now.inStock - earlier.inStock,
                      now.waiting - earlier.waiting, now.failed - earlier.failed}),
              c.counts);
  }
}

struct RefusalCase {
  const char* name;
  bool changed;        // a record on the marketplace, changed locally
  const char* method;  // the gateway method that refuses
  int failedState;
  Counts counts;
  const char* subCode = "isv.invalid-parameter";  // the refusal's
  const char* subMsg = "价格不合法";
};

TEST_F(UploadStepTest, ARefusedUploadEndsFailedWithItsReason) {
  const RefusalCase cases[] = {
      {"new", false, "taobao.item.add", 3, {.local = 1, .onSale = 0, .inStock = 0, .waiting = 0, .failed = 1}},
      // The first case's record went through once reset, so it counts as on sale too.
      {"changed", true, "taobao.item.update", 8, {.local = 2, .onSale = 2, .inStock = 0, .waiting = 0, .failed = 1}},
      // A read of the item refused for a fault of the platform is no word that the shop has none:
      // the reason is the refusal.
      {"changed, its item not read", true, "taobao.item.get", 8,
       {.local = 3, .onSale = 3, .inStock = 0, .waiting = 0, .failed = 1}, "isp.remote-service-timeout", "服务繁忙"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    tag_TbGoods* record = c.changed ? PublishNew() : Store(NewGoods());
    if (c.changed) queue.SetUploadState(seller, record, 6);
    ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    faults().Add(c.method, marketsim::InjectedFault::Error(marketsim::ServiceRefusal(c.subCode, c.subMsg)));
    view.Clear();

    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    EXPECT_EQ(record->uploadState, c.failedState);
    EXPECT_THAT(U8(record->failed_reason), ::testing::StartsWith("更新商品失败，"));
    EXPECT_THAT(U8(record->failed_reason), ::testing::HasSubstr(c.subMsg));
    EXPECT_EQ(CountsOf(*seller), c.counts);
    EXPECT_EQ(CUploadQueue::QueueLength(*seller), 0);  // nothing is retried by itself
    EXPECT_EQ(view.Calls().back(), Status(u"%s%s失败，%s", record->title, u"上传", record->failed_reason));

    // Reset and queued again, it goes through.
    ASSERT_EQ(queue.ResetFailedUpload(record), 1);
    ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    EXPECT_EQ(record->uploadState, 4);
    EXPECT_TRUE(record->failed_reason.empty());
  }
}

struct CancelWhileBusyCase {
  const char* name;
  bool refused;
  int state;
};

// The user cancels while the upload runs: the entry is left to the step, which applies the cancel
// when the upload fails and the marketplace's answer when it succeeded.
TEST_F(UploadStepTest, ACancelDuringTheUploadIsAppliedByTheStep) {
  const CancelWhileBusyCase cases[] = {{"refused", true, 1}, {"published", false, 4}};
  for (const CancelWhileBusyCase& c : cases) {
    SCOPED_TRACE(c.name);
    tag_TbGoods* record = Store(NewGoods());
    ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    int cancelResult = -1;
    itemCalls().SetHook([&](const marketsim::ItemCall& call) {
      if (call.method == "taobao.item.add") cancelResult = queue.CancelGoodsUpload(record, seller);
    });
    if (c.refused) faults().Add("taobao.item.add", marketsim::InjectedFault::Error(marketsim::InvalidArgument("price")));

    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    itemCalls().SetHook({});
    EXPECT_EQ(cancelResult, 1);
    EXPECT_EQ(record->uploadState, c.state);
    EXPECT_EQ(seller->waitingCount.load(), 0);
    EXPECT_EQ(seller->failedCount.load(), 0);
    EXPECT_EQ(CUploadQueue::QueueLength(*seller), 0);
    EXPECT_FALSE(step.UploadNext(*seller, seller, nullptr));
  }
}

TEST_F(UploadStepTest, AListingOnlyEntryPutsAnInStockItemOnSale) {
  const marketsim::Item item = InStockItem();
  ASSERT_NE(item.numIid, 0u);
  auto goods = NewGoods();
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, T(std::to_string(item.numIid)), *goods));
  goods->s_flags = kGoodsOnMarketplace;
  goods->approve_status = u"instock";
  goods->uploadState = 5;
  goods->num = 7;
  tag_TbGoods* record = Store(std::move(goods));
  ASSERT_EQ(queue.QueueGoodsListing(seller, record), 1);
  view.Clear();
  itemCalls().Clear();
  const int onSale = seller->onSaleCount.load();
  const int inStock = seller->inStockCount.load();

  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(record->uploadState, 4);
  // On sale as the shop holds it, and counted so.
  EXPECT_EQ(record->approve_status, u"onsale");
  EXPECT_EQ(seller->onSaleCount.load(), onSale + 1);
  EXPECT_EQ(seller->inStockCount.load(), inStock - 1);
  const marketsim::Item listed = *ShopItem(item.numIid);
  EXPECT_EQ(listed.approveStatus, "onsale");
  const std::vector<marketsim::ItemCall> calls = itemCalls().Of(std::to_string(item.numIid));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().method, "taobao.item.update.listing");
  EXPECT_EQ(calls.front().Param("num"), "7");  // the record's quantity
  EXPECT_EQ(U8(record->list_time), listed.listTime);
  EXPECT_EQ(U8(record->delist_time), listed.delistTime);
  EXPECT_EQ(view.Calls(), (std::vector<tstring>{u"status 正在上架 " + record->title, u"row " + record->num_iid,
                                                Status(u"%s %s成功", record->title, u"上架")}));

  // An item the marketplace does not have stays in stock; the entry is gone all the same.
  auto missing = NewGoods();
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, u"987654321", *missing));
  missing->s_flags = kGoodsOnMarketplace;
  missing->uploadState = 5;
  missing->failed_reason = T("上次的原因");
  tag_TbGoods* unknown = Store(std::move(missing));
  ASSERT_EQ(queue.QueueGoodsListing(seller, unknown), 1);
  view.Clear();
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  EXPECT_EQ(unknown->uploadState, 5);
  EXPECT_EQ(CUploadQueue::QueueLength(*seller), 0);
  EXPECT_EQ(view.Calls().back(), Status(u"%s%s失败，%s", unknown->title, u"上架", T("上次的原因")));
}

// A listing whose answer is lost may have been carried out: the record ends as the shop holds the
// item (read back), on sale or in stock. A refusal of the item service is an answer: nothing is read.
TEST_F(UploadStepTest, AListingWhoseAnswerIsLostEndsAsTheShopHoldsTheItem) {
  struct Case {
    const char* name;
    marketsim::InjectedFault fault;
    bool onSale;
    bool readBack;
  };
  const marketsim::GatewayError timeout = marketsim::ServiceRefusal("isp.remote-service-timeout", "服务超时");
  const Case cases[] = {
      {"carried out, a time-out answered", marketsim::InjectedFault::AfterCarryingOut(timeout), true, true},
      {"carried out, no answer", [] {
         marketsim::InjectedFault fault = marketsim::InjectedFault::Raw("");
         fault.carriedOut = true;
         return fault;
       }(), true, true},
      {"not carried out, a time-out answered", marketsim::InjectedFault::Error(timeout), false, true},
      {"refused by the item service", marketsim::InjectedFault::Error(marketsim::ServiceRefusal(
                                          "isv.item-is-delete", "宝贝已删除")),
       false, false},
  };
  std::vector<uint64_t> used;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An item of its own for each case, taken off sale on the shop.
    const uint64_t numIid = shop().With([&used](marketsim::ShopData& data) {
      for (marketsim::Item& item : data.items) {
        if (std::find(used.begin(), used.end(), item.numIid) != used.end()) continue;
        item.approveStatus = "instock";
        return item.numIid;
      }
      return uint64_t{0};
    });
    ASSERT_NE(numIid, 0u);
    used.push_back(numIid);
    const marketsim::Item item = *ShopItem(numIid);
    auto goods = NewGoods();
    ASSERT_TRUE(SetGoodsField(kFieldNumIid, T(std::to_string(item.numIid)), *goods));
    goods->s_flags = kGoodsOnMarketplace;
    goods->approve_status = u"instock";
    goods->uploadState = kUploadInStock;
    tag_TbGoods* record = Store(std::move(goods));
    ASSERT_EQ(queue.QueueGoodsListing(seller, record), 1);
    const int onSale = seller->onSaleCount.load();
    const int inStock = seller->inStockCount.load();
    itemCalls().Clear();
    faults().Add("taobao.item.update.listing", c.fault);

    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    EXPECT_EQ(ShopItem(item.numIid)->approveStatus, c.onSale ? "onsale" : "instock");
    EXPECT_EQ(record->uploadState, c.onSale ? kUploadInStep : kUploadInStock);
    EXPECT_EQ(U8(record->approve_status), c.onSale ? "onsale" : "instock");
    EXPECT_EQ(seller->onSaleCount.load(), onSale + (c.onSale ? 1 : 0));
    EXPECT_EQ(seller->inStockCount.load(), inStock - (c.onSale ? 1 : 0));
    const std::vector<marketsim::ItemCall> calls = itemCalls().Of(std::to_string(item.numIid));
    ASSERT_GE(calls.size(), 1u);
    EXPECT_EQ(calls.front().method, "taobao.item.update.listing");
    EXPECT_EQ(calls.size() > 1 && calls[1].method == "taobao.item.get", c.readBack);
  }
}

// Unknown shop directories and an unknown postage template are dropped before the item is sent.
TEST_F(UploadStepTest, ShopDirectoriesAndPostageAreCleanedBeforeTheUpload) {
  WriteAccountFile("tb_shopdir.csv", u"\"id\",\"pid\",\"name\",\"sort\"\r\n\"11\",\"0\",\"连衣裙\",\"1\"\r\n"
                                     u"\"12\",\"0\",\"外套\",\"2\"\r\n\"13\",\"12\",\"风衣\",\"1\"\r\n");
  WriteAccountFile("postage.csv", u"\"id\",\"name\",\"memo\"\r\n\"1001\",\"包邮\",\"\"\r\n");

  auto unknown = NewGoods();
  unknown->seller_cids = u"11,999,13";
  unknown->postage_id = 777;
  tag_TbGoods* cleaned = Store(std::move(unknown));
  auto known = NewGoods();
  known->seller_cids = u"12,11";
  known->postage_id = 1001;
  tag_TbGoods* kept = Store(std::move(known));

  for (tag_TbGoods* record : {cleaned, kept}) {
    ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
    ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
    ASSERT_EQ(record->uploadState, 4) << U8(record->failed_reason);
  }
  EXPECT_EQ(cleaned->seller_cids, u"11,13,");
  EXPECT_EQ(cleaned->postage_id, 0);
  EXPECT_EQ(ShopItem(uint64_t(cleaned->numIidNumber))->sellerCids, "11,13,");
  EXPECT_EQ(ShopItem(uint64_t(cleaned->numIidNumber))->postageId, 0u);
  EXPECT_EQ(kept->seller_cids, u"12,11");
  EXPECT_EQ(kept->postage_id, 1001);
  EXPECT_EQ(ShopItem(uint64_t(kept->numIidNumber))->postageId, 1001u);
}

// The shop-directory table is downloaded on command: an account that never downloaded it still
// sends the record's shop directories.
TEST_F(UploadStepTest, ShopDirectoriesAreSentWhenTheAccountHasNoTable) {
  auto goods = NewGoods();
  goods->seller_cids = u"11,12";
  tag_TbGoods* record = Store(std::move(goods));
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  ASSERT_TRUE(step.UploadNext(*seller, seller, nullptr));
  ASSERT_EQ(record->uploadState, 4) << U8(record->failed_reason);
  EXPECT_EQ(record->seller_cids, u"11,12");
  EXPECT_EQ(ShopItem(uint64_t(record->numIidNumber))->sellerCids, "11,12");
}

enum class DirTable { kTree, kNone, kEmpty };

struct SellerCidsCase {
  const char* name;
  const char16_t* cids;
  DirTable table;
  const char16_t* expected;
  bool stamped;
};

TEST_F(UploadStepTest, DropUnknownSellerCidsKeepsTheAccountsDirectories) {
  WriteAccountFile("tb_shopdir.csv", u"\"id\",\"pid\",\"name\",\"sort\"\r\n\"11\",\"0\",\"连衣裙\",\"1\"\r\n"
                                     u"\"12\",\"0\",\"外套\",\"2\"\r\n\"13\",\"12\",\"风衣\",\"1\"\r\n");
  tag_TbUser* treeless = accounts.FindOrAddUser(u"别的卖家");
  ASSERT_NE(treeless, nullptr);
  tag_TbUser* emptyTable = accounts.FindOrAddUser(u"空目录的卖家");
  ASSERT_NE(emptyTable, nullptr);
  CreateUserFolders(emptyTable->name);
  {
    const fs::path path = fs::path(U8(DataFolder())) / U8(emptyTable->name) / "tb_shopdir.csv";
    std::ofstream(path, std::ios::binary) << "\"id\",\"pid\",\"name\",\"sort\"\r\n";
  }
  const SellerCidsCase cases[] = {
      {"all known", u"11,13", DirTable::kTree, u"11,13", false},
      {"one unknown", u"13,999,11", DirTable::kTree, u"13,11,", true},
      {"not a number", u"abc,12", DirTable::kTree, u"12,", true},
      {"the root is no directory", u"0,11", DirTable::kTree, u"11,", true},
      {"empty pieces skipped", u"11,,12,", DirTable::kTree, u"11,,12,", false},
      {"none known", u"5,6", DirTable::kTree, u"", true},
      {"no table: every id stays", u"11,12", DirTable::kNone, u"11,12", false},
      {"a table without directories: every id stays", u"11,12", DirTable::kEmpty, u"11,12", false},
      {"empty", u"", DirTable::kTree, u"", false},
  };
  for (const SellerCidsCase& c : cases) {
    SCOPED_TRACE(c.name);
    tag_TbGoods record;
    record.seller_cids = c.cids;
    DropUnknownSellerCids(record, c.table == DirTable::kTree   ? seller
                                  : c.table == DirTable::kNone ? treeless
                                                               : emptyTable);
    EXPECT_EQ(record.seller_cids, c.expected);
    EXPECT_EQ(record.changeStamp != 0, c.stamped);
  }
  tag_TbGoods record;
  record.seller_cids = u"999";
  DropUnknownSellerCids(record, nullptr);
  EXPECT_EQ(record.seller_cids, u"999");
}

// Only the logged-in account's queue is worked.
TEST_F(UploadStepTest, AnotherAccountsQueueIsNotWorked) {
  tag_TbGoods* record = Store(NewGoods());
  ASSERT_EQ(queue.QueueGoodsUpload(seller, record), 1);
  tag_TbUser* other = accounts.FindOrAddUser(u"别的卖家");
  itemCalls().Clear();
  EXPECT_FALSE(step.UploadNext(*seller, nullptr, nullptr));
  EXPECT_FALSE(step.UploadNext(*seller, other, nullptr));
  EXPECT_TRUE(itemCalls().All().empty());
  EXPECT_EQ(record->uploadState, 2);
  EXPECT_EQ(CUploadQueue::QueueLength(*seller), 1);
}

struct DescriptionCase {
  int from;
  int to;
};

TEST_F(UploadStepTest, ASavedDescriptionMarksTheRecordChanged) {
  const DescriptionCase cases[] = {{3, 1}, {8, 6}, {4, 6}, {5, 6}, {1, 1}, {2, 2}, {6, 6}, {7, 7}};
  int n = 0;
  for (const DescriptionCase& c : cases) {
    SCOPED_TRACE(c.from);
    auto goods = NewGoods();
    SetGoodsField(kFieldNumIid, platform::Format(u"%d", 880000 + n++), *goods);
    goods->uploadState = c.from;
    goods->s_flags = c.from >= 4 ? kGoodsOnMarketplace : 0;
    tag_TbGoods* record = Store(std::move(goods));
    const Counts before = CountsOf(*seller);
    const std::string descFile = U8(*GoodsDescPath(*record));

    // Without save only the record's description changes.
    SaveDescriptionHtml(accounts, queue, this->goods, record->numIidNumber, u"<p>新的描述</p>", false);
    EXPECT_EQ(record->desc, u"<p>新的描述</p>");
    EXPECT_EQ(record->flags & (kGoodsDescLoaded | kGoodsDescChanged), kGoodsDescLoaded | kGoodsDescChanged);
    EXPECT_EQ(record->uploadState, c.from);
    EXPECT_NE(UploadStepFileBytes(descFile), platform::Utf16ToGb936(u"<p>新的描述</p>"));

    view.Clear();
    EXPECT_EQ(SaveDescriptionHtml(accounts, queue, this->goods, record->numIidNumber, u"<p>再改一次</p>", true),
              DescriptionSave::kSaved);
    EXPECT_EQ(record->uploadState, c.to);
    EXPECT_FALSE(record->flags & kGoodsDescChanged);
    EXPECT_EQ(UploadStepFileBytes(descFile), platform::Utf16ToGb936(u"<p>再改一次</p>"));
    EXPECT_EQ(view.Calls(), std::vector<tstring>{u"row " + record->num_iid});
    // The counters moved with the state: failed records left the failed count.
    const int failedChange = (c.from == 3 || c.from == 8) ? -1 : 0;
    EXPECT_EQ(CountsOf(*seller).failed, before.failed + failedChange);
    EXPECT_EQ(CountsOf(*seller).local, before.local);
  }
  // An id the current account does not have changes nothing.
  view.Clear();
  EXPECT_EQ(SaveDescriptionHtml(accounts, queue, goods, 123, u"<p>x</p>", true), DescriptionSave::kNoRecord);
  EXPECT_TRUE(view.Calls().empty());
}

// A description the disk refuses (a folder stands where its file belongs) is told with the
// system's reason, and the record stays unsaved so that a later save writes it.
TEST_F(UploadStepTest, ADescriptionThatCannotBeWrittenIsToldAndWrittenLater) {
  RecordingPrompt prompt;
  goods.SetPrompt(&prompt);
  tag_TbGoods* record = PublishNew();
  const fs::path descFile = U8(*GoodsDescPath(*record));
  fs::remove(descFile);
  fs::create_directories(descFile);

  EXPECT_EQ(SaveDescriptionHtml(accounts, queue, goods, record->numIidNumber, u"<p>写不下的描述</p>", true),
            DescriptionSave::kNotWritten);
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_THAT(U8(prompt.Boxes()[0].text), ::testing::HasSubstr(U8(GetSystemErrorText(EISDIR))));
  EXPECT_TRUE(record->unsaved);
  EXPECT_TRUE(record->flags & kGoodsDescChanged);
  EXPECT_EQ(record->uploadState, 6);

  fs::remove(descFile);
  EXPECT_EQ(goods.SaveUnsavedGoods(), 0);
  EXPECT_EQ(UploadStepFileBytes(descFile.string()), platform::Utf16ToGb936(u"<p>写不下的描述</p>"));
  EXPECT_FALSE(record->unsaved);
  goods.SetPrompt(nullptr);
}

}  // namespace
}  // namespace linktest
