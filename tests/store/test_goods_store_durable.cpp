// Changed goods reach the disk and failed writes are told: the timed save writes stamped records
// but leaves those the upload step or a job has in hand; a write into a read-only folder or onto a
// full file system is told once per failure spell with the system's reason, logged once with a
// count when the spell ends, and the record stays unsaved until a later save writes it; a record
// that takes a new id is written under it as it moves, and a move a crash cut short is finished at
// the next load.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>

#include "platform/atomic_file.h"
#include "tests/forked_child.h"
#include "platform/codepage.h"
#include "test_goods_store_support.h"
#include "velqor/foundation/log_file.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/foundation/text_files.h"
#include "velqor/store/upload_hold.h"
#include "velqor/store/upload_states.h"

namespace accounts_test {
namespace {

class DurableSaveTest : public GoodsStoreFixture {
 protected:
  void SetUp() override {
    GoodsStoreFixture::SetUp();
    keys_ = GoodsKeySet({u"num_iid", u"title", u"flagtaobao"});
    store_.SetPrompt(&prompt_);
    TakeUnsavedHint();  // what earlier tests left
  }

  tag_TbGoods* Add(tstring_view id, int state = kUploadNew) {
    return store_.AddUserGoods(shop_, MakeGoods(id, state), false);
  }
  std::string GoodsFolder() const { return DataPath(Narrow(kShop) + "/Goods"); }
  std::string GoodsFile(tstring_view id) const { return GoodsFolder() + "/" + Narrow(id) + ".csv"; }
  std::string DescFile(tstring_view id) const { return DataPath(Narrow(kShop) + "/desc/" + Narrow(id) + ".html"); }
  // The title the goods file of that id holds; "<none>" when it does not read.
  std::string TitleOnDisk(tstring_view id) const {
    const std::unique_ptr<tag_TbGoods> record = LoadGoodsCsv(platform::Utf8ToUtf16(GoodsFile(id)));
    return record ? Narrow(record->title) : "<none>";
  }
  void Change(tag_TbGoods& record, tstring_view title) {
    record.title = title;
    StampGoods(record);
  }

