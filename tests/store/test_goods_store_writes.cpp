// The store's writer under the goods store: the timed save takes records' bytes in slices while
// the records go on changing, and the writer writes them on its own thread, never torn, the last
// change last; per file, writes land in the order they were handed over, also against a write
// held in flight, and a record deleted or moved meanwhile is not brought back; the exit save
// counts the writes on their way from its start, waits for them and writes only what is not yet on
// disk.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/format.h"
#include "test_goods_store_support.h"
#include "tests/wait_until.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/text_files.h"
#include "velqor/store/goods_fields.h"

namespace accounts_test {
namespace {

class StoreWritesTest : public GoodsStoreFixture {
 protected:
  void SetUp() override {
    GoodsStoreFixture::SetUp();
    keys_ = GoodsKeySet({u"num_iid", u"title", u"outer_id"});
    store_.SetPrompt(&prompt_);
    TakeUnsavedHint();  // what earlier tests left
  }
  void TearDown() override {
    store_.Writer().HoldPasses(false);
    store_.WaitForWrites();
    GoodsStoreFixture::TearDown();
  }

  tag_TbGoods* Add(tstring_view id) { return store_.AddUserGoods(shop_, MakeGoods(id), false); }
  std::string GoodsFile(tstring_view id) const { return DataPath(Narrow(kShop) + "/Goods/" + Narrow(id) + ".csv"); }
  // Version `v` of the record: its title and its outer id both name it, so a file that mixed two
  // versions shows.
  static void Change(tag_TbGoods& record, int v) {
    record.title = platform::Format(u"宝贝 第%d版", v);
    record.outer_id = platform::Format(u"v%d", v);
    StampGoods(record);
  }
  // The version the goods file of that id holds: -1 when it does not read, -2 when its title
  // and outer id name different versions.
  int VersionOnDisk(tstring_view id) const {
    const std::unique_ptr<tag_TbGoods> record = LoadGoodsCsv(platform::Utf8ToUtf16(GoodsFile(id)));
    if (!record || record->outer_id.size() < 2) return -1;
    const int v = std::stoi(Narrow(record->outer_id.substr(1)));
    return record->title == platform::Format(u"宝贝 第%d版", v) ? v : -2;
  }
  // Hands the record's version `v` to the writer and waits until the writer holds it in flight.
  void HoldInFlight(tag_TbGoods& record, int v) {
    store_.Writer().HoldPasses(true);
    Change(record, v);
    EXPECT_FALSE(store_.SaveUnsavedGoodsSlice());
    ASSERT_TRUE(test_wait::WaitUntil([this] { return store_.Writer().QueuedBytes() == 0; }));
  }

  RecordingPrompt prompt_;
};

TEST_F(StoreWritesTest, SlicesTakeTheBytesWhileRecordsChangeAndTheLastChangeLands) {
  constexpr int kRecords = 20;
  constexpr int kChanges = 400;
  std::vector<tag_TbGoods*> records;
  std::vector<tstring> ids;
  for (int i = 0; i < kRecords; ++i) {
    ids.push_back(platform::Format(u"%d", 5100 + i));
    records.push_back(Add(ids.back()));
  }

  // Another thread reads the files as they land: each must hold one whole version.
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load())
      for (const tstring& id : ids)
        if (VersionOnDisk(id) == -2) torn.fetch_add(1);
  });
  // This thread changes records in place, as the window does, with slices of the timed save in
  // between; the writer writes on its own thread meanwhile.
  for (int v = 1; v <= kChanges; ++v) {
    Change(*records[size_t(v % kRecords)], v);
    store_.SaveUnsavedGoodsSlice();
  }
  EXPECT_EQ(store_.SaveUnsavedGoods(), 0);
  done.store(true);
  reader.join();

  EXPECT_EQ(torn.load(), 0) << "a file mixed two versions";
  for (int i = 0; i < kRecords; ++i) {
    const int last = kChanges - (kChanges - i) % kRecords;
    EXPECT_EQ(VersionOnDisk(records[size_t(i)]->num_iid), last) << Narrow(records[size_t(i)]->num_iid);
    EXPECT_FALSE(records[size_t(i)]->unsaved);
  }
  EXPECT_FALSE(GoodsMayBeUnsaved());
  EXPECT_TRUE(prompt_.boxes.empty());
}

