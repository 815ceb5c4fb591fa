// The status-bar job runner against a stand-in for the main window: reports reach the window
// on its own thread, boxes are asked there, and closing the window stops the job before the
// runner returns.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "test_thread_support.h"
#include "velqor/foundation/wait_no_ui.h"

namespace {

using foundation_test::LogCaptureTest;

// The main window's side: a queue of posted calls that the "user-interface thread" (the test's
// thread) runs while it processes events. Calls posted after the window closed are dropped.
class StatusBarStandIn : public IStatusBarJobView, public IPrompt {
 public:
  void PostToUi(std::function<void()> call) override {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    queue_.push_back(std::move(call));
    queued_.Set();
  }
  void SetJobText(tstring_view text) override {
    OnUiThread();
    texts.emplace_back(text);
    if (text == closeOnText) closeNow = true;
  }
  void SetJobRange(int low, int high, bool) override {
    OnUiThread();
    range = {low, high};
  }
  void SetJobPos(int position) override {
    OnUiThread();
    positions.push_back(position);
    if (onPosition) onPosition(position);
  }
  IPrompt& JobPrompt() override { return *this; }
  int MessageBox(tstring_view text, tstring_view, unsigned) override {
    OnUiThread();
    asked.emplace_back(text);
    return answer;
  }
  bool ProcessEventsUntil(platform::Event& done) override {
    for (;;) {
      const bool finished = platform::Event::WaitAny({&done, &queued_}, platform::kInfinite) == 0;
      // Calls still queued when the job is done are run too, as the main loop would run them.
      std::deque<std::function<void()>> calls;
      {
        std::lock_guard lock(mutex_);
        calls.swap(queue_);
        queued_.Reset();
      }
      for (auto& call : calls) {
        call();
        if (closeNow) {
          std::lock_guard lock(mutex_);
          closed_ = true;
          return false;
        }
      }
      if (finished) return true;
    }
  }

  std::vector<tstring> texts;
  std::pair<int, int> range{0, 0};
  std::vector<int> positions;
  std::vector<tstring> asked;
  int answer = kIdOk;
  std::function<void(int)> onPosition;
  bool closeNow = false;
  tstring closeOnText = u"\x01none";
  std::thread::id uiThread = std::this_thread::get_id();
  bool offThread = false;

 private:
  void OnUiThread() {
    if (std::this_thread::get_id() != uiThread) offThread = true;
  }
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  platform::Event queued_;
  bool closed_ = false;
};

// Reports its progress, one position after another, until it is told to stop.
class SteppingJob : public IWaitEngine {
 public:
  explicit SteppingJob(int steps) : steps_(steps) {}
  void OnInit(IWait& wait) override {
    initOffThread = std::this_thread::get_id() != caller;
    wait.SetText(u"开始");
    wait.SetRange(0, steps_, true);
  }
  void Run(IWait& wait, platform::Event& stop) override {
    for (int i = 1; i <= steps_; ++i) {
      if (stop.IsSet()) {
        stopped = true;
        break;
      }
      wait.SetPos(i);
      // Wait for the window to show it, so a cancel from there lands before the next step.
      while (!stop.IsSet() && shown.load() < i) std::this_thread::yield();
    }
    wait.SetText(stopped ? u"停止" : u"完成");
    runReturned = true;
  }
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> initOffThread{false};
  std::atomic<int> shown{0};
  std::atomic<bool> stopped{false};
  std::atomic<bool> runReturned{false};

 private:
  const int steps_;
};

TEST(WaitNoUI, RunsTheJobOnItsWorkerAndShowsItsReportsOnTheWindowsThread) {
  StatusBarStandIn bar;
  SteppingJob job(5);
  bar.onPosition = [&job](int position) { job.shown = position; };
  CWaitNoUI runner(job, bar);
  EXPECT_EQ(runner.Run(), 1);
  EXPECT_TRUE(job.initOffThread);  // OnInit runs on the worker here
  EXPECT_FALSE(bar.offThread);
  EXPECT_EQ(bar.texts, (std::vector<tstring>{u"开始", u"完成"}));
  EXPECT_EQ(bar.range, (std::pair<int, int>{0, 5}));
  EXPECT_EQ(bar.positions, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(runner.GetWait2(), nullptr);
}

TEST(WaitNoUI, TheCancelButtonStopsTheJobAndTheRunAnswersTwo) {
  StatusBarStandIn bar;
  SteppingJob job(100);
  CWaitNoUI runner(job, bar);
  bar.onPosition = [&](int position) {
    if (position == 3) runner.Cancel();
    job.shown = position;
  };
  EXPECT_EQ(runner.Run(), 2);
  EXPECT_TRUE(job.stopped);
  EXPECT_EQ(bar.positions, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(bar.texts.back(), u"停止");
}

TEST(WaitNoUI, ClosingTheWindowStopsTheJobAndWaitsForItBeforeReturning) {
  StatusBarStandIn bar;
  SteppingJob job(100);
  bar.onPosition = [&](int position) {
    if (position == 2) bar.closeNow = true;
    job.shown = position;
  };
  CWaitNoUI runner(job, bar);
  EXPECT_EQ(runner.Run(), 2);
  EXPECT_TRUE(job.runReturned);
  EXPECT_TRUE(job.stopped);
}

class OverwriteQuestionJob : public IWaitEngine {
 public:
  void OnInit(IWait&) override {}
  void Run(IWait& wait, platform::Event&) override { answer = wait.MessageBox(u"要覆盖吗？", u"提示", kMbYesNo); }
  std::atomic<int> answer{0};
};

TEST(WaitNoUI, AsksMessageBoxesOnTheWindowsThreadAndHandsBackTheAnswer) {
  StatusBarStandIn bar;
  bar.answer = kIdNo;
  OverwriteQuestionJob job;
  CWaitNoUI runner(job, bar);
  EXPECT_EQ(runner.Run(), 1);
  EXPECT_EQ(job.answer, kIdNo);
  EXPECT_EQ(bar.asked, (std::vector<tstring>{u"要覆盖吗？"}));
  EXPECT_FALSE(bar.offThread);
}

// Shows a text that makes the window close, then asks a box the window never shows.
class CloseThenAskJob : public OverwriteQuestionJob {
 public:
  void Run(IWait& wait, platform::Event& stop) override {
    wait.SetText(u"close");
    OverwriteQuestionJob::Run(wait, stop);
  }
};

TEST(WaitNoUI, AJobWaitingForABoxIsReleasedWhenTheWindowCloses) {
  StatusBarStandIn bar;
  bar.closeOnText = u"close";
  bar.answer = kIdYes;
  CloseThenAskJob job;
  CWaitNoUI runner(job, bar);
  EXPECT_EQ(runner.Run(), 2);
  EXPECT_EQ(job.answer, kIdCancel);
  EXPECT_TRUE(bar.asked.empty());
}

class ThrowingEngine : public IWaitEngine {
 public:
  void OnInit(IWait&) override {}
  void Run(IWait&, platform::Event&) override { throw std::runtime_error("broken"); }
};

using WaitNoUILogTest = LogCaptureTest;

TEST_F(WaitNoUILogTest, AJobThatThrowsEndsTheRunWithTwoAndIsLogged) {
  StartLog(1);
  StatusBarStandIn bar;
  ThrowingEngine job;
  CWaitNoUI runner(job, bar);
  EXPECT_EQ(runner.Run(), 2);
  EXPECT_NE(LogText().find("线程 WaitNoUI::WorkProc 异常退出\r\n"), std::string::npos) << LogText();
}

}  // namespace
