// Batch jobs beside the manager thread's uploads: a job waits until the upload of one of its
// records has ended and keeps the upload step off its records while it changes them; the
// manager thread passes over held records and uploads them once the hold ends.
#include <gtest/gtest.h>

#include <future>

#include "tests/ui/batch/batch_test_support.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_hold.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/batch/batch_jobs.h"

namespace batchtest {
namespace {

using marketsim::InjectedFault;

// The hold over the account's own queue, with the upload step played by hand.
TEST(UploadHoldTest, WaitsForTheBusyEntryGivesUpWhenStoppedAndIsPassedOver) {
  CAccountStore accounts(nullptr, nullptr);
  tag_TbUser* account = accounts.FindOrAddUser(u"seller");
  CUploadQueue queue(accounts, nullptr);
  tag_TbGoods first, second;
  first.uploadState = kUploadNew;
  second.uploadState = kUploadNew;
  ASSERT_EQ(queue.QueueGoodsUpload(account, &first), 1);
  ASSERT_EQ(queue.QueueGoodsUpload(account, &second), 1);  // at the head: worked first
  tag_UploadGoods* busy = CUploadQueue::StartNextUpload(*account, ProgramClockNow() + 1);
  ASSERT_NE(busy, nullptr);
  ASSERT_EQ(busy->goods, &second);

  platform::Event stopped;
  stopped.Set();
  EXPECT_FALSE(CUploadHold(account, {&second}, &stopped).Held()) << "cancelled while the upload runs";
  EXPECT_TRUE(CUploadHold(account, {&first}, nullptr).Held()) << "no upload of this one runs";

  // A hold of the busy record waits until the upload step takes the entry off.
  std::promise<void> started;
  auto held = std::async(std::launch::async, [&] {
    started.set_value();
    CUploadHold hold(account, {&first, &second}, nullptr);
    EXPECT_TRUE(hold.Held());
    // Held: the upload step passes over both records.
    EXPECT_EQ(CUploadQueue::StartNextUpload(*account, ProgramClockNow() + 1), nullptr);
    EXPECT_EQ(CUploadQueue::QueueLength(*account), 1);
  });
  started.get_future().wait();
  CUploadQueue::EndUpload(*account, busy);
  held.get();

  // The hold ended: the waiting record is worked again.
  tag_UploadGoods* next = CUploadQueue::StartNextUpload(*account, ProgramClockNow() + 1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->goods, &first);
  CUploadQueue::EndUpload(*account, next);
}

TEST(UploadHoldTest, OverlappingHoldsAndOtherRecordsAreUploadedMeanwhile) {
  CAccountStore accounts(nullptr, nullptr);
  tag_TbUser* account = accounts.FindOrAddUser(u"seller");
  CUploadQueue queue(accounts, nullptr);
  tag_TbGoods held, free;
  held.uploadState = kUploadNew;
  free.uploadState = kUploadNew;
  ASSERT_EQ(queue.QueueGoodsUpload(account, &free), 1);
  ASSERT_EQ(queue.QueueGoodsUpload(account, &held), 1);  // the head
  auto outer = std::make_unique<CUploadHold>(account, std::vector<const tag_TbGoods*>{&held}, nullptr);
  {
    CUploadHold inner(account, {&held}, nullptr);
    tag_UploadGoods* entry = CUploadQueue::StartNextUpload(*account, ProgramClockNow() + 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->goods, &free) << "the held head goes to the tail, the next one is worked";
    CUploadQueue::EndUpload(*account, entry);
  }
  EXPECT_EQ(CUploadQueue::StartNextUpload(*account, ProgramClockNow() + 1), nullptr) << "still held by the outer hold";
  outer.reset();
  tag_UploadGoods* entry = CUploadQueue::StartNextUpload(*account, ProgramClockNow() + 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->goods, &held);
  CUploadQueue::EndUpload(*account, entry);
}

using BatchUploadTest = ManagerBatchTest;

TEST_F(BatchUploadTest, TheRunningManagerThreadPassesOverHeldRecordsUntilTheHoldEnds) {
  tag_TbGoods* record = QueueNewGoods();
  ASSERT_NE(record, nullptr);
  {
    CUploadHold hold(account, {record}, nullptr);
    ASSERT_TRUE(hold.Held());
    ASSERT_TRUE(manager.StartTbProc());
    WaitForThreadTurn();
    WaitForThreadTurn();
    EXPECT_EQ(GatewayCalls("taobao.item.add"), 0u);
    EXPECT_EQ(record->uploadState, kUploadNewQueued);
    EXPECT_EQ(CUploadQueue::QueueLength(*account), 1);
  }
  EXPECT_TRUE(PumpUntil([this] { return QueueWorkedOff(*account); }));
  EXPECT_EQ(record->uploadState, kUploadInStep);
  manager.StopTbProc();
}

TEST_F(BatchUploadTest, APriceChangeWhileOneOfTheRecordsIsUploadedWaitsAndLeavesItConsistent) {
  tag_TbGoods* uploading = QueueNewGoods();
  ASSERT_NE(uploading, nullptr);
  uploading->props = u"20000:3275069";
  AddGoodsSku(*uploading, u"129.00", 5, u"sku-1", u"1627207:28320;20509:28314;", 0);
  AddGoodsSku(*uploading, u"139.00", 5, u"sku-2", u"1627207:28341;20509:28314;", 0);
  FlushSkus(*uploading);
  tag_TbGoods* other = manager.Goods().AddUserGoods(account, NewGoods(), true);
  ASSERT_NE(other, nullptr);

  // The marketplace holds its answer to the new item until the job has started: the job starts
  // while the item is sent.
  const auto held = std::make_shared<marketsim::AnswerGate>();
  faults().Add("taobao.item.add", InjectedFault::Held(held));
  ASSERT_TRUE(manager.StartTbProc());
  ASSERT_TRUE(PumpUntil([&] { return held->Arrived() == 1; }));

  CBatchRecords batch({uploading, other}, account);
  CHeadlessWait wait;
  int32_t stateAtFirstChange = -1;
  wait.OnCall([&](const CHeadlessWait::Call& call) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetRange) held->Open();
    if (call.kind == CHeadlessWait::Call::Kind::kSetPos && call.low == 1) stateAtFirstChange = uploading->uploadState;
  });
  CBatchJob job = PriceJob(batch, PriceChange{BatchOperation::kMultiply, *ParseDecimalOperand(u"1.1")});
  ASSERT_EQ(wait.Run(job), 1);
  EXPECT_EQ(stateAtFirstChange, kUploadInStep) << "the job began once the upload had ended";

