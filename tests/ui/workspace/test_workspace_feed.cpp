// The feed of the core's row calls: copies made on the calling thread, bursts applied as one
// batch, answers given at once, operations from before a refill dropped, records freed right
// after a call never touched again, and the task view's rows.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/ui/ui_test_app.h"
#include "tests/ui/workspace/workspace_test_support.h"
#include "velqor/store/goods_fields.h"
#include "velqor/ui/workspace/goods_list_feed.h"

namespace workspacetest {
namespace {

// The page's side: one model, refilled and changed as the feed says.
class RecordingSink final : public QObject, public IGoodsListSink {
 public:
  explicit RecordingSink(CGoodsListFeed& feed) : feed_(feed) {
    model.SetColumns({ReportColumn{kCheckColumnId, {}, 20}, ReportColumn{kFieldTitle, QStringLiteral("名称"), 100},
                      ReportColumn{kFieldFlagTaobao, QStringLiteral("状态"), 100}});
  }
  void ApplyRowChanges(std::vector<GoodsRowChange>& changes) override {
    batches.push_back(changes.size());
    model.Apply(changes);
  }
  void RefillList() override {
    ++refills;
    Refill();
  }
  void Refill() { model.Reset(feed_.Refill(filter, model.FieldIds(), true)); }
  void FillTasks(std::vector<std::pair<const void*, AutoTaskRowData>> rows) override {
    tasks.clear();
    for (auto& [key, row] : rows) tasks.push_back(row.Cell(kTaskColumnTitle).toStdString());
  }
  void UpdateTask(const void*, AutoTaskRowData row) override { updatedTasks.push_back(row.Cell(kTaskColumnRelist).toStdString()); }

  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int row = 0; row < model.rowCount(); ++row) titles.push_back(model.RowAt(row).data.Title().toString().toStdString());
    return titles;
  }

  GoodsListFilter filter;
  CGoodsListModel model;
  std::vector<size_t> batches;
  int refills = 0;
  std::vector<std::string> tasks;
  std::vector<std::string> updatedTasks;

 private:
  CGoodsListFeed& feed_;
};

class FeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_test::TestApplication();
    account = accounts.FindOrAddUser(u"shop");
    ASSERT_NE(account, nullptr);
    accounts.SelectUser(u"shop");
    feed.Attach(&sink, &sink);
    sink.Refill();
  }
  void TearDown() override { feed.Detach(); }

  // A record put into the account's list, as the store does before it tells the view.
  tag_TbGoods* Put(const std::string& title, int state = 1) {
    auto goods = std::make_unique<tag_TbGoods>();
    goods->title = QString::fromStdString(title).toStdU16String();
    goods->uploadState = state;
    tag_TbGoods* record = goods.get();
    std::lock_guard lock(account->goodsLock);
    account->goods.push_back(std::move(goods));
    return record;
  }
  // Takes the record out of the list; the caller frees it after telling the view.
  std::unique_ptr<tag_TbGoods> Take(const tag_TbGoods* record) {
    std::lock_guard lock(account->goodsLock);
    for (auto it = account->goods.begin(); it != account->goods.end(); ++it) {
      if (it->get() != record) continue;
      std::unique_ptr<tag_TbGoods> taken = std::move(*it);
      account->goods.erase(it);
      return taken;
    }
    return nullptr;
  }

  CAccountStore accounts{nullptr, nullptr};
  tag_TbUser* account = nullptr;
  CGoodsListFeed feed{accounts};
  RecordingSink sink{feed};
};

TEST_F(FeedTest, ABurstFromAnotherThreadIsOneBatch) {
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i) feed.AddGoodsRow(Put("goods " + std::to_string(i)));
  });
  worker.join();
  EXPECT_EQ(sink.model.rowCount(), 0) << "nothing is applied on the calling thread";
  EXPECT_TRUE(feed.WillShow(account->goods.back().get())) << "the answer state follows at once";
  PumpUntil([&] { return sink.model.rowCount() == 1000; });
  EXPECT_EQ(sink.model.rowCount(), 1000);
  EXPECT_EQ(sink.batches, std::vector<size_t>{1000});
  EXPECT_EQ(sink.Titles().back(), "goods 999");
}