// Version 1 of a record is held in flight; meanwhile something else happens to its file on this
// thread or another. Once the writer goes on, the file is as the later step left it.
TEST_F(StoreWritesTest, PerFileTheLaterStepWinsOverAWriteInFlight) {
  enum class Later { kNewerSlice, kSaveOnItsOwner, kDeleted, kNewId };
  const struct {
    const char* name;
    Later later;
    bool waits;  // the later step must wait for the write in flight
  } cases[] = {{"a newer slice", Later::kNewerSlice, false},
               {"a save by its owner", Later::kSaveOnItsOwner, true},
               {"the record deleted", Later::kDeleted, true},
               {"the record takes a new id", Later::kNewId, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tstring id = platform::Format(u"%d", 6100 + ++n);
    const tstring newId = platform::Format(u"%d", 6900 + n);
    tag_TbGoods* record = Add(id);
    HoldInFlight(*record, 1);
    // A version 2 waits in the queue behind it.
    Change(*record, 2);
    EXPECT_FALSE(store_.SaveUnsavedGoodsSlice());

    std::atomic<bool> stepDone{false};
    std::function<void()> step;
    switch (c.later) {
      case Later::kNewerSlice:
        step = [] {};
        break;
      case Later::kSaveOnItsOwner:
        Change(*record, 3);
        step = [&] { EXPECT_TRUE(store_.SaveGoodsFiles(*record)); };
        break;
      case Later::kDeleted:
        step = [&] { EXPECT_EQ(store_.RemoveGoods(shop_, record, false), 1); };
        break;
      case Later::kNewId:
        step = [&] { EXPECT_TRUE(SetGoodsField(kFieldNumIid, newId, *record)); };
        break;
    }
    std::thread other([&] {
      step();
      stepDone.store(true);
    });
    if (c.waits) {
      // It waits for the write in flight, or (wrongly) went ahead of it.
      ASSERT_TRUE(test_wait::WaitUntil([&] { return store_.Writer().Waiting() == 1 || stepDone.load(); }));
      EXPECT_FALSE(stepDone.load()) << "it did not wait for the write in flight";
    }
    store_.Writer().HoldPasses(false);
    other.join();
    // A write dropped for a move is handed over again by the next pass.
    EXPECT_EQ(store_.SaveUnsavedGoods(), 0);
    EXPECT_EQ(store_.SaveUnsavedGoods(), 0);

    switch (c.later) {
      case Later::kNewerSlice:
        EXPECT_EQ(VersionOnDisk(id), 2);
        EXPECT_FALSE(record->unsaved);
        break;
      case Later::kSaveOnItsOwner:
        EXPECT_EQ(VersionOnDisk(id), 3);
        EXPECT_FALSE(record->unsaved);
        break;
      case Later::kDeleted:
        EXPECT_FALSE(fs::exists(GoodsFile(id))) << "a queued or flying write brought the file back";
        break;
      case Later::kNewId:
        EXPECT_FALSE(fs::exists(GoodsFile(id))) << "a queued or flying write brought the old name back";
        EXPECT_EQ(VersionOnDisk(newId), 2);
        EXPECT_FALSE(record->unsaved);
        break;
    }
    EXPECT_FALSE(GoodsMayBeUnsaved());
  }
  EXPECT_TRUE(prompt_.boxes.empty());
}

TEST_F(StoreWritesTest, TheExitSaveCountsWhatIsOnItsWayFromItsStartAndWritesOnlyWhatIsNotOnDisk) {
  tag_TbGoods* saved = Add(u"7001");
  tag_TbGoods* changedAgain = Add(u"7002");
  tag_TbGoods* newDescription = Add(u"7003");
  tag_TbGoods* handedOver = Add(u"7004");
  for (tag_TbGoods* record : {saved, changedAgain, newDescription, handedOver}) Change(*record, 1);
  ASSERT_EQ(store_.SaveUnsavedGoods(), 0);
  // Gone from the disk behind the store's back: the store knows it saved the record, and the
  // exit does not write it again.
  fs::remove(GoodsFile(u"7001"));

  // Handed over by the timed save and held in flight: the exit waits for it and does not write it
  // again.
  HoldInFlight(*handedOver, 2);
  EXPECT_TRUE(handedOver->unsaved);
  // Changed since the last slice: the exit writes them.
  Change(*changedAgain, 2);
  newDescription->desc = u"<p>新的描述</p>";
  newDescription->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  EXPECT_TRUE(store_.AnythingToWrite());

  CHeadlessWait progress;
  int unwritten = -1;
  std::thread exitSave([&] { unwritten = store_.SaveChangedGoods(nullptr, &progress); });
  const auto ranges = [&] {
    std::vector<std::pair<int, int>> seen;
    for (const CHeadlessWait::Call& call : progress.Calls())
      if (call.kind == CHeadlessWait::Call::Kind::kSetRange) seen.emplace_back(call.low, call.high);
    return seen;
  };
  // The bar counts the write on its way while the disk still holds it up: one waited for and two
  // written, not more.
  ASSERT_TRUE(test_wait::WaitUntil([&] { return !ranges().empty(); }));
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{0, 3}}))
      << "the exit wrote records that were on disk, or on their way";
  store_.Writer().HoldPasses(false);
  exitSave.join();

  EXPECT_EQ(unwritten, 0);
  int lastPosition = -1;
  for (const CHeadlessWait::Call& call : progress.Calls())
    if (call.kind == CHeadlessWait::Call::Kind::kSetPos) lastPosition = call.low;
  EXPECT_EQ(ranges().size(), 1u);
  EXPECT_EQ(lastPosition, 3);
  EXPECT_FALSE(fs::exists(GoodsFile(u"7001")));
  EXPECT_EQ(VersionOnDisk(u"7002"), 2);
  EXPECT_EQ(VersionOnDisk(u"7004"), 2);
  EXPECT_FALSE(newDescription->flags & kGoodsDescChanged);
  EXPECT_EQ(Narrow(*ReadAnsiTextFile(*GoodsDescPath(*newDescription))), "<p>新的描述</p>");
  for (tag_TbGoods* record : {saved, changedAgain, newDescription, handedOver}) EXPECT_FALSE(record->unsaved);
  EXPECT_FALSE(store_.AnythingToWrite());
}

