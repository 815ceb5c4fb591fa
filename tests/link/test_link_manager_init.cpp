// The manager's set-up: a plug-in that will not bind ends the program after telling why; a sound
// one is bound with the plug-in told where local pictures may come from; either way the window
// learns that nobody is logged in. The exit tells how many goods it could not write. A description
// that finds no record to save into is told.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/codepage.h"
#include "tests/link/test_link_manager_support.h"
#include "tests/wait_until.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/log_file.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"

namespace managertest {
namespace {

using linktest::T;
using linktest::U8;

// The wait dialogs of the headless runner, noting each time a dialog is shown, before its job runs.
class WatchingJobRunner final : public IJobRunner {
 public:
  explicit WatchingJobRunner(std::function<void()> shown) : shown_(std::move(shown)) {}
  int RunWaitDialog(IWaitEngine& job) override {
    shown_();
    return jobs.RunWaitDialog(job);
  }
  int RunWaitDialog2(IWaitEngine& job) override {
    shown_();
    return jobs.RunWaitDialog2(job);
  }
  int RunSliced(ISlicedWork& work) override { return jobs.RunSliced(work); }
  CHeadlessWait jobs;

 private:
  std::function<void()> shown_;
};

// The program log's text, read back as UTF-8.
std::string LogText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 2) return {};
  return platform::Utf16ToUtf8(platform::Utf16LeToUtf16(bytes.substr(2)));
}

class ManagerInitTest : public linktest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    logPath_ = U8(StoreRoot()) + "/Log/manager_init.log";
    ProgramLog().Close();
    ProgramLog().SetPath(T(logPath_));
    ASSERT_TRUE(ProgramLog().Open());
  }
  void TearDown() override {
    ProgramLog().Close();
    LinkTest::TearDown();
  }

  std::string logPath_;
  RecordingShell shell;
  RecordingPrompt prompt;
};

TEST_F(ManagerInitTest, RefusedPluginIsLoggedShownAndEndsTheProgram) {
  CTbManager manager(nullptr, T(LINK_FAKE_PLUGINS_DIR "/service_refused"));
  EXPECT_EQ(manager.Init(&shell, &prompt, nullptr), 0);

  EXPECT_NE(LogText(logPath_).find("初始化淘宝模块失败！"), std::string::npos);
  const std::vector<Box> boxes = prompt.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, T("初始化淘宝模块失败，系统无法继续！"));
  EXPECT_EQ(boxes[0].caption, T("提示"));
  EXPECT_EQ(boxes[0].type, kMbOk | kMbIconInformation);
  EXPECT_EQ(shell.Quits(), 1);
  EXPECT_EQ(shell.Commands(), std::vector<int>{kCommandLoggedOut});
  // The link object stays, unbound.
  ASSERT_NE(manager.Link(), nullptr);
  EXPECT_FALSE(manager.Link()->IsLoaded());
  manager.Exit();
}

TEST_F(ManagerInitTest, SoundPluginIsBoundAndToldThePictureFolders) {
  const char* kept = getenv("PELMORA_PICTURE_FOLDERS");
  const std::string fixtureFolders = kept ? kept : "";
  unsetenv("PELMORA_PICTURE_FOLDERS");

  CTbManager manager(nullptr, BinFolder());
  EXPECT_EQ(manager.Init(&shell, &prompt, nullptr), 1);

  const char* set = getenv("PELMORA_PICTURE_FOLDERS");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(std::string(set), U8(StoreRoot()) + "/data/__pictures:" + U8(StoreRoot()) + "/TMP");
  EXPECT_TRUE(manager.Link()->IsLoaded());
  EXPECT_NE(manager.UploadStep(), nullptr);
  EXPECT_TRUE(prompt.Boxes().empty());
  EXPECT_EQ(shell.Quits(), 0);
  EXPECT_EQ(shell.Commands(), std::vector<int>{kCommandLoggedOut});
  manager.Exit();
  EXPECT_EQ(manager.Link(), nullptr);

  // A folder list given by whoever started the program is left as it is.
  setenv("PELMORA_PICTURE_FOLDERS", "/given/elsewhere", 1);
  CTbManager second(nullptr, BinFolder());
  second.Init(&shell, &prompt, nullptr);
  EXPECT_STREQ(getenv("PELMORA_PICTURE_FOLDERS"), "/given/elsewhere");
  second.Exit();
  setenv("PELMORA_PICTURE_FOLDERS", fixtureFolders.c_str(), 1);
}