// A burst longer than one turn's share is applied a share at each turn, in order, to its end.
TEST_F(FeedTest, ALongBurstFromAnotherThreadIsAppliedAShareAtATurn) {
  constexpr size_t kShare = CGoodsListFeed::kMostRowsPerTurn;
  constexpr size_t kCount = 2 * kShare + 10;
  std::thread worker([&] {
    for (size_t i = 0; i < kCount; ++i) feed.AddGoodsRow(Put("goods " + std::to_string(i)));
  });
  worker.join();
  PumpUntil([&] { return size_t(sink.model.rowCount()) == kCount; });
  EXPECT_EQ(sink.batches, (std::vector<size_t>{kShare, kShare, 10}));
  const std::vector<std::string> titles = sink.Titles();
  ASSERT_EQ(titles.size(), kCount);
  for (size_t i = 0; i < kCount; i += kShare / 2) EXPECT_EQ(titles[i], "goods " + std::to_string(i));
  // A drain on the user-interface thread applies whatever is queued at once.
  std::thread second([&] {
    for (size_t i = 0; i < kShare + 1; ++i) feed.UpdateGoodsRow(account->goods[i].get());
  });
  second.join();
  feed.Drain();
  EXPECT_EQ(sink.batches.back(), kShare + 1);
}

TEST_F(FeedTest, ACallOnTheUserInterfaceThreadIsAppliedAtOnceUnlessDeferred) {
  tag_TbGoods* first = Put("first");
  feed.AddGoodsRow(first);
  EXPECT_EQ(sink.Titles(), std::vector<std::string>{"first"});
  {
    CGoodsListFeed::DeferScope defer(feed);
    feed.AddGoodsRow(Put("second"));
    feed.AddGoodsRow(Put("third"));
    EXPECT_EQ(sink.model.rowCount(), 1);
  }
  EXPECT_EQ(sink.Titles(), (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(sink.batches.back(), 2u);
}

TEST_F(FeedTest, ReplacementsAnswerWhetherARowShowedTheOldRecord) {
  tag_TbGoods* old = Put("old");
  feed.AddGoodsRow(old);
  sink.model.SetChecked(0, true);
  tag_TbGoods* fresh = Put("fresh");
  std::unique_ptr<tag_TbGoods> freed = Take(old);
  bool answer = false;
  std::thread([&] { answer = feed.ReplaceGoodsRow(freed.get(), fresh); }).join();
  freed.reset();  // the store frees the old record right after the call
  EXPECT_TRUE(answer);
  feed.Drain();
  EXPECT_EQ(sink.Titles(), std::vector<std::string>{"fresh"});
  EXPECT_EQ(sink.model.RowAt(0).check, Qt::Checked) << "the row keeps its place and check";

  // No row showed the old record: the caller adds the new one itself.
  tag_TbGoods* other = Put("other");
  EXPECT_FALSE(feed.ReplaceGoodsRow(reinterpret_cast<const tag_TbGoods*>(&answer), other));
  // A replacement that no longer belongs to the list takes the row with it.
  sink.filter.type = kListWaiting;
  tag_TbGoods* waiting = Put("waiting", 2);
  sink.Refill();
  ASSERT_EQ(sink.Titles(), std::vector<std::string>{"waiting"});
  tag_TbGoods* uploaded = Put("uploaded", 4);
  std::unique_ptr<tag_TbGoods> gone = Take(waiting);
  EXPECT_TRUE(feed.ReplaceGoodsRow(gone.get(), uploaded));
  EXPECT_TRUE(sink.Titles().empty());
  EXPECT_FALSE(feed.WillShow(uploaded));
}

TEST_F(FeedTest, UpdatesAddRowsThatNowBelongAndRemoveRowsThatNoLongerDo) {
  sink.filter.type = kListFailed;
  sink.Refill();
  tag_TbGoods* record = Put("uploading", 2);
  std::thread([&] {
    record->uploadState = 3;  // the upload failed
    feed.UpdateGoodsRow(record);
  }).join();
  feed.Drain();
  EXPECT_EQ(sink.Titles(), std::vector<std::string>{"uploading"});
  record->uploadState = 1;  // reset
  feed.UpdateGoodsRow(record);
  EXPECT_TRUE(sink.Titles().empty());
}

TEST_F(FeedTest, OperationsFromBeforeARefillAreDroppedSoNoRecordShowsTwiceOrAfterItWasFreed) {
  tag_TbGoods* kept = Put("kept");
  std::unique_ptr<tag_TbGoods> removed;
  std::thread([&] {
    feed.AddGoodsRow(kept);
    tag_TbGoods* temporary = Put("temporary");
    feed.AddGoodsRow(temporary);
    removed = Take(temporary);
    feed.RemoveGoodsRow(removed.get());
  }).join();
  removed.reset();
  // The list is read again before the queued operations are applied.
  sink.Refill();
  EXPECT_EQ(sink.Titles(), std::vector<std::string>{"kept"});
  feed.Drain();
  EXPECT_EQ(sink.Titles(), std::vector<std::string>{"kept"});
  EXPECT_TRUE(sink.batches.empty()) << "the older generation's operations were dropped";

  // The core's "show the list again", from another thread, refills on the user-interface thread.
  Put("later");
  std::thread([&] { feed.ShowListType(); }).join();
  ASSERT_TRUE(PumpUntil([&] { return sink.refills == 1; }));
  EXPECT_EQ(sink.Titles(), (std::vector<std::string>{"kept", "later"}));
}

TEST_F(FeedTest, RowsChurnedOnAnotherThreadEndAsTheListIs) {
  QAbstractItemModelTester tester(&sink.model, QAbstractItemModelTester::FailureReportingMode::Warning);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 300; ++i) {
      tag_TbGoods* added = Put("goods " + std::to_string(i));
      feed.AddGoodsRow(added);
      tag_TbGoods* replacement = Put("goods " + std::to_string(i) + " again");
      std::unique_ptr<tag_TbGoods> old = Take(added);
      if (!feed.ReplaceGoodsRow(old.get(), replacement)) feed.AddGoodsRow(replacement);
      old.reset();
      replacement->uploadState = 2;
      feed.UpdateGoodsRow(replacement);
      if (i % 3 == 0) {
        std::unique_ptr<tag_TbGoods> gone = Take(replacement);
        feed.RemoveGoodsRow(gone.get());
      }
    }
    done = true;
  });
  // The user-interface thread applies while the worker goes on, and refills now and then.
  int turns = 0;
  while (!done) {
    Pump();
    if (++turns % 50 == 0) sink.Refill();
  }
  worker.join();
  feed.Drain();
  EXPECT_EQ(sink.model.rowCount(), 200);
  std::lock_guard lock(account->goodsLock);
  ASSERT_EQ(account->goods.size(), 200u);
  for (int row = 0; row < sink.model.rowCount(); ++row)
    EXPECT_EQ(sink.model.RowAt(row).key, account->goods[size_t(row)].get());
}

