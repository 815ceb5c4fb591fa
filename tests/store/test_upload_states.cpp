// Upload states and the upload queue: every transition with its counters, the queue's entries
// (one per record, busy entries left to the manager thread), cancelling all with its boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <future>
#include <thread>

#include "platform/format.h"
#include "test_goods_store_support.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"

namespace accounts_test {
namespace {

constexpr int64_t kNow = kStoreNow;

// Answers boxes from a script (No once the script is used up) and keeps what each box said.
class ScriptedPrompt : public IPrompt {
 public:
  struct Box {
    tstring text;
    tstring caption;
    unsigned type;
  };
  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override {
    boxes.push_back({tstring(text), tstring(caption), type});
    if (answers.empty()) return kIdNo;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<int> answers;
  std::vector<Box> boxes;
};

class UploadStatesTest : public GoodsStoreFixture {
 protected:

  // A record of the shop in the given state, counted as the store counts it, not stamped.
  tag_TbGoods* Add(tstring_view id, int state, bool onMarketplace = false, tstring_view status = u"") {
    tag_TbGoods* record = store_.AddUserGoods(shop_, MakeGoods(id, state, onMarketplace, status), false);
    if (IsCountedState(state)) CountGoods(*record, *shop_, +1);
    view_.Clear();
    return record;
  }
  std::vector<tag_UploadGoods*> Entries(tag_TbUser& account) {
    std::lock_guard<std::mutex> lock(account.queueLock);
    std::vector<tag_UploadGoods*> entries;
    for (const auto& entry : account.uploadQueue) entries.push_back(entry.get());
    return entries;
  }
  // The counters one record in `state` gives, off the marketplace.
  static Counts CountsFor(int state) {
    return {.local = IsCountedState(state) ? 1 : 0,
            .onSale = 0,
            .inStock = 0,
            .waiting = state == 2 || state == 7 ? 1 : 0,
            .failed = state == 3 || state == 8 ? 1 : 0};
  }