// A write on its way when the exit's save begins that then fails (the goods folder gave way to a
// file meanwhile, and is back once that write ended): the exit writes its record once more, and
// nothing else again.
TEST_F(StoreWritesTest, TheExitSaveWritesAgainARecordWhoseWriteOnItsWayFailed) {
  tag_TbGoods* saved = Add(u"7101");
  tag_TbGoods* handedOver = Add(u"7102");
  for (tag_TbGoods* record : {saved, handedOver}) Change(*record, 1);
  ASSERT_EQ(store_.SaveUnsavedGoods(), 0);
  HoldInFlight(*handedOver, 2);
  const std::string folder = DataPath(Narrow(kShop) + "/Goods");
  fs::rename(folder, folder + ".away");
  std::ofstream(folder) << "no folder";

  // The folder is back once the exit knows the write on its way failed: when its bar grows by the
  // record to write once more. (The bar's move for that write's end may come after the exit has
  // seen it end, on a busy machine.)
  CHeadlessWait progress;
  progress.OnCall([&](const CHeadlessWait::Call& call) {
    if (call.kind != CHeadlessWait::Call::Kind::kSetRange || call.high != 2 || !fs::is_regular_file(folder)) return;
    fs::remove(folder);
    fs::rename(folder + ".away", folder);
  });
  int unwritten = -1;
  std::thread exitSave([&] { unwritten = store_.SaveChangedGoods(nullptr, &progress); });
  ASSERT_TRUE(test_wait::WaitUntil([&] {
    for (const CHeadlessWait::Call& call : progress.Calls())
      if (call.kind == CHeadlessWait::Call::Kind::kSetRange) return true;
    return false;
  }));
  store_.Writer().HoldPasses(false);
  exitSave.join();

  EXPECT_EQ(unwritten, 0);
  ASSERT_TRUE(fs::is_directory(folder)) << "the write on its way did not end before the exit wrote again";
  EXPECT_EQ(VersionOnDisk(u"7102"), 2);
  EXPECT_EQ(VersionOnDisk(u"7101"), 1);
  EXPECT_FALSE(handedOver->unsaved);
  std::vector<std::pair<int, int>> ranges;
  for (const CHeadlessWait::Call& call : progress.Calls())
    if (call.kind == CHeadlessWait::Call::Kind::kSetRange) ranges.emplace_back(call.low, call.high);
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}})) << "the record once more, and only it";
}

}  // namespace
}  // namespace accounts_test
