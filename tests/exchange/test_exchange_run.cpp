// Starting the exchange-file jobs: the file and folder choosers, the overwrite question, and the
// picture export.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_exchange_support.h"
#include "velqor/store/exchange_run.h"
#include "velqor/store/upload_states.h"

namespace exchange_test {
namespace {

// Each test drives the Run functions with a scripted chooser and prompt and a headless runner,
// over a one-column title template.
class RunTest : public ExchangeStoreTest {
 protected:
  const tag_TbCsvTable table_ = MakeTemplate({{u"宝贝名称", u"title", true}});
  ScriptedChooser chooser_;
  ScriptedPrompt prompt_;
  CHeadlessWait runner_;
};

// The cases trace the save flow. new gets .csv added; an existing old.csv asks, and No sends the
// chooser again, where other.CSV is taken as it is. Cancel or a closed chooser returns 2 with
// nothing written, and old with Yes writes over old.csv.
TEST_F(RunTest, ExportAppendsCsvAndAsksBeforeWritingOverAFile) {
  tag_TbGoods* plain = StorePlainRecord(u"4002", u"普通T恤");
  WriteBytes(Path("old.csv"), "old");

  struct Case {
    std::vector<std::string> names;  // what the chooser answers, in order
    std::vector<int> answers;        // to the overwrite question
    int result;
    std::string writtenFile;         // empty: nothing written
  };
  const Case cases[] = {
      {{"new"}, {}, 1, "new.csv"},
      {{"old.csv", "other.CSV"}, {kIdNo}, 1, "other.CSV"},
      {{"old.csv"}, {kIdCancel}, 2, ""},
      {{}, {}, 2, ""},
      {{"old"}, {kIdYes}, 1, "old.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.empty() ? "closed" : c.names.back());
    chooser_.answers.clear();
    for (const std::string& name : c.names) chooser_.answers.push_back(WidePath(name));
    chooser_.asked.clear();
    prompt_.answers.assign(c.answers.begin(), c.answers.end());
    prompt_.boxes.clear();
    CTbOutCsv job(table_, {plain});
    EXPECT_EQ(RunCsvExport(chooser_, prompt_, runner_, job), c.result);
    // The chooser is asked once per answer, and once even when it is closed, hence the max with 1.
    EXPECT_EQ(chooser_.asked, std::vector<tstring>(std::max<size_t>(c.names.size(), 1), u"save 备份文件（*.csv）"));
    // The questions, then what was written (told once the wait dialog is gone).
    std::vector<tstring> told(c.answers.size(), u"指定的文件已经存在，要覆盖吗？");
    if (!c.writtenFile.empty()) told.push_back(u"成功导出1条记录到文件" + WidePath(c.writtenFile));
    EXPECT_EQ(prompt_.boxes, told);
    EXPECT_EQ(job.Written(), !c.writtenFile.empty());
    if (!c.writtenFile.empty()) {
      EXPECT_EQ(job.File(), WidePath(c.writtenFile));
      EXPECT_EQ(ReadBytes(Path(c.writtenFile)), Utf16File(u"宝贝名称\r\n\"普通T恤\""));
    }
    // Unless it was the target, old.csv keeps its bytes through every case.
    if (c.writtenFile != "old.csv") {
      EXPECT_EQ(ReadBytes(Path("old.csv")), "old");
    }
  }
}

// A closed chooser returns 0 without running the job; an answer runs it and returns 1.
TEST_F(RunTest, ImportAsksForACsvFile) {
  CTbImportCsv job(table_, accounts_, store_, pictures_);
  EXPECT_EQ(RunCsvImport(chooser_, prompt_, runner_, job), 0);
  EXPECT_EQ(chooser_.asked, std::vector<tstring>{u"open CSV文件（*.csv） 请选择CSV文件"});
  EXPECT_TRUE(runner_.Calls().empty());

  WriteBytes(Path("in.csv"), Utf16File(u"宝贝名称\r\n甲"));
  chooser_.answers.push_back(WidePath("in.csv"));
  EXPECT_EQ(RunCsvImport(chooser_, prompt_, runner_, job), 1);
  EXPECT_EQ(job.Imported(), 1);
  // Told by the window's prompt once the job's wait dialog is gone, not through the job's wait.
  EXPECT_EQ(prompt_.boxes, std::vector<tstring>{u"成功导入1条记录"});
}

// A template with no columns returns 0 before any dialog or run, for export and import alike.
TEST_F(RunTest, TemplateWithoutColumnsStartsNothing) {
  const tag_TbCsvTable empty;
  chooser_.answers.push_back(WidePath("x.csv"));
  CTbOutCsv exportJob(empty, {});
  CTbImportCsv importJob(empty, accounts_, store_, pictures_);
  EXPECT_EQ(RunCsvExport(chooser_, prompt_, runner_, exportJob), 0);
  EXPECT_EQ(RunCsvImport(chooser_, prompt_, runner_, importJob), 0);
  EXPECT_TRUE(chooser_.asked.empty());
  EXPECT_TRUE(runner_.Calls().empty());
}

// With no records only a message is given and 0 is returned, and a closed folder dialog also
// returns 0. With a folder, the item pictures are copied as .jpg over any stale copy, the property
// picture is not, and the folder ends with one file per item picture.
TEST_F(RunTest, PictureExportCopiesItemPicturesOnly) {
  CTbImageExport none({});
  EXPECT_EQ(RunImageExport(chooser_, prompt_, runner_, none), 0);
  EXPECT_EQ(prompt_.boxes, std::vector<tstring>{u"请选择要导出图片的记录"});
  EXPECT_TRUE(chooser_.asked.empty());

  tag_TbGoods* rich = StoreRichRecord();
  const GoodsImgList items = GoodsItemImgs(*rich);
  const tstring property = GoodsPropImgs(*rich).front().localId;
  fs::create_directories(Path("photos"));
  WriteBytes(Path("photos/" + Narrow(items.front().localId) + ".jpg"), "stale");
  CTbImageExport job({rich, StorePlainRecord(u"4002", u"普通T恤")});

  EXPECT_EQ(RunImageExport(chooser_, prompt_, runner_, job), 0);  // the folder dialog was closed
  EXPECT_EQ(chooser_.asked, std::vector<tstring>{u"folder"});

  chooser_.answers.push_back(WidePath("photos"));
  EXPECT_EQ(RunImageExport(chooser_, prompt_, runner_, job), 1);
  EXPECT_EQ(prompt_.boxes.back(), u"成功导出" + Wide(std::to_string(items.size())) + u"张图片到" + WidePath("photos"));
  for (const tag_GoodsImg& picture : items) {
    SCOPED_TRACE(Narrow(picture.localId));
    EXPECT_EQ(ReadBytes(Path("photos/" + Narrow(picture.localId) + ".jpg")), ReadBytes(PictureFile(picture.localId)));
  }
  EXPECT_FALSE(fs::exists(Path("photos/" + Narrow(property) + ".jpg")));
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("photos")), fs::directory_iterator()), 2);
}