  ScriptedPrompt prompt_;
  CUploadQueue queue_{accounts_, &prompt_};
};

// The operations of the state table, each from every state it may meet.
enum class Op { kQueue, kListing, kReset };

struct TransitionCase {
  const char* name;
  Op op;
  int from;
  int result;
  int to;
  int entries;       // entries in the queue afterwards
  bool listingOnly;  // the entry's kind, when there is one
};

// Whichever path learns that a new record's item was made, the record ends the same: on the
// marketplace, no add waiting for its answer, its state that of a change of the item.
TEST(UploadStateRulesTest, ARecordThatTookItsMarketplaceItemIsAChangeOfIt) {
  const struct {
    int32_t before, after;
  } cases[] = {{kUploadNew, kUploadChanged},          {kUploadNewQueued, kUploadChangedQueued},
               {kUploadNewFailed, kUploadChangedFailed}, {kUploadChanged, kUploadChanged},
               {kUploadInStep, kUploadInStep},          {kUploadNone, kUploadNone}};
  for (const auto& c : cases) {
    tag_TbGoods record;
    record.uploadState = c.before;
    record.s_flags = kGoodsAddSent;
    TakeMarketplaceItem(record);
    EXPECT_EQ(record.uploadState, c.after) << c.before;
    EXPECT_EQ(record.s_flags, kGoodsOnMarketplace) << c.before;
  }
}

TEST_F(UploadStatesTest, QueueListingAndResetFollowTheStateTable) {
  const TransitionCase cases[] = {
      {"new queued", Op::kQueue, 1, 1, 2, 1, false},
      {"changed queued", Op::kQueue, 6, 1, 7, 1, false},
      {"waiting new queued again", Op::kQueue, 2, 1, 2, 1, false},
      {"waiting changed queued again", Op::kQueue, 7, 1, 7, 1, false},
      {"none not queued", Op::kQueue, 0, 0, 0, 0, false},
      {"failed new not queued", Op::kQueue, 3, 0, 3, 0, false},
      {"in step not queued", Op::kQueue, 4, 0, 4, 0, false},
      {"in stock not queued", Op::kQueue, 5, 0, 5, 0, false},
      {"failed changed not queued", Op::kQueue, 8, 0, 8, 0, false},
      {"in stock listed", Op::kListing, 5, 1, 5, 1, true},
      {"new not listed", Op::kListing, 1, 0, 1, 0, false},
      {"in step not listed", Op::kListing, 4, 0, 4, 0, false},
      {"changed not listed", Op::kListing, 6, 0, 6, 0, false},
      {"failed new reset", Op::kReset, 3, 1, 1, 0, false},
      {"failed changed reset", Op::kReset, 8, 1, 6, 0, false},
      {"in step reset keeps", Op::kReset, 4, 1, 4, 0, false},
  };
  int n = 0;
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    tag_TbGoods* record = Add(u"70" + platform::Utf8ToUtf16(std::to_string(n++)), c.from);
    record->failed_reason = u"上次失败";
    const Counts before = CountsOf(*shop_);
    SetProgramClock(kNow + n);

    int result = -1;
    switch (c.op) {
      case Op::kQueue: result = queue_.QueueGoodsUpload(shop_, record); break;
      case Op::kListing: result = queue_.QueueGoodsListing(shop_, record); break;
      case Op::kReset: result = queue_.ResetFailedUpload(record); break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(record->uploadState, c.to);
    // The counters moved exactly by the record's change of state.
    const Counts delta = CountsFor(c.to), was = CountsFor(c.from);
    EXPECT_EQ(CountsOf(*shop_), (Counts{before.local + delta.local - was.local, 0, 0,
                                        before.waiting + delta.waiting - was.waiting,
                                        before.failed + delta.failed - was.failed}));
    // A refused operation leaves the record untouched; the others stamp it.
    EXPECT_EQ(record->changeStamp, c.result && !(c.op == Op::kReset && c.from == c.to) ? kNow + n : 0);
    if (c.op == Op::kReset) {
      EXPECT_TRUE(record->failed_reason.empty());
    }
    if (c.from != c.to) {
      ASSERT_FALSE(view_.counts.empty());
      EXPECT_EQ(view_.counts.back(), GoodsCountTextsOf(shop_));
    }

    const std::vector<tag_UploadGoods*> entries = Entries(*shop_);
    ASSERT_EQ(int(entries.size()), c.entries);
    if (c.entries) {
      EXPECT_EQ(entries.front()->goods, record);
      EXPECT_EQ(entries.front()->listingOnly, c.listingOnly ? 1 : 0);
      EXPECT_EQ(entries.front()->busy, 0);
      EXPECT_EQ(entries.front()->dueTime, 0);
    }
    std::lock_guard<std::mutex> lock(shop_->queueLock);
    shop_->uploadQueue.clear();
  }
  EXPECT_EQ(queue_.QueueGoodsUpload(nullptr, Add(u"7990", 1)), 0);
  EXPECT_EQ(queue_.QueueGoodsUpload(shop_, nullptr), 0);
  EXPECT_EQ(queue_.QueueGoodsListing(shop_, nullptr), 0);
  EXPECT_EQ(queue_.ResetFailedUpload(nullptr), 0);
}

struct CancelCase {
  const char* name;
  int from;
  bool listing;
  int to;
};

TEST_F(UploadStatesTest, CancellingAnEntryRestoresTheStateBeforeQueueing) {
  const CancelCase cases[] = {
      {"new", 1, false, 1},
      {"changed", 6, false, 6},
      {"listing", 5, true, 5},
  };
  int n = 0;
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    tag_TbGoods* record = Add(u"71" + platform::Utf8ToUtf16(std::to_string(n++)), c.from);
    const Counts before = CountsOf(*shop_);
    ASSERT_EQ(c.listing ? queue_.QueueGoodsListing(shop_, record) : queue_.QueueGoodsUpload(shop_, record), 1);
    SetProgramClock(kNow + 100 + n);
    EXPECT_EQ(queue_.CancelGoodsUpload(record, shop_), 1);
    EXPECT_EQ(record->uploadState, c.to);
    EXPECT_EQ(CountsOf(*shop_), before);
    EXPECT_EQ(record->changeStamp, kNow + 100 + n);
    EXPECT_TRUE(Entries(*shop_).empty());
    // Nothing is left to cancel.
    EXPECT_EQ(queue_.CancelGoodsUpload(record, shop_), 0);
  }