  RecordingPrompt prompt_;
};

TEST_F(DurableSaveTest, TheTimedSaveWritesStampedRecordsAndLeavesThoseInOtherHands) {
  CUploadQueue queue(accounts_, nullptr);
  tag_TbGoods* idle = Add(u"1001");
  tag_TbGoods* uploading = Add(u"1002");
  tag_TbGoods* held = Add(u"1003");
  ASSERT_EQ(queue.QueueGoodsUpload(shop_, uploading), 1);
  tag_UploadGoods* busy = CUploadQueue::StartNextUpload(*shop_, kStoreNow + 1);
  ASSERT_NE(busy, nullptr);
  auto hold = std::make_unique<CUploadHold>(shop_, std::vector<const tag_TbGoods*>{held}, nullptr);
  for (tag_TbGoods* record : {idle, uploading, held}) Change(*record, u"改过 " + record->num_iid);

  EXPECT_EQ(store_.SaveUnsavedGoods(), 0);
  EXPECT_EQ(TitleOnDisk(u"1001"), "改过 1001");
  EXPECT_FALSE(idle->unsaved);
  EXPECT_EQ(TitleOnDisk(u"1002"), "<none>") << "the upload step has it in hand";
  EXPECT_EQ(TitleOnDisk(u"1003"), "<none>") << "a job holds it";
  EXPECT_TRUE(uploading->unsaved && held->unsaved);
  EXPECT_FALSE(GoodsMayBeUnsaved()) << "the timed saves do not walk the records again while they are held";

  // Given back: the hint is raised, and the next timed save writes them.
  CUploadQueue::EndUpload(*shop_, busy);
  hold.reset();
  EXPECT_TRUE(GoodsMayBeUnsaved());
  EXPECT_EQ(store_.SaveUnsavedGoods(), 0);
  EXPECT_EQ(TitleOnDisk(u"1002"), "改过 1002");
  EXPECT_EQ(TitleOnDisk(u"1003"), "改过 1003");
  EXPECT_FALSE(GoodsMayBeUnsaved());

  // Nothing stamped since: nothing is written again.
  fs::remove(GoodsFile(u"1001"));
  EXPECT_EQ(store_.SaveUnsavedGoods(), 0);
  EXPECT_FALSE(fs::exists(GoodsFile(u"1001")));
  EXPECT_TRUE(prompt_.boxes.empty());
}

// A write that fails while a record replaces another is told once the replacement is whole: the
// box's event loop may run anything, which must find the record listed and counted in place of the
// one it replaced.
TEST_F(DurableSaveTest, AFailedWriteIsToldOnceTheReplacementIsWhole) {
  tag_TbGoods* old = Add(u"5001");
  CountGoods(*old, *shop_, +1);
  fs::create_directories(GoodsFile(u"5001"));
  struct WatchingPrompt final : IPrompt {
    std::function<void()> atBox;
    int MessageBox(tstring_view, tstring_view, unsigned) override {
      atBox();
      return kIdOk;
    }
  } watching;
  Counts counted{};
  bool oldListed = true;
  size_t listed = 0;
  watching.atBox = [&] {
    counted = CountsOf(*shop_);
    listed = shop_->goods.size();
    oldListed = std::any_of(shop_->goods.begin(), shop_->goods.end(), [&](const auto& g) { return g.get() == old; });
  };
  store_.SetPrompt(&watching);
  std::unique_ptr<tag_TbGoods> record = MakeGoods(u"5001", kUploadNewQueued);
  StampGoods(*record);
  ASSERT_NE(store_.StoreGoods(old, std::move(record), CGoodsStore::Tell::kAlways), nullptr);
  store_.SetPrompt(&prompt_);
  EXPECT_EQ(listed, 1u);
  EXPECT_FALSE(oldListed);
  EXPECT_EQ(counted, (Counts{.local = 1, .onSale = 0, .inStock = 0, .waiting = 1, .failed = 0}));
}

// In a child process with a mount name space of its own, the goods folder is made read-only or
// replaced by a small full file system; the child checks what the saves did and sends back what
// was wrong (nothing when all held). The child works on the store as a program started on the
// store root has it (the parent's writer thread does not live on in a forked child).
class FailingWriteTest : public DurableSaveTest {
 protected:
  enum class Fault { kReadOnly, kFull };

  // The store read from disk, with its own writer, its boxes and the program log.
  struct LoadedStore {
    LoadedStore(const tag_PageLvColumnSet& keys, IPrompt& prompt) : store(accounts, pictures, keys) {
      SetGoodsFilesHost(&store);
      store.SetPrompt(&prompt);
      store.InitializeStore(nullptr);
      account = accounts.SelectUser(kShop);
    }
    ~LoadedStore() { SetGoodsFilesHost(nullptr); }
    CAccountStore accounts{nullptr, nullptr};
    CPictureStore pictures;
    CGoodsStore store;
    tag_TbUser* account = nullptr;
  };

  std::string RunInChild(Fault fault, const std::function<std::string()>& check) {
    return forked_child::Run([&]() -> std::string {
      const std::string made = MakeFault(fault);
      return made.empty() ? check() : made;
    });
  }

  // In the child's name space: the fault over the goods folder, made or lifted again.
  std::string MakeFault(Fault fault) {
    const std::string folder = GoodsFolder();
    if (fault == Fault::kReadOnly) {
      if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return std::string("no read-only bind mount: ") + std::strerror(errno);
      return {};
    }
    // A small file system over the folder, holding the goods files it had, then filled up.
    return forked_child::FillWithSmallFileSystem(
        folder, Path("saved-goods-" + std::to_string(::getpid()) + "-" + std::to_string(++faults_)));
  }
  std::string LiftFault() {
    if (::umount2(GoodsFolder().c_str(), MNT_DETACH) != 0) return std::string("no unmount: ") + std::strerror(errno);
    return {};
  }

