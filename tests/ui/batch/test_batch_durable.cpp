// A kill -9 after the window showed changes as done: a child process of this test program (the
// real manager with its thread, the plug-in and the simulator) changes prices with "保存" in the
// batch dialog and leaves the dialog open, publishes a new item (which takes the marketplace's id),
// uploads a changed record and changes many records in place on the window thread for the timed
// save to write, then waits. Once the changes are on disk the child is killed with SIGKILL, and the
// store it leaves is read again: every change is there, each record once, every goods file reads
// whole, and the records the batch changed show as changed, to be uploaded.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <QLineEdit>
#include <QPushButton>

#include "platform/atomic_file.h"
#include "tests/ui/batch/batch_test_support.h"
#include "tests/wait_until.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/app/goods_save_timer.h"
#include "velqor/ui/batch/batch_dialog.h"
#include "velqor/ui/batch/batch_edit_page.h"
#include "velqor/ui/command_ids.h"

extern char** environ;

namespace batchtest {
namespace {

namespace fs = std::filesystem;

// Where the child writes what it did; set by the parent only.
constexpr char kReportVariable[] = "VELQOR_CRASH_REPORT";
// Records the child changes on the window thread, for the timed save to write.
constexpr int kMarkedOnWindow = 60;
constexpr char kChildTest[] = "BatchCrashChild.ChangesThenWaitsToBeKilled";

// The report: "root <store root>", "account <name>", then "goods <num_iid> <state> <price> <title>"
// per record as the window shows it, "priced <num_iid>" per record the batch dialog changed, and
// "end" last.
struct Expected {
  int state;
  std::string price;
  std::string title;
};
struct Report {
  std::string root;
  std::string account;
  std::map<std::string, Expected> goods;
  std::vector<std::string> priced;  // the ids the batch dialog changed
  bool complete = false;
};

Report ReadReport(const std::string& path) {
  Report report;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "root") std::getline(words >> std::ws, report.root);
    else if (kind == "account") std::getline(words >> std::ws, report.account);
    else if (kind == "end") report.complete = true;
    else if (kind == "priced") report.priced.emplace_back(line.substr(7));
    else if (kind == "goods") {
      std::string id;
      Expected expected;
      words >> id >> expected.state >> expected.price;
      std::getline(words >> std::ws, expected.title);
      report.goods[id] = expected;
    }
  }
  return report;
}

using BatchCrashChild = ManagerBatchTest;

// Runs only as the child of the test below.
TEST_F(BatchCrashChild, ChangesThenWaitsToBeKilled) {
  const char* reportPath = std::getenv(kReportVariable);
  if (!reportPath) GTEST_SKIP() << "the child of BatchCrashTest";

  // Three records whose prices the batch dialog changes: in step with the shop, in its stock, and
  // one whose last upload failed.
  std::vector<tag_TbGoods*> priced;
  for (const int32_t state : {kUploadInStep, kUploadInStock, kUploadChangedFailed}) {
    std::unique_ptr<tag_TbGoods> goods = NewGoods();
    goods->uploadState = state;
    priced.push_back(manager.Goods().AddUserGoods(account, std::move(goods), true));
  }
  // A new item to publish, and one that is published, changed and uploaded again.
  tag_TbGoods* fresh = QueueNewGoods();
  tag_TbGoods* changed = QueueNewGoods();
  ASSERT_TRUE(fresh && changed);
  ASSERT_TRUE(manager.StartTbProc());
  ASSERT_TRUE(PumpUntil([this] { return QueueWorkedOff(*account); }));
  ASSERT_EQ(changed->uploadState, kUploadInStep);
  // The seller changes it: the change is on disk (as the timed save writes it), then it is queued.
  manager.Queue().SetUploadState(account, changed, kUploadChanged);
  changed->title = T("改过的标题 雪纺连衣裙");
  StampGoods(*changed);
  ASSERT_EQ(manager.Goods().SaveGoodsNow({changed}), 0);
  ASSERT_EQ(manager.Queue().QueueGoodsUpload(account, changed), 1);
  ASSERT_TRUE(PumpUntil([this] { return QueueWorkedOff(*account); }));

  // "保存" on the field form with a new price; the dialog stays open.
  CTbBatchDlg dialog(0, priced, 3, BatchDialogHost{manager, prompt, jobs}, nullptr);
  dialog.show();
  dialog.EditPage()->Fill();
  Control<QLineEdit>(dialog.EditPage(), editor_ids::kIdPrice)->setText(QStringLiteral("88.00"));
  Control<QPushButton>(&dialog, batch_ids::kOk)->click();
  ASSERT_EQ(U8(priced[0]->price), "88.00");

  // Many records changed in place on the window thread, as its commands change them: the timed
  // save, driven as the program drives it, writes them.
  std::vector<tag_TbGoods*> marked;
  for (int i = 0; i < kMarkedOnWindow; ++i) marked.push_back(manager.Goods().AddUserGoods(account, NewGoods(), true));
  for (tag_TbGoods* record : marked) {
    ASSERT_NE(record, nullptr);
    record->title = T("窗口里改过的标题 ") + record->num_iid;
    manager.Queue().MarkGoodsChanged(*record);
  }
  CGoodsSaveTimer saver(manager.Goods(), nullptr);
  saver.Start();

  // What the window shows now.
  std::vector<tag_TbGoods*> shown{priced[0], priced[1], priced[2], fresh, changed};
  shown.insert(shown.end(), marked.begin(), marked.end());
  std::ofstream report(std::string(reportPath) + ".part");
  report << "root " << U8(StoreRoot()) << "\naccount " << U8(account->name) << "\n";
  for (tag_TbGoods* record : shown)
    report << "goods " << U8(record->num_iid) << " " << record->uploadState << " " << U8(record->price) << " "
           << U8(record->title) << "\n";
  for (tag_TbGoods* record : priced) report << "priced " << U8(record->num_iid) << "\n";
  report << "end\n";
  report.close();
  fs::rename(std::string(reportPath) + ".part", reportPath);
  // Killed here; the window's events and the manager thread keep running meanwhile.
  for (;;) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// What the store's goods folder holds, read as the store reads it; empty for a file that does
// not read.
std::map<std::string, std::unique_ptr<tag_TbGoods>> GoodsOnDisk(const std::string& goodsFolder) {
  std::map<std::string, std::unique_ptr<tag_TbGoods>> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(goodsFolder, error))
    files[entry.path().filename().string()] = LoadGoodsCsv(T(entry.path().string()));
  return files;
}