  // A record whose entry outlived its waiting state keeps that state and is only stamped.
  tag_TbGoods* failed = Add(u"7190", 2);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, failed), 1);
  queue_.SetUploadState(shop_, failed, 3);
  SetProgramClock(kNow + 200);
  EXPECT_EQ(queue_.CancelGoodsUpload(failed, shop_), 1);
  EXPECT_EQ(failed->uploadState, 3);
  EXPECT_EQ(failed->changeStamp, kNow + 200);
  EXPECT_EQ(queue_.CancelGoodsUpload(nullptr, shop_), 0);
  EXPECT_EQ(queue_.CancelGoodsUpload(failed, nullptr), 0);
}

// A record has one entry: queueing it again neither adds a second nor loses its place, and an
// upload request turns a waiting listing-only entry into an upload.
TEST_F(UploadStatesTest, ARecordHasOneEntry) {
  tag_TbGoods* first = Add(u"7201", 1);
  tag_TbGoods* second = Add(u"7202", 6);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, first), 1);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, second), 1);
  EXPECT_EQ(queue_.QueueGoodsUpload(shop_, first), 1);
  const std::vector<tag_UploadGoods*> entries = Entries(*shop_);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->goods, second);  // new entries go to the head
  EXPECT_EQ(entries[1]->goods, first);
  EXPECT_EQ(CountsOf(*shop_).waiting, 2);
  EXPECT_EQ(CUploadQueue::QueueLength(*shop_), 2);

  tag_TbGoods* stock = Add(u"7203", 5, true, u"instock");
  ASSERT_EQ(queue_.QueueGoodsListing(shop_, stock), 1);
  EXPECT_EQ(queue_.QueueGoodsListing(shop_, stock), 1);
  queue_.SetUploadState(shop_, stock, 6);  // the description was changed meanwhile
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, stock), 1);
  ASSERT_EQ(Entries(*shop_).size(), 3u);
  EXPECT_EQ(Entries(*shop_).front()->goods, stock);
  EXPECT_EQ(Entries(*shop_).front()->listingOnly, 0);
  EXPECT_EQ(stock->uploadState, 7);
  EXPECT_EQ(CountsOf(*shop_), (Counts{.local = 3, .onSale = 0, .inStock = 1, .waiting = 3, .failed = 0}));
}

// Loading the store queues waiting records again without changing or stamping them.
TEST_F(UploadStatesTest, LoadingRequeuesWaitingRecordsOnce) {
  tag_TbGoods* waiting = Add(u"7301", 7);
  tag_TbGoods* fresh = Add(u"7302", 1);
  CUploadQueue::RequeueLoadedUpload(*shop_, waiting);
  CUploadQueue::RequeueLoadedUpload(*shop_, waiting);
  CUploadQueue::RequeueLoadedUpload(*shop_, fresh);
  const std::vector<tag_UploadGoods*> entries = Entries(*shop_);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]->goods, waiting);
  EXPECT_EQ(waiting->uploadState, 7);
  EXPECT_EQ(waiting->changeStamp, 0);
  EXPECT_TRUE(view_.counts.empty());
}

// The editor and downloads set any state: the counters always match the record's state.
TEST_F(UploadStatesTest, SetUploadStateKeepsEveryCounterInStep) {
  tag_TbGoods* record = Add(u"7401", 0, true, u"onsale");
  for (int state : {1, 2, 3, 4, 5, 6, 7, 8, 0, 8, 2}) {
    SCOPED_TRACE(state);
    SetProgramClock(kNow + state);
    queue_.SetUploadState(shop_, record, state);
    Counts expected = CountsFor(state);
    expected.onSale = expected.local;  // the record is on sale on the marketplace
    EXPECT_EQ(record->uploadState, state);
    EXPECT_EQ(CountsOf(*shop_), expected);
    EXPECT_EQ(record->changeStamp, kNow + state);
    EXPECT_EQ(view_.counts.back(), GoodsCountTextsOf(shop_));
  }
  for (int invalid : {-1, 9}) {
    queue_.SetUploadState(shop_, record, invalid);
    EXPECT_EQ(record->uploadState, 2);
  }
  // Without an account the record's owner is counted.
  queue_.SetUploadState(nullptr, record, 3);
  EXPECT_EQ(CountsOf(*shop_).failed, 1);
  EXPECT_EQ(CountsOf(*shop_).waiting, 0);
}