  // The log's messages (the time stamps cut off) that contain `part`.
  std::vector<std::string> LogLines(const std::string& part) const {
    std::ifstream in(Path("store/Log/Velqor.log"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string text = bytes.size() < 2 ? std::string() : Narrow(platform::Utf16LeToUtf16(bytes.substr(2)));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = text.substr(start, end - start);
      if (line.find(part) != std::string::npos) lines.push_back(line.size() > 20 ? line.substr(20) : line);
    }
    return lines;
  }

  int faults_ = 0;
};

TEST_F(FailingWriteTest, AFailedSaveIsToldOncePerSpellWithTheSystemsReasonAndTheRecordStaysUnsaved) {
  const struct {
    Fault fault;
    int error;
    const char16_t* reason;  // as the seller reads it, whatever the locale
  } cases[] = {{Fault::kReadOnly, EROFS, u"磁盘或文件夹是只读的"}, {Fault::kFull, ENOSPC, u"磁盘空间已满"}};
  tag_TbGoods* record = Add(u"2001");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    Change(*record, u"旧标题");
    ASSERT_EQ(store_.SaveGoodsNow({record}), 0);
    ASSERT_EQ(TitleOnDisk(u"2001"), "旧标题");
    const std::string wrong = RunInChild(c.fault, [&]() -> std::string {
      std::string wrong;
      const auto expect = [&wrong](bool holds, const std::string& what) {
        if (!holds) wrong += what + "; ";
      };
      // The child's own log.
      std::error_code ignored;
      fs::remove(Path("store/Log/Velqor.log"), ignored);
      if (!StartProgramLog(u"test")) return "no log";
      RecordingPrompt prompt;
      LoadedStore loaded(keys_, prompt);
      CGoodsStore& store = loaded.store;
      tag_TbGoods* goods = store.FindUserGoods(loaded.account, 2001);
      if (!goods) return "the store did not load";
      // As the seller reads it, whatever the locale; the log gives the system's own text.
      const tstring reason = c.reason;
      const std::string failedLine =
          "goods 2001 of " + Narrow(kShop) + " could not be saved: " + Narrow(GetSystemErrorLogText(c.error));
      Change(*goods, u"新标题");
      // The end of a job tells which goods could not be written and why.
      expect(store.SaveGoodsNow({goods}) == 1, "the job's end did not fail");
      expect(prompt.boxes.size() == 1, "the job's end did not tell");
      if (!prompt.boxes.empty()) {
        const tstring& box = prompt.boxes[0];
        expect(box.find(u"宝贝“新标题”无法写入磁盘") != tstring::npos, "the box does not name the goods: " + Narrow(box));
        expect(box.find(reason) != tstring::npos, "the box does not give the reason: " + Narrow(box));
      }
      expect(goods->unsaved, "the record is no longer marked changed");
      // The timed saves keep trying, without telling the same failure again nor logging each attempt.
      expect(store.SaveUnsavedGoods() == 1, "the timed save did not fail");
      expect(goods->unsaved, "the record is no longer marked changed");
      expect(GoodsMayBeUnsaved(), "no later save would try again");
      expect(store.SaveUnsavedGoods() == 1, "the timed save did not try again");
      expect(prompt.boxes.size() == 1, "the timed saves told the job's failure again");
      expect(TitleOnDisk(u"2001") == "旧标题", "the goods file was damaged: " + TitleOnDisk(u"2001"));
      expect(LogLines(failedLine).size() == 1, "the failure was not logged once: " + std::to_string(LogLines(failedLine).size()));
      for (const fs::directory_entry& entry : fs::directory_iterator(GoodsFolder()))
        expect(!platform::IsAtomicWriteTempName(entry.path().filename().string()), "a temporary file was left");

      // The disk takes writes again: the next timed save writes the change and ends the spell.
      if (const std::string lifted = LiftFault(); !lifted.empty()) return wrong + lifted;
      expect(store.SaveUnsavedGoods() == 0, "the timed save did not write once it could");
      expect(!goods->unsaved && TitleOnDisk(u"2001") == "新标题", "the change did not land");
      expect(LogLines("goods 2001 of " + Narrow(kShop) + " saved after 3 failed attempts").size() == 1,
             "the spell's end was not logged with its count");

      // A failure after that is a new spell: told and logged again; the exit counts what it could not write.
      if (const std::string made = MakeFault(c.fault); !made.empty()) return wrong + made;
      Change(*goods, u"再改的标题");
      expect(store.SaveUnsavedGoods() == 1, "the timed save did not fail again");
      expect(prompt.boxes.size() == 2, "a new spell was not told");
      expect(LogLines(failedLine).size() == 2, "a new spell was not logged");
      expect(store.SaveGoodsNow({goods}) == 1 && prompt.boxes.size() == 2, "the job's end told the timed save's failure again");
      GoodsWriteFailures failures;
      expect(store.SaveChangedGoods(&failures) == 1 && failures.error == c.error, "the exit did not count it");
      expect(UnwrittenGoodsText(failures, true).find(u"修改没有保存") != tstring::npos, "the exit text");
      expect(LogLines("goods " + Narrow(kShop) + "/2001 still not saved after 3 failed attempts").size() == 1,
             "the exit did not log the spell with its count");
      expect(LogLines(failedLine).size() == 2, "the exit logged every attempt");
      return wrong;
    });
    if (wrong.starts_with(forked_child::kNoNameSpace)) GTEST_SKIP() << wrong;
    EXPECT_EQ(wrong, "");
  }
}

TEST_F(DurableSaveTest, ARecordThatTakesANewIdIsWrittenUnderItAsItMoves) {
  tag_TbGoods* record = Add(u"3001", kUploadNewQueued);
  record->desc = u"<p>描述</p>";
  record->flags |= kGoodsDescLoaded | kGoodsDescChanged;
  StampGoods(*record);
  ASSERT_TRUE(store_.SaveGoodsFiles(*record));
  record->uploadState = kUploadInStep;

  ASSERT_TRUE(SetGoodsField(kFieldNumIid, u"987654321", *record));
  EXPECT_FALSE(fs::exists(GoodsFile(u"3001")));
  EXPECT_FALSE(fs::exists(DescFile(u"3001")));
  const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(platform::Utf8ToUtf16(GoodsFile(u"987654321")));
  ASSERT_NE(onDisk, nullptr);
  EXPECT_EQ(onDisk->num_iid, u"987654321") << "the new name holds the old content";
  EXPECT_EQ(onDisk->uploadState, kUploadInStep);
  EXPECT_EQ(ReadAnsiTextFile(platform::Utf8ToUtf16(DescFile(u"987654321"))), u"<p>描述</p>");
}

TEST_F(DurableSaveTest, AMoveACrashCutShortIsFinishedAtTheNextLoad) {
  // The goods file was written under its new id but still has its old name; the description has
  // moved already, or not yet.
  for (const bool descMoved : {false, true}) {
    SCOPED_TRACE(descMoved ? "description moved" : "description not moved");
    std::unique_ptr<tag_TbGoods> cut = MakeGoods(u"4444", kUploadInStep, true);
    cut->changeStamp = kStoreNow;
    ASSERT_TRUE(WriteGoodsCsv(keys_, platform::Utf8ToUtf16(GoodsFile(u"4001")), *cut));
    ASSERT_TRUE(ToFile(platform::Utf8ToUtf16(DescFile(descMoved ? u"4444" : u"4001")), u"<p>描述</p>"));

    CAccountStore accounts(nullptr, nullptr);
    CGoodsStore store(accounts, pictures_, keys_);
    ASSERT_EQ(store.InitializeStore(nullptr), 1);
    const tag_TbUser* account = accounts.FindTbUser(kShop);
    ASSERT_NE(account, nullptr);
    ASSERT_EQ(account->goods.size(), 1u);
    EXPECT_EQ(account->goods[0]->num_iid, u"4444");
    EXPECT_FALSE(fs::exists(GoodsFile(u"4001")));
    EXPECT_FALSE(fs::exists(DescFile(u"4001")));
    EXPECT_EQ(TitleOnDisk(u"4444"), "宝贝 4444");
    EXPECT_EQ(ReadAnsiTextFile(platform::Utf8ToUtf16(DescFile(u"4444"))), u"<p>描述</p>");
    fs::remove(GoodsFile(u"4444"));
    fs::remove(DescFile(u"4444"));
  }
}

}  // namespace
}  // namespace accounts_test
