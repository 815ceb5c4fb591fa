// The job framework without windows: the headless runner that tests of jobs use, and the
// common worker guard.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "test_thread_support.h"
#include "velqor/foundation/headless_wait.h"

namespace {

using foundation_test::LogCaptureTest;
using Call = CHeadlessWait::Call;
using Kind = CHeadlessWait::Call::Kind;

// Counts to ten, one position at a time, stopping early when told to.
class CountingJob : public CWaitObject {
 public:
  void OnInit(IWait& wait) override {
    initThread = std::this_thread::get_id();
    CWaitObject::OnInit(wait);
    wait.SetRange(0, 10, true);
  }
  void Run(IWait& wait, platform::Event& stop) override {
    runThread = std::this_thread::get_id();
    for (int i = 1; i <= 10 && !stop.IsSet(); ++i) {
      wait.SetPos(i);
      last = i;
    }
    wait.SetText(stop.IsSet() ? u"stopped" : u"done");
  }
  std::thread::id initThread, runThread;
  std::atomic<int> last{0};
};

TEST(HeadlessWait, RunsAJobToItsEndAndRecordsItsReportsInOrder) {
  CHeadlessWait runner;
  CountingJob job;
  EXPECT_EQ(runner.Run(job), 1);
  EXPECT_EQ(job.initThread, std::this_thread::get_id());
  EXPECT_NE(job.runThread, std::this_thread::get_id());
  EXPECT_EQ(runner.Texts(), (std::vector<tstring>{CWaitObject::kDefaultWaitText, u"done"}));
  const std::vector<Call> calls = runner.Calls();
  ASSERT_EQ(calls.size(), 13u);
  EXPECT_EQ(calls[1].kind, Kind::kSetRange);
  EXPECT_EQ(calls[1].high, 10);
  EXPECT_TRUE(calls[1].flag);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(calls[static_cast<size_t>(i) + 1].kind, Kind::kSetPos);
    EXPECT_EQ(calls[static_cast<size_t>(i) + 1].low, i);
  }
}

TEST(HeadlessWait, CancellingSetsTheStopEventAndTheRunAnswersTwo) {
  CHeadlessWait runner;
  runner.OnCall([&runner](const Call& call) {
    if (call.kind == Kind::kSetPos && call.low == 3) runner.Cancel();
  });
  CountingJob job;
  EXPECT_EQ(runner.Run(job), 2);
  EXPECT_EQ(job.last, 3);
  EXPECT_EQ(runner.Texts().back(), u"stopped");

  // The next run starts afresh.
  runner.OnCall(nullptr);
  CountingJob again;
  EXPECT_EQ(runner.Run(again), 1);
  EXPECT_EQ(again.last, 10);
}

TEST(HeadlessWait, ACancelBeforeTheRunStopsTheJobAtOnce) {
  CHeadlessWait runner;
  runner.Cancel();
  CountingJob job;
  EXPECT_EQ(runner.Run(job), 2);
  EXPECT_EQ(job.last, 0);
}

// A sliced work with this many slices, each reporting its number as the position.
class CountingSlices : public ISlicedWork {
 public:
  explicit CountingSlices(int slices) : slices_(slices) {}
  bool RunSlice(IWait& wait, std::chrono::steady_clock::time_point) override {
    wait.SetPos(++ran);
    return ran == slices_;
  }
  int ran = 0;

 private:
  int slices_;
};

// As under the dialog, where no cancel button shows before it, a sliced work's first slice runs at
// once; a cancel, also one made before the run, stops the work before its next slice, and one that
// came too late for that is not left for the next run.
TEST(HeadlessWait, ASlicedWorkRunsItsFirstSliceAtOnceAndACancelStopsItBeforeTheNext) {
  CHeadlessWait runner;
  runner.Cancel();
  CountingSlices before(3);
  EXPECT_EQ(runner.RunSliced(before), 2);
  EXPECT_EQ(before.ran, 1);

  runner.OnCall([&](const Call& call) {
    if (call.kind == Kind::kSetPos && call.low == 2) runner.Cancel();
  });
  CountingSlices during(5);
  EXPECT_EQ(runner.RunSliced(during), 2);
  EXPECT_EQ(during.ran, 2);

  runner.OnCall(nullptr);
  runner.Cancel();
  CountingSlices tooLate(1);
  EXPECT_EQ(runner.RunSliced(tooLate), 1);
  CountingSlices next(3);
  EXPECT_EQ(runner.RunSliced(next), 1);
  EXPECT_EQ(next.ran, 3);
  EXPECT_EQ(runner.SlicedRuns(), 4);
}

class AskingJob : public CWaitObject {
 public:
  void Run(IWait& wait, platform::Event&) override {
    for (int i = 0; i < 3; ++i) answers.push_back(wait.MessageBox(u"继续吗？", u"提示", kMbYesNo | kMbIconQuestion));
  }
  std::vector<int> answers;
};

TEST(HeadlessWait, AnswersMessageBoxesFromItsScriptAndRecordsThem) {
  CHeadlessWait runner;
  runner.ScriptAnswers({kIdYes, kIdNo}, kIdCancel);
  AskingJob job;
  EXPECT_EQ(runner.Run(job), 1);
  EXPECT_EQ(job.answers, (std::vector<int>{kIdYes, kIdNo, kIdCancel}));
  const std::vector<Call> calls = runner.Calls();
  ASSERT_EQ(calls.back().kind, Kind::kMessageBox);
  EXPECT_EQ(calls.back().text, u"继续吗？");
  EXPECT_EQ(calls.back().caption, u"提示");
  EXPECT_EQ(calls.back().type, kMbYesNo | kMbIconQuestion);
  EXPECT_EQ(calls.back().answer, kIdCancel);
}

// Reports through the second bar when there is one, else through the first.
class TwoBarJob : public CWaitObject {
 public:
  void Run(IWait& wait, platform::Event&) override {
    if (IWait2* two = wait.GetWait2()) {
      two->SetRange2(0, 4, true);
      two->SetPos2(4);
      two->ShowDetail(true);
      two->SetDetailText(u"第4件");
    } else {
      wait.SetRange(0, 4, true);
      wait.SetPos(4);
    }
  }
};

TEST(HeadlessWait, OffersTheSecondBarOnlyForTheTwoBarDialog) {
  CHeadlessWait runner;
  IJobRunner& jobs = runner;
  TwoBarJob job;
  EXPECT_EQ(jobs.RunWaitDialog(job), 1);
  std::vector<Call> calls = runner.Calls();
  EXPECT_EQ(calls.back().kind, Kind::kSetPos);
  EXPECT_EQ(jobs.RunWaitDialog2(job), 1);
  calls = runner.Calls();
  EXPECT_EQ(calls.back().kind, Kind::kSetDetailText);
  EXPECT_EQ(calls.back().text, u"第4件");
}

class ThrowingJob : public CWaitObject {
 public:
  void Run(IWait&, platform::Event&) override { throw std::runtime_error("broken"); }
};

using JobGuardTest = LogCaptureTest;

TEST_F(JobGuardTest, AJobThatThrowsIsLoggedAndCountsAsNotFinished) {
  StartLog(1);
  CHeadlessWait runner;
  ThrowingJob job;
  EXPECT_EQ(runner.Run(job), 2);
  EXPECT_NE(LogText().find("WaitDialog异常！\r\n"), std::string::npos) << LogText();
}

}  // namespace