// The panes show the current account: another account's changes are counted but not shown.
TEST_F(UploadStatesTest, OnlyTheCurrentAccountsCountersAreShown) {
  tag_TbUser* other = accounts_.FindOrAddUser(u"shopb");
  ASSERT_NE(other, nullptr);
  auto record = MakeGoods(u"7501", 3);
  record->owner = u"shopb";
  tag_TbGoods* added = store_.AddUserGoods(other, std::move(record), false);
  CountGoods(*added, *other, +1);
  view_.Clear();

  EXPECT_EQ(queue_.ResetFailedUpload(added), 1);
  EXPECT_EQ(added->uploadState, 1);
  EXPECT_EQ(CountsOf(*other), (Counts{.local = 1, .onSale = 0, .inStock = 0, .waiting = 0, .failed = 0}));
  EXPECT_EQ(CountsOf(*shop_), (Counts{}));
  EXPECT_TRUE(view_.counts.empty());
}

TEST_F(UploadStatesTest, CancelAllWithAnEmptyQueueOnlyTells) {
  prompt_.answers = {kIdOk};
  EXPECT_EQ(queue_.CancelAllUploads(shop_), 0);
  ASSERT_EQ(prompt_.boxes.size(), 1u);
  EXPECT_EQ(prompt_.boxes[0].text, u"上传队列中没有待上传的宝贝！");
  EXPECT_EQ(prompt_.boxes[0].type, kMbOk | kMbIconInformation);
  EXPECT_TRUE(view_.Calls().empty());
}

TEST_F(UploadStatesTest, CancelAllAsksAndKeepsTheBusyEntry) {
  tag_TbGoods* fresh = Add(u"7601", 1);
  tag_TbGoods* changed = Add(u"7602", 6);
  tag_TbGoods* stock = Add(u"7603", 5, true, u"instock");
  tag_TbGoods* uploading = Add(u"7604", 1);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, uploading), 1);
  tag_UploadGoods* busy = CUploadQueue::StartNextUpload(*shop_, kNow);
  ASSERT_NE(busy, nullptr);
  ASSERT_EQ(busy->goods, uploading);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, fresh), 1);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, changed), 1);
  ASSERT_EQ(queue_.QueueGoodsListing(shop_, stock), 1);

  // No: nothing changes.
  prompt_.answers = {kIdNo};
  EXPECT_EQ(queue_.CancelAllUploads(shop_), 0);
  ASSERT_EQ(prompt_.boxes.size(), 1u);
  EXPECT_EQ(prompt_.boxes[0].text, u"确实要取消所有上传任务吗？");
  EXPECT_EQ(prompt_.boxes[0].type & 0xf, kMbYesNo);
  EXPECT_EQ(Entries(*shop_).size(), 4u);
  EXPECT_EQ(fresh->uploadState, 2);

  // Without a prompt nobody answers Yes.
  CUploadQueue silent(accounts_, nullptr);
  EXPECT_EQ(silent.CancelAllUploads(shop_), 0);
  EXPECT_EQ(Entries(*shop_).size(), 4u);

  view_.Clear();
  SetProgramClock(kNow + 50);
  prompt_.answers = {kIdYes};
  EXPECT_EQ(queue_.CancelAllUploads(shop_), 3);
  EXPECT_EQ(fresh->uploadState, 1);
  EXPECT_EQ(changed->uploadState, 6);
  EXPECT_EQ(stock->uploadState, 5);
  for (tag_TbGoods* record : {fresh, changed, stock}) EXPECT_EQ(record->changeStamp, kNow + 50);
  EXPECT_EQ(uploading->uploadState, 2);
  EXPECT_EQ(Entries(*shop_), std::vector<tag_UploadGoods*>{busy});
  EXPECT_EQ(busy->cancelled, 0);
  EXPECT_EQ(CountsOf(*shop_), (Counts{.local = 4, .onSale = 0, .inStock = 1, .waiting = 1, .failed = 0}));
  // Every cancelled record's row shows its new state, whatever list shows it.
  EXPECT_EQ(view_.Calls(), (std::vector<tstring>{u"update 7603", u"update 7602", u"update 7601", u"refill waiting",
                                                 u"status 所有上传任务已经取消"}));
  EXPECT_EQ(view_.counts.back(), GoodsCountTextsOf(shop_));
  CUploadQueue::EndUpload(*shop_, busy);
}