bool Matches(const std::map<std::string, std::unique_ptr<tag_TbGoods>>& files, const Report& report) {
  for (const auto& [id, expected] : report.goods) {
    const auto file = files.find(id + ".csv");
    if (file == files.end() || !file->second) return false;
    const tag_TbGoods& record = *file->second;
    if (U8(record.num_iid) != id || record.uploadState != expected.state || U8(record.price) != expected.price ||
        U8(record.title) != expected.title)
      return false;
  }
  return true;
}

TEST(BatchCrashTest, AJobsChangesAnUploadAndANewItemSurviveAKill) {
  BatchTestApp();
  char folder[] = "/tmp/velqor_crash_report_XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string reportPath = std::string(folder) + "/report";

  // The child is this program again, running only the child's test.
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  self[length] = '\0';
  const std::string filter = std::string("--gtest_filter=") + kChildTest;
  char* const arguments[] = {self, const_cast<char*>(filter.c_str()), nullptr};
  std::vector<std::string> environment;
  for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
  environment.push_back(std::string(kReportVariable) + "=" + reportPath);
  std::vector<char*> environmentPointers;
  for (std::string& variable : environment) environmentPointers.push_back(variable.data());
  environmentPointers.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, self, nullptr, nullptr, arguments, environmentPointers.data()), 0);

  // A child that ended on its own failed: the wait ends at once, without the condition.
  const auto waitFor = [&](const std::function<bool()>& done, std::chrono::milliseconds limit) {
    bool ended = false;
    const bool held = test_wait::WaitUntil(
        [&] {
          if (done()) return true;
          if (::waitpid(child, nullptr, WNOHANG) == child) ended = true;
          return ended;
        },
        limit);
    if (ended) child = 0;
    return held && !ended;
  };
  Report report;
  const std::chrono::milliseconds patience(ui_test::kPatienceMs);
  const bool reported = waitFor([&] { return (report = ReadReport(reportPath)).complete; }, patience);
  std::string goodsFolder;
  bool onDisk = false;
  if (reported) {
    goodsFolder = report.root + "/data/" + report.account + "/Goods";
    // What the window showed as done reaches the disk without the program ending.
    onDisk = waitFor([&] { return Matches(GoodsOnDisk(goodsFolder), report); }, patience);
  }
  if (child != 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  ASSERT_TRUE(reported) << "the child did not make its changes";
  ASSERT_EQ(report.goods.size(), size_t(5 + kMarkedOnWindow));
  ASSERT_EQ(report.priced.size(), 3u);
  EXPECT_TRUE(onDisk) << "the changes did not reach the disk";

  // The store as the next start reads it: each change held, one record each, every file whole.
  const std::map<std::string, std::unique_ptr<tag_TbGoods>> files = GoodsOnDisk(goodsFolder);
  EXPECT_TRUE(Matches(files, report));
  EXPECT_EQ(files.size(), report.goods.size()) << "a record is there twice, or a file is left over";
  for (const auto& [name, record] : files) {
    EXPECT_NE(record, nullptr) << name << " does not read";
    EXPECT_FALSE(platform::IsAtomicWriteTempName(name)) << name;
  }
  CAccountStore accounts(nullptr, nullptr);
  CPictureStore pictures;
  tag_PageLvColumnSet keys;
  CGoodsStore store(accounts, pictures, keys);
  tag_TbUser* loaded = store.LoadUserGoods(T(report.root + "/data/" + report.account), nullptr, T(report.account));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->goods.size(), report.goods.size());
  // The records the batch changed show as changed and go into the upload queue.
  CUploadQueue queue(accounts, nullptr);
  for (const std::string& id : report.priced) {
    SCOPED_TRACE(id);
    tag_TbGoods* record = store.FindUserGoods(loaded, std::stoll(id));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->uploadState, kUploadChanged);
    EXPECT_EQ(queue.QueueGoodsUpload(loaded, record), 1);
  }

  std::error_code ignored;
  fs::remove_all(report.root, ignored);
  fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace batchtest