  // The marketplace has what was sent before the change; the record has the change throughout.
  const std::optional<marketsim::Item> sent = ShopItem(static_cast<uint64_t>(uploading->numIidNumber));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->price, "129.00");
  EXPECT_EQ(U8(uploading->price), "141.90");
  const GoodsSkuList& skus = GoodsSkus(*uploading);
  ASSERT_EQ(skus.size(), 2u);
  EXPECT_EQ(U8(skus.front().price), "141.90");
  EXPECT_EQ(U8(skus.back().price), "152.90");
  EXPECT_EQ(U8(other->price), "141.90");

  // Leaving the dialog marks it changed; queued again, the manager thread sends the new prices.
  CBatchJob finish = FinishBatchJob(batch, manager.Queue(), account);
  ASSERT_EQ(wait.Run(finish), 1);
  EXPECT_EQ(uploading->uploadState, kUploadChanged);
  ASSERT_EQ(manager.Queue().QueueGoodsUpload(account, uploading), 1);
  ASSERT_TRUE(PumpUntil([this] { return QueueWorkedOff(*account); }));
  EXPECT_EQ(uploading->uploadState, kUploadInStep);
  const std::optional<marketsim::Item> updated = ShopItem(static_cast<uint64_t>(uploading->numIidNumber));
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->price, "141.90");
  ASSERT_EQ(updated->skus.size(), 2u);
  EXPECT_EQ(updated->skus.front().price, "141.90");
  EXPECT_EQ(updated->skus.back().price, "152.90");
  manager.StopTbProc();
}

}  // namespace
}  // namespace batchtest