// The cancel of every upload as a window runs it for a long queue: asked first, then the entries
// cancelled on a job's thread a slice at a time, the queue let go between slices (others take it
// too), the job's bar going over them in steps to the last.
TEST_F(UploadStatesTest, CancelAllOnAJobShowsHowFarItGot) {
  constexpr int kQueued = 600;
  std::vector<tag_TbGoods*> records;
  for (int i = 0; i < kQueued; ++i) {
    records.push_back(Add(platform::Format(u"%d", 8000 + i), 1));
    ASSERT_EQ(queue_.QueueGoodsUpload(shop_, records.back()), 1);
  }
  prompt_.answers = {kIdYes};
  ASSERT_TRUE(queue_.ConfirmCancelAll(shop_));
  ASSERT_EQ(prompt_.boxes.size(), 1u);
  EXPECT_EQ(prompt_.boxes[0].text, u"确实要取消所有上传任务吗？");
  EXPECT_EQ(Entries(*shop_).size(), size_t(kQueued)) << "the question changes nothing";

  class Bar final : public IWait {
   public:
    int MessageBox(tstring_view, tstring_view, unsigned) override { return 0; }
    void SetText(tstring_view) override {}
    void SetRange(int low, int high, bool) override { range = {low, high}; }
    void SetPos(int position) override {
      positions.push_back(position);
      // Another thread (the timed save, the window) can take the queue's lock meanwhile.
      std::mutex& lock = account->queueLock;
      lockFree.push_back(std::async(std::launch::async, [&lock] {
                           if (!lock.try_lock()) return false;
                           lock.unlock();
                           return true;
                         }).get());
    }
    void EnableCancel(bool) override {}
    IWait2* GetWait2() override { return nullptr; }
    tag_TbUser* account = nullptr;
    std::pair<int, int> range;
    std::vector<int> positions;
    std::vector<bool> lockFree;
  } bar;
  bar.account = shop_;
  int cancelled = 0;
  std::thread job([&] { cancelled = queue_.CancelQueuedUploads(shop_, &bar); });
  job.join();
  EXPECT_EQ(cancelled, kQueued);
  EXPECT_TRUE(Entries(*shop_).empty());
  for (tag_TbGoods* record : records) EXPECT_EQ(record->uploadState, 1);
  EXPECT_EQ(bar.range, std::make_pair(0, kQueued));
  ASSERT_GE(bar.positions.size(), 3u);
  EXPECT_TRUE(std::is_sorted(bar.positions.begin(), bar.positions.end()));
  EXPECT_EQ(bar.positions.back(), kQueued);
  EXPECT_EQ(std::count(bar.lockFree.begin(), bar.lockFree.end(), false), 0) << "the queue was held between slices";
  EXPECT_EQ(view_.Calls().back(), u"status 所有上传任务已经取消");
  EXPECT_EQ(prompt_.boxes.size(), 1u) << "nothing more is asked";
}