// The exit writes what is not yet on disk under a wait dialog that shows how far it got and
// cannot be cancelled; the seller is told how many changes could not be written, and why, before
// the program ends. An exit with nothing to write shows no dialog.
TEST_F(ManagerInitTest, TheExitWritesUnderAWaitDialogAndTellsHowManyGoodsCouldNotBeWritten) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed goods" : "nothing changed");
    CHeadlessWait jobs;
    CTbManager manager(nullptr, BinFolder());
    ASSERT_EQ(manager.Init(&shell, &prompt, &jobs), 1);
    tag_TbUser* account = manager.Accounts().FindOrAddUser(T(linktest::kSeller));
    ASSERT_NE(account, nullptr);
    std::vector<tag_TbGoods*> records;
    for (const char16_t* id : {u"8100001", u"8100002", u"8100003"}) {
      auto record = std::make_unique<tag_TbGoods>();
      SetGoodsField(kFieldNumIid, id, *record);
      record->title = u"宝贝";
      records.push_back(manager.Goods().AddUserGoods(account, std::move(record), false));
      ASSERT_NE(records.back(), nullptr);
      if (changed) StampGoods(*records.back());
    }
    // A folder stands where two of the goods files belong: their writes fail.
    for (size_t i = 0; i < 2; ++i) std::filesystem::create_directories(U8(*GoodsFilePath(*records[i])));
    const std::string written = U8(*GoodsFilePath(*records[2]));
    const size_t boxesBefore = prompt.Boxes().size();

    manager.Exit();
    const std::vector<Box> boxes = prompt.Boxes();
    std::vector<std::pair<int, int>> ranges;
    bool cancelOff = false;
    for (const CHeadlessWait::Call& call : jobs.Calls()) {
      if (call.kind == CHeadlessWait::Call::Kind::kSetRange) ranges.emplace_back(call.low, call.high);
      if (call.kind == CHeadlessWait::Call::Kind::kEnableCancel) cancelOff = !call.flag;
    }
    if (!changed) {
      EXPECT_TRUE(jobs.Calls().empty()) << "a dialog for nothing to write";
      EXPECT_EQ(boxes.size(), boxesBefore);
      EXPECT_FALSE(std::filesystem::exists(written));
      continue;
    }
    EXPECT_EQ(jobs.Texts(), std::vector<tstring>{T("正在保存修改过的宝贝，请稍候……")});
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_TRUE(cancelOff);
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_EQ(boxes.back().text, T("2件宝贝无法写入磁盘：") + GetSystemErrorText(EISDIR) + T("\r\n这些宝贝的修改没有保存。"));
    EXPECT_EQ(boxes.back().type, kMbOk | kMbIconError);
    EXPECT_TRUE(std::filesystem::is_regular_file(written));
    // Each record that could not be written is logged once, with its attempts at the end.
    const std::string log = LogText(logPath_);
    for (const char* id : {"8100001", "8100002"}) {
      const std::string failed = std::string("goods ") + id + " of " + linktest::kSeller + " could not be saved";
      EXPECT_NE(log.find(failed), std::string::npos) << log;
      EXPECT_EQ(log.find(failed), log.rfind(failed)) << "logged more than once: " << log;
      EXPECT_NE(log.find(std::string("goods ") + linktest::kSeller + "/" + id + " still not saved after 1 failed attempts"),
                std::string::npos)
          << log;
    }
  }
}

// The description builder saves for a record the store does not hold (deleted meanwhile): the
// seller is told that nothing was saved, never left to believe it was.
TEST_F(ManagerTest, ADescriptionSavedForNoRecordIsTold) {
  manager.Accounts().SelectUser(T(linktest::kSeller));
  const size_t boxes = prompt.Boxes().size();
  manager.SaveDescriptionHtml(0, 424242, u"<p>没有这件宝贝</p>", true);
  ASSERT_EQ(prompt.Boxes().size(), boxes + 1);
  EXPECT_EQ(prompt.Boxes().back().text, T("描述没有保存：本地仓库里已经没有这件宝贝。"));
}

// A write that the timed save handed over may keep the disk busy for minutes: the exit's dialog
// is up before anything waits for it, and its bar counts it.
TEST_F(ManagerInitTest, TheExitShowsItsDialogBeforeItWaitsForWritesOnTheirWay) {
  CTbManager manager(nullptr, BinFolder());
  CStoreWriter& writer = manager.Goods().Writer();
  std::atomic<bool> shown{false};
  std::atomic<bool> inFlightWhenShown{false};
  WatchingJobRunner jobs([&] {
    inFlightWhenShown.store(!writer.Idle());
    shown.store(true);
  });
  ASSERT_EQ(manager.Init(&shell, &prompt, &jobs), 1);
  tag_TbUser* account = manager.Accounts().FindOrAddUser(T(linktest::kSeller));
  ASSERT_NE(account, nullptr);
  auto fresh = std::make_unique<tag_TbGoods>();
  SetGoodsField(kFieldNumIid, u"8200001", *fresh);
  fresh->title = u"宝贝";
  tag_TbGoods* record = manager.Goods().AddUserGoods(account, std::move(fresh), false);
  ASSERT_NE(record, nullptr);
  StampGoods(*record);
  const std::string file = U8(*GoodsFilePath(*record));
  // The timed save hands the record over; the writer holds its write in flight.
  writer.HoldPasses(true);
  EXPECT_FALSE(manager.Goods().SaveUnsavedGoodsSlice());
  ASSERT_TRUE(test_wait::WaitUntil([&] { return writer.QueuedBytes() == 0; }));

  // The disk goes on once the dialog is up and has counted what it waits for (or, when the exit
  // waited first, after the ceiling).
  std::thread disk([&] {
    test_wait::WaitUntil([&] {
      if (!shown.load()) return false;
      for (const CHeadlessWait::Call& call : jobs.jobs.Calls())
        if (call.kind == CHeadlessWait::Call::Kind::kSetRange) return true;
      return false;
    });
    writer.HoldPasses(false);
  });
  manager.Exit();
  disk.join();

  EXPECT_TRUE(shown.load()) << "no dialog for a write on its way";
  EXPECT_TRUE(inFlightWhenShown.load()) << "the exit waited for the writer before its dialog showed";
  std::vector<std::pair<int, int>> ranges;
  int last = -1;
  for (const CHeadlessWait::Call& call : jobs.jobs.Calls()) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetRange) ranges.emplace_back(call.low, call.high);
    if (call.kind == CHeadlessWait::Call::Kind::kSetPos) last = call.low;
  }
  EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(last, 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

}  // namespace
}  // namespace managertest