// The job reads the records' picture lists only while it holds them: an upload's end writes the
// record. Stopped while an upload works on one of them, it gives up before reading anything.
TEST_F(RunTest, PictureExportReadsItsRecordsOnlyWhileItHoldsThem) {
  tag_TbGoods* rich = StoreRichRecord();
  const tstring first = GoodsItemImgs(*rich).front().localId;
  fs::create_directories(Path("photos"));
  // rich is queued and its upload started, so the upload queue holds it for the first run.
  CUploadQueue queue(accounts_, nullptr);
  queue.SetUploadState(shopA_, rich, kUploadChanged);
  ASSERT_EQ(queue.QueueGoodsUpload(shopA_, rich), 1);
  tag_UploadGoods* busy = CUploadQueue::StartNextUpload(*shopA_, 1);  // a new entry is due at once
  ASSERT_NE(busy, nullptr);

  CTbImageExport job({rich}, shopA_);
  job.SetFolder(WidePath("photos"));
  // The stop event is set before the run, so while the upload holds rich the job gives up without
  // a single call on its wait.
  CHeadlessWait stopped;
  platform::Event stop;
  stop.Set();
  job.Run(stopped, stop);
  EXPECT_TRUE(stopped.Calls().empty()) << "the job went on without holding its records";

  // Once the upload ends, the job runs with an unset event. Each position update checks under
  // queueLock that rich is held, and after the run the hold must be released.
  CUploadQueue::EndUpload(*shopA_, busy);
  CHeadlessWait wait;
  bool heldWhileRead = true;
  wait.OnCall([&](const CHeadlessWait::Call& call) {
    if (call.kind != CHeadlessWait::Call::Kind::kSetPos) return;
    std::lock_guard<std::mutex> lock(shopA_->queueLock);
    heldWhileRead = heldWhileRead && shopA_->uploadQueue.IsHeld(rich);
  });
  platform::Event go;
  job.Run(wait, go);
  EXPECT_TRUE(heldWhileRead);
  EXPECT_TRUE(fs::exists(Path("photos/" + Narrow(first) + ".jpg")));
  std::lock_guard<std::mutex> lock(shopA_->queueLock);
  EXPECT_FALSE(shopA_->uploadQueue.IsHeld(rich));
}

}  // namespace
}  // namespace exchange_test