// The manager thread works on an entry: a cancel marks it and leaves it; queueing again takes
// the cancel back; the manager takes it off by identity although new entries came to the head.
TEST_F(UploadStatesTest, ABusyEntryBelongsToTheManagerThread) {
  tag_TbGoods* record = Add(u"7701", 1);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, record), 1);
  tag_UploadGoods* busy = CUploadQueue::StartNextUpload(*shop_, kNow);
  ASSERT_NE(busy, nullptr);
  EXPECT_EQ(busy->busy, 1);
  EXPECT_EQ(CUploadQueue::StartNextUpload(*shop_, kNow), nullptr);  // one step at a time

  EXPECT_EQ(queue_.CancelGoodsUpload(record, shop_), 1);
  EXPECT_EQ(busy->cancelled, 1);
  EXPECT_TRUE(CUploadQueue::IsCancelled(*shop_, *busy));
  EXPECT_EQ(record->uploadState, 2);  // the manager applies the cancel with the upload's result
  EXPECT_EQ(CUploadQueue::QueueLength(*shop_), 0);
  EXPECT_EQ(queue_.CancelGoodsUpload(record, shop_), 0);
  {
    std::lock_guard<std::mutex> lock(shop_->queueLock);
    EXPECT_EQ(CUploadQueue::TakeUploadEntry(record, *shop_), nullptr);
  }
  EXPECT_EQ(Entries(*shop_), std::vector<tag_UploadGoods*>{busy});

  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, record), 1);
  EXPECT_EQ(Entries(*shop_), std::vector<tag_UploadGoods*>{busy});
  EXPECT_FALSE(CUploadQueue::IsCancelled(*shop_, *busy));

  tag_TbGoods* later = Add(u"7702", 6);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, later), 1);
  CUploadQueue::EndUpload(*shop_, busy);
  const std::vector<tag_UploadGoods*> left = Entries(*shop_);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]->goods, later);
}

// 上架 again while the record's listing is being uploaded: the upload's end writes the record, so
// it is left alone, and its one entry stays the manager thread's.
TEST_F(UploadStatesTest, ListingARecordWhoseListingIsUnderwayChangesNothing) {
  tag_TbGoods* stock = Add(u"7703", 5, true, u"instock");
  SetProgramClock(kNow);
  ASSERT_EQ(queue_.QueueGoodsListing(shop_, stock), 1);
  tag_UploadGoods* busy = CUploadQueue::StartNextUpload(*shop_, kNow);
  ASSERT_NE(busy, nullptr);
  const uint32_t serial = stock->changeSerial;
  SetProgramClock(kNow + 30);
  EXPECT_EQ(queue_.QueueGoodsListing(shop_, stock), 1);
  EXPECT_EQ(stock->changeSerial, serial);
  EXPECT_EQ(stock->changeStamp, kNow);
  EXPECT_EQ(Entries(*shop_), std::vector<tag_UploadGoods*>{busy});
  CUploadQueue::EndUpload(*shop_, busy);
}

// A record removed while the manager thread uploads it leaves at once: the busy entry stays without
// it (the upload works on its own copy), counts as cancelled, and goes when the upload ends. No
// other upload starts meanwhile.
TEST_F(UploadStatesTest, RemovingARecordLeavesItsBusyEntryToTheUpload) {
  tag_TbGoods* record = Add(u"7801", 1);
  tag_TbGoods* next = Add(u"7802", 1);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, next), 1);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, record), 1);
  tag_UploadGoods* busy = CUploadQueue::StartNextUpload(*shop_, kNow);
  ASSERT_NE(busy, nullptr);
  ASSERT_EQ(busy->goods, record);

  EXPECT_EQ(store_.RemoveGoods(shop_, record, true), 1);
  EXPECT_EQ(busy->goods, nullptr);
  EXPECT_TRUE(CUploadQueue::IsRemoved(*shop_, *busy));
  EXPECT_EQ(CUploadQueue::QueueLength(*shop_), 1) << "the removed record's entry no longer counts";
  EXPECT_EQ(queue_.CancelGoodsUpload(next, shop_), 1);
  EXPECT_EQ(CUploadQueue::StartNextUpload(*shop_, kNow), nullptr) << "one upload at a time";
  CUploadQueue::EndUpload(*shop_, busy);
  EXPECT_TRUE(Entries(*shop_).empty());
}

// A head entry that is not due yet goes to the tail; entries due earlier are worked.
TEST_F(UploadStatesTest, AnEntryNotYetDueIsRotated) {
  tag_TbGoods* first = Add(u"7901", 1);
  tag_TbGoods* second = Add(u"7902", 1);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, first), 1);
  ASSERT_EQ(queue_.QueueGoodsUpload(shop_, second), 1);
  Entries(*shop_).front()->dueTime = kNow;  // second's entry: due exactly now is not yet due

  EXPECT_EQ(CUploadQueue::StartNextUpload(*shop_, kNow), nullptr);
  std::vector<tag_UploadGoods*> entries = Entries(*shop_);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]->goods, first);
  EXPECT_EQ(entries[1]->goods, second);
  EXPECT_EQ(entries[1]->busy, 0);

  tag_UploadGoods* worked = CUploadQueue::StartNextUpload(*shop_, kNow);
  ASSERT_NE(worked, nullptr);
  EXPECT_EQ(worked->goods, first);
  CUploadQueue::EndUpload(*shop_, worked);
  worked = CUploadQueue::StartNextUpload(*shop_, kNow + 1);
  ASSERT_NE(worked, nullptr);
  EXPECT_EQ(worked->goods, second);
  CUploadQueue::EndUpload(*shop_, worked);
  EXPECT_EQ(CUploadQueue::StartNextUpload(*shop_, kNow + 1), nullptr);
}