// A big list fills a slice at a time: every record has its row at once, the first rows with their
// texts, the others' texts in later turns of the event loop. Changes reported meanwhile stand for
// the texts not read yet (a replacement gives the new record's, a removal takes the row), a record
// that left the list unreported loses its row, and a record a job holds is read only once the job
// let it go. Each record shows once, with its last text.
TEST_F(FeedTest, ABigListFillsASliceAtATimeAndEndsAsTheListIs) {
  QAbstractItemModelTester tester(&sink.model, QAbstractItemModelTester::FailureReportingMode::Warning);
  std::vector<tag_TbGoods*> records;
  for (int i = 0; i < 10; ++i) records.push_back(Put("r" + std::to_string(i)));
  {
    std::lock_guard lock(account->queueLock);
    account->uploadQueue.Hold(records[8]);
  }
  feed.SetFillPace(SlicePace{2, 2});
  sink.Refill();
  EXPECT_EQ(sink.Titles(), (std::vector<std::string>{"r0", "r1", "", "", "", "", "", "", "", ""}))
      << "every row at once, the first slice's texts with them";
  EXPECT_TRUE(feed.Filling());
  QSignalSpy inserted(&sink.model, &QAbstractItemModel::rowsInserted);
  QSignalSpy resets(&sink.model, &QAbstractItemModel::modelReset);

  // Before the fill reads them: r3 changes, r4 is replaced, r5 removed, r6 leaves unreported.
  std::unique_ptr<tag_TbGoods> replaced, removed, unreported;
  tag_TbGoods* successor = nullptr;
  std::thread([&] {
    records[3]->uploadState = 2;
    feed.UpdateGoodsRow(records[3]);
    successor = Put("r4 again");
    replaced = Take(records[4]);
    EXPECT_TRUE(feed.ReplaceGoodsRow(replaced.get(), successor));
    removed = Take(records[5]);
    feed.RemoveGoodsRow(removed.get());
  }).join();
  replaced.reset();
  removed.reset();
  unreported = Take(records[6]);
  unreported.reset();

  // The fill stops before the held record; the job lets it go, and the fill ends.
  ASSERT_TRUE(PumpUntil([&] { return !sink.model.RowAt(sink.model.RowOf(records[7])).data.Title().isEmpty(); }));
  for (int turn = 0; turn < 5; ++turn) Pump();
  EXPECT_TRUE(sink.model.RowAt(sink.model.RowOf(records[8])).data.Title().isEmpty()) << "a held record was read";
  EXPECT_TRUE(feed.Filling());
  {
    std::lock_guard lock(account->queueLock);
    account->uploadQueue.Release(records[8]);
  }
  ASSERT_TRUE(PumpUntil([&] { return !feed.Filling(); }));
  feed.Drain();

  EXPECT_EQ(sink.Titles(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4 again", "r7", "r8", "r9"}));
  EXPECT_EQ(sink.model.RowAt(3).data.uploadState, 2);
  EXPECT_EQ(sink.model.RowAt(4).key, successor);
  EXPECT_EQ(inserted.count(), 0) << "rows were added after the refill";
  EXPECT_EQ(resets.count(), 0);
  EXPECT_GE(sink.batches.size(), 3u) << "the texts did not come in slices";
  std::lock_guard lock(account->goodsLock);
  EXPECT_EQ(size_t(sink.model.rowCount()), account->goods.size());
}

// A change reported during a fill stands for the record's text only until the next refill: the
// refill's own fill reads the record again, and a fill never drops a row it read because of a
// report made before that refill.
TEST_F(FeedTest, ARefillDuringAFillReadsTheRecordsReportedBeforeIt) {
  std::vector<tag_TbGoods*> records;
  for (int i = 0; i < 8; ++i) records.push_back(Put("r" + std::to_string(i)));
  feed.SetFillPace(SlicePace{2, 2});
  sink.Refill();
  ASSERT_TRUE(feed.Filling());
  std::unique_ptr<tag_TbGoods> removed;
  std::thread([&] {
    records[5]->title = u"r5 changed";
    feed.UpdateGoodsRow(records[5]);
    removed = Take(records[6]);
    feed.RemoveGoodsRow(removed.get());
  }).join();
  // The same address comes back as another record, reported added, before the refill.
  tag_TbGoods* again = removed.get();
  {
    std::lock_guard lock(account->goodsLock);
    removed->title = u"r6 again";
    account->goods.push_back(std::move(removed));
  }
  std::thread([&] { feed.AddGoodsRow(again); }).join();
  feed.Drain();
  sink.Refill();
  ASSERT_TRUE(feed.Filling());
  EXPECT_EQ(sink.Titles(), (std::vector<std::string>{"r0", "r1", "", "", "", "", "", ""}));
  ASSERT_TRUE(PumpUntil([&] { return !feed.Filling(); }));
  feed.Drain();
  EXPECT_EQ(sink.Titles(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5 changed", "r7", "r6 again"}));
  EXPECT_TRUE(feed.WillShow(again));
}

// A filter chosen while the list of every record still fills: the list ends with exactly the
// records the filter lets through, in the list's order, each with its text; the list of every
// record, chosen again, shows them all.
TEST_F(FeedTest, AFilterChosenDuringAFillEndsWithTheRecordsItLetsThrough) {
  std::vector<tag_TbGoods*> records;
  for (int i = 0; i < 12; ++i) {
    records.push_back(Put("r" + std::to_string(i)));
    records.back()->cid = 100 + i % 3;
  }
  const auto titles = [](std::initializer_list<int> numbers) {
    std::vector<std::string> texts;
    for (int number : numbers) texts.push_back("r" + std::to_string(number));
    return texts;
  };
  const struct {
    const char* what;
    std::vector<int64_t> classes;
    std::vector<std::string> shown;
  } cases[] = {
      {"one class", {101}, titles({1, 4, 7, 10})},
      {"two classes", {100, 102}, titles({0, 2, 3, 5, 6, 8, 9, 11})},
      {"no class filter", {}, titles({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
  };
  feed.SetFillPace(SlicePace{2, 2});
  for (const auto& c : cases) {
    sink.filter = GoodsListFilter{};
    sink.Refill();
    ASSERT_TRUE(feed.Filling()) << c.what;
    sink.filter.goodsClasses = c.classes;
    sink.Refill();
    ASSERT_TRUE(PumpUntil([&] { return !feed.Filling(); })) << c.what;
    feed.Drain();
    EXPECT_EQ(sink.Titles(), c.shown) << c.what;
  }
}

TEST_F(FeedTest, TheTaskViewGetsCopiesOfTheManagerThreadsTasks) {
  std::thread([&] {
    auto set = std::make_unique<tag_TbAutoSet>();
    for (const char16_t* title : {u"裙子", u"外套"}) {
      auto task = std::make_unique<tag_TbAutoItem>();
      task->title = title;
      set->items.push_back(std::move(task));
    }
    feed.FillAutoTaskReport(set.get());
    set->items[1]->state = kAutoRelistDone | kAutoRelistSucceeded;
    set->items[1]->relistTime = 1330144230;
    feed.UpdateAutoTaskRow(*set->items[1]);
    set.reset();  // freed on the manager thread
    feed.FillAutoTaskReport(nullptr);
  }).join();
  EXPECT_TRUE(sink.tasks.empty());
  EXPECT_TRUE(sink.updatedTasks.empty());
  feed.Drain();
  EXPECT_TRUE(sink.tasks.empty()) << "the last fill emptied the view";
  ASSERT_EQ(sink.updatedTasks.size(), 1u);
  EXPECT_NE(sink.updatedTasks.front().find("已上架成功"), std::string::npos);
}

TEST_F(FeedTest, WithoutAPageNothingIsCopiedOrAnswered) {
  std::thread([&] { feed.SetShownListType(kListWaiting); }).join();
  EXPECT_EQ(feed.ShownListType(), kListWaiting);
  feed.Detach();
  tag_TbGoods* record = Put("unseen");
  feed.AddGoodsRow(record);
  EXPECT_FALSE(feed.WillShow(record));
  EXPECT_FALSE(feed.ReplaceGoodsRow(record, record));
  Pump();
  EXPECT_EQ(sink.model.rowCount(), 0);
}

}  // namespace
}  // namespace workspacetest