// The queue's index from record to entry stays right through every list operation, so no
// operation needs to walk the queue.
TEST(UploadEntryListTest, TheIndexFollowsEveryOperation) {
  tag_TbGoods a, b, c, d;
  CUploadEntryList list;
  auto entryFor = [](tag_TbGoods* record) {
    auto entry = std::make_unique<tag_UploadGoods>();
    entry->goods = record;
    return entry;
  };
  auto order = [&list] {
    std::vector<const tag_TbGoods*> records;
    for (const auto& entry : list) records.push_back(entry->goods);
    return records;
  };
  list.push_front(entryFor(&a));
  list.push_front(entryFor(&b));
  list.push_front(entryFor(&c));
  list.push_front(entryFor(&a));  // a has its entry: not added twice
  list.push_front(nullptr);
  EXPECT_EQ(order(), (std::vector<const tag_TbGoods*>{&c, &b, &a}));

  list.RotateHeadToTail();
  EXPECT_EQ(order(), (std::vector<const tag_TbGoods*>{&b, &a, &c}));
  for (tag_TbGoods* record : {&a, &b, &c}) {
    ASSERT_NE(list.Find(record), list.end());
    EXPECT_EQ((*list.Find(record))->goods, record);
    EXPECT_EQ(list.FindEntry(list.Find(record)->get()), list.Find(record));
  }
  EXPECT_EQ(list.Find(&d), list.end());

  // The entry follows a replacement record; a replacement that has its own entry keeps that one.
  tag_UploadGoods* entryOfA = list.Find(&a)->get();
  list.Retarget(&a, &d);
  EXPECT_EQ(list.Find(&a), list.end());
  EXPECT_EQ(list.Find(&d)->get(), entryOfA);
  list.Retarget(&d, &b);
  EXPECT_EQ(order(), (std::vector<const tag_TbGoods*>{&b, &c}));
  list.Retarget(&c, nullptr);  // a removed record's entry goes
  EXPECT_EQ(order(), (std::vector<const tag_TbGoods*>{&b}));

  std::unique_ptr<tag_UploadGoods> taken = list.Take(list.Find(&b));
  EXPECT_EQ(taken->goods, &b);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.Find(&b), list.end());
  list.push_front(std::move(taken));  // b may be queued again
  EXPECT_EQ(list.size(), 1u);
  list.erase(list.begin());
  EXPECT_EQ(list.Find(&b), list.end());
}

// A queue of many waiting records: every record's entry is found after the queue turned.
TEST_F(UploadStatesTest, EveryEntryOfALongQueueIsFoundAfterItTurned) {
  std::vector<tag_TbGoods*> records;
  for (int i = 0; i < 500; ++i) {
    records.push_back(Add(platform::Format(u"%d", 80000 + i), i % 2 ? 1 : 6));
    ASSERT_EQ(queue_.QueueGoodsUpload(shop_, records.back()), 1);
  }
  for (const auto& entry : shop_->uploadQueue) entry->dueTime = kNow + 100;
  for (int turn = 0; turn < 250; ++turn) ASSERT_EQ(CUploadQueue::StartNextUpload(*shop_, kNow), nullptr);
  for (tag_TbGoods* record : records) ASSERT_EQ(queue_.CancelGoodsUpload(record, shop_), 1);
  EXPECT_TRUE(shop_->uploadQueue.empty());
  EXPECT_EQ(CountsOf(*shop_).waiting, 0);
  EXPECT_EQ(records.front()->uploadState, 6);
  EXPECT_EQ(records.back()->uploadState, 1);
}

}  // namespace
}  // namespace accounts_test
