// Named threads: created suspended, their start and end logged, exceptions turned into an
// abnormal end, the exit event as stop signal, and threads that will not stop left to run on
// (never killed) while what they use stays alive.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "test_thread_support.h"
#include "velqor/foundation/ordered_work.h"
#include "velqor/foundation/threads.h"

namespace {

using foundation_test::LogCaptureTest;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using ThreadTest = LogCaptureTest;

struct Gate {
  std::atomic<bool> ran{false};
  platform::Event go;
};

int32_t ReturnSeven(void* p) {
  static_cast<Gate*>(p)->ran = true;
  return 7;
}

TEST_F(ThreadTest, RunsOnlyOnceResumedAndLogsItsStartAndNormalEnd) {
  StartLog(8);
  Gate gate;
  CThread thread(u"Probe::Seven");
  ASSERT_TRUE(thread.Start(&gate, &ReturnSeven));
  EXPECT_NE(thread.ThreadId(), 0u);
  EXPECT_FALSE(thread.Start(&gate, &ReturnSeven));  // one thread per object
  EXPECT_FALSE(gate.ran);
  EXPECT_FALSE(thread.WaitForEnd(0));
  thread.Resume();
  ASSERT_TRUE(thread.WaitForEnd(platform::kInfinite));
  EXPECT_TRUE(gate.ran);
  EXPECT_EQ(thread.ExitCode(), 7);
  const std::string log = LogText();
  EXPECT_TRUE(std::regex_search(log, std::regex("线程 +[0-9]+；起始位置 0x[0-9a-f]{8,}；名称 Probe::Seven\r\n"))) << log;
  EXPECT_TRUE(Contains(log, "线程 Probe::Seven 正常退出 7\r\n")) << log;
  thread.CloseHandles();
  EXPECT_EQ(thread.ThreadId(), 0u);
  EXPECT_FALSE(thread.HasThread());
}

int32_t Throws(void*) { throw std::runtime_error("job failed"); }
int32_t ReturnsAbnormal(void*) { return kThreadAbnormalEnd; }

TEST_F(ThreadTest, AnExceptionEndsTheThreadAbnormallyAndTheProgramGoesOn) {
  StartLog(6);
  for (ThreadProc procedure : {&Throws, &ReturnsAbnormal}) {
    CThread thread(u"Probe::Abnormal");
    ASSERT_TRUE(thread.Start(nullptr, procedure));
    thread.Resume();
    ASSERT_TRUE(thread.WaitForEnd(platform::kInfinite));
    EXPECT_EQ(thread.ExitCode(), kThreadAbnormalEnd);
  }
  const std::string log = LogText();
  EXPECT_TRUE(std::regex_search(log, std::regex("名称 Probe::Abnormal\r\n"))) << log;
  const std::regex abnormal("线程 Probe::Abnormal 异常退出\r\n");
  EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), abnormal), std::sregex_iterator()), 2) << log;
  EXPECT_FALSE(Contains(log, "正常退出")) << log;
}

TEST_F(ThreadTest, AtTheDefaultLevelOnlyAbnormalEndsAreLogged) {
  StartLog(2);
  for (ThreadProc procedure : {&ReturnSeven, &Throws}) {
    Gate gate;
    CThread thread(u"Probe::Quiet");
    ASSERT_TRUE(thread.Start(&gate, procedure));
    thread.Resume();
    thread.WaitForEnd(platform::kInfinite);
  }
  const std::string log = LogText();
  EXPECT_FALSE(Contains(log, "起始位置")) << log;
  EXPECT_FALSE(Contains(log, "正常退出")) << log;
  EXPECT_TRUE(Contains(log, "线程 Probe::Quiet 异常退出")) << log;
}

struct Stubborn {
  platform::Event* stop = nullptr;
  platform::Event release;
  std::atomic<bool> sawStop{false};
};

// Ignores its exit event until released, then reads it once more.
int32_t IgnoresItsStop(void* p) {
  auto* s = static_cast<Stubborn*>(p);
  s->release.Wait(platform::kInfinite);
  s->sawStop = s->stop->IsSet();
  return 0;
}

TEST_F(ThreadTest, AThreadThatIgnoresItsStopIsLeftRunningAfterTheTimeOutAndKeepsItsEvent) {
  StartLog(2);
  Stubborn stubborn;
  CEvtThread* thread = CEvtThread::Create(&IgnoresItsStop, &stubborn, u"Probe::Stubborn", false);
  ASSERT_NE(thread, nullptr);
  stubborn.stop = thread->ExitEvent();
  const std::shared_ptr<platform::Event> ended = thread->EndedEvent();
  thread->Resume();
  EXPECT_EQ(thread->SignalExitWait(20), 1);
  EXPECT_FALSE(thread->HasThread());
  EXPECT_EQ(thread->ThreadId(), 0u);
  EXPECT_EQ(thread->ExitEvent(), nullptr);
  EXPECT_FALSE(ended->IsSet());
  delete thread;  // does not wait: the object no longer has the thread
  // The detached thread still reads its exit event, which its owner no longer holds.
  stubborn.release.Set();
  ASSERT_TRUE(ended->Wait(platform::kInfinite));
  EXPECT_TRUE(stubborn.sawStop);
}

struct Polite {
  platform::Event* stop = nullptr;
};

int32_t StopsWhenAsked(void* p) {
  static_cast<Polite*>(p)->stop->Wait(platform::kInfinite);
  return 3;
}

TEST_F(ThreadTest, AThreadThatStopsWhenAskedEndsAndIsNotReportedAsStuck) {
  for (bool withTimeOut : {true, false}) {
    Polite polite;
    std::unique_ptr<CEvtThread> thread(CEvtThread::Create(&StopsWhenAsked, &polite, u"Probe::Polite", false));
    ASSERT_NE(thread, nullptr);
    polite.stop = thread->ExitEvent();
    thread->Resume();
    EXPECT_EQ(withTimeOut ? thread->SignalExitWait(60000) : thread->SignalExit(), 0);
    EXPECT_TRUE(thread->WaitForEnd(0));
    EXPECT_EQ(thread->ExitCode(), 3);
  }
}

TEST_F(ThreadTest, AThreadThatWasNeverResumedIsReleasedWithoutRunning) {
  Gate gate;
  CThread thread(u"Probe::Never");
  ASSERT_TRUE(thread.Start(&gate, &ReturnSeven));
  thread.CloseHandles();
  EXPECT_FALSE(thread.HasThread());
  ASSERT_TRUE(thread.Start(&gate, &ReturnSeven));  // the object can start another
  {
    CThread destroyed(u"Probe::Never");
    ASSERT_TRUE(destroyed.Start(&gate, &ReturnSeven));
  }
  EXPECT_FALSE(gate.ran);
}

struct SelfCall {
  CEvtThread* thread = nullptr;
  int signalResult = -1;
  platform::Event go;
};

int32_t SignalsAndClosesItself(void* p) {
  auto* s = static_cast<SelfCall*>(p);
  s->go.Wait(platform::kInfinite);
  s->signalResult = s->thread->SignalExit() + 10 * s->thread->SignalExitWait(10);
  CloseThread(s->thread);  // refused: the object stays
  return s->thread->ExitEvent()->IsSet() ? 1 : 0;
}

TEST_F(ThreadTest, SignallingOrClosingFromInsideTheThreadOnlyLogs) {
  StartLog(1);
  SelfCall call;
  CEvtThread* thread = CEvtThread::Create(&SignalsAndClosesItself, &call, u"Probe::Self", false);
  ASSERT_NE(thread, nullptr);
  call.thread = thread;
  thread->Resume();
  call.go.Set();
  CloseThread(thread);  // waits for the end, then deletes
  EXPECT_EQ(call.signalResult, 0);
  const std::string log = LogText();
  EXPECT_TRUE(std::regex_search(log, std::regex("不可以线程内部调用SignalExit Probe::Self [0-9]+\r\n"))) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("不可在线程内部调用CloseThread Probe::Self [0-9]+\r\n"))) << log;
}

class DeletionProbe : public CThread {
 public:
  DeletionProbe(std::atomic<bool>* deleted) : CThread(u"Probe::AutoDelete"), deleted_(deleted) {}
  ~DeletionProbe() override { *deleted_ = true; }

 private:
  std::atomic<bool>* deleted_;
};

int32_t WaitsForGo(void* p) {
  static_cast<platform::Event*>(p)->Wait(platform::kInfinite);
  return 0;
}

TEST_F(ThreadTest, AnAutoDeleteThreadDeletesItsObjectBeforeItCountsAsEnded) {
  std::atomic<bool> deleted{false};
  platform::Event go;
  auto* probe = new DeletionProbe(&deleted);
  probe->SetAutoDelete(true);
  ASSERT_TRUE(probe->Start(&go, &WaitsForGo));
  const std::shared_ptr<platform::Event> ended = probe->EndedEvent();
  probe->Resume();  // from here the thread owns the object
  platform::Event other;
  EXPECT_EQ(platform::Event::WaitAny({&other, ended.get()}, 0), platform::kWaitTimeout);
  go.Set();
  EXPECT_EQ(platform::Event::WaitAny({&other, ended.get()}, platform::kInfinite), 1);
  EXPECT_TRUE(deleted);
}

// Pieces done by helpers and by the caller: each exactly once, each result there when the caller
// takes it, in order; the pieces known all at once, or a few at a time while helpers already do the
// first ones (a folder listed while its first files are read).
TEST(OrderedWorkTest, EveryPieceIsDoneOnceAndReadyWhenTaken) {
  for (const bool inSteps : {false, true}) {
    for (const unsigned mostHelpers : {0u, 1u, 3u}) {
      SCOPED_TRACE(testing::Message() << (inSteps ? "in steps" : "at once") << ", most helpers " << mostHelpers);
      constexpr size_t kPieces = 3000;
      std::vector<std::atomic<int>> runs(kPieces);
      std::vector<size_t> results(kPieces, 0);
      {
        COrderedWork work(
            [&](size_t i) {
              runs[i].fetch_add(1);
              results[i] = i * 5 + 2;
            },
            mostHelpers);
        if (inSteps)
          for (size_t known = 7; known < kPieces; known += 7 + known % 13) work.MakeKnown(known);
        work.MakeKnown(kPieces);
        work.AllKnown();
        for (size_t i = 0; i < kPieces; ++i) {
          work.WaitFor(i);
          ASSERT_EQ(results[i], i * 5 + 2);
        }
        work.WaitFor(kPieces);  // not known: nothing to wait for
      }
      for (size_t i = 0; i < kPieces; ++i) ASSERT_EQ(runs[i].load(), 1) << "piece " << i;
    }
  }
}

// A caller that stops taking early: pieces nobody claimed are not done after the work ended.
TEST(OrderedWorkTest, EndingEarlyLeavesUnclaimedPiecesUndone) {
  constexpr size_t kPieces = 5000;
  std::atomic<size_t> done{0};
  std::vector<std::atomic<int>> runs(kPieces);
  {
    COrderedWork work(
        [&](size_t i) {
          runs[i].fetch_add(1);
          done.fetch_add(1);
        },
        2);
    work.MakeKnown(kPieces);
    work.AllKnown();
    work.WaitFor(9);
  }
  const size_t afterEnd = done.load();
  EXPECT_GE(afterEnd, 10u);
  for (size_t i = 0; i < kPieces; ++i) ASSERT_LE(runs[i].load(), 1);
  EXPECT_EQ(done.load(), afterEnd);  // the helpers have ended with the work
}

// A piece under way on a helper that cannot end before a later piece is done: the caller waiting
// for it does the later pieces itself rather than sleep (sleeping, it would wait for ever). The
// caller waits until the helper holds the first piece, so that it is the helper's.
TEST(OrderedWorkTest, CallerDoesLaterPiecesWhileHelperHoldsTheOneAwaited) {
  constexpr size_t kPieces = 64;  // enough for a helper to start
  std::atomic<bool> firstHeld{false};
  std::atomic<bool> lastDone{false};
  std::atomic<int> runs{0};
  COrderedWork work(
      [&](size_t i) {
        runs.fetch_add(1);
        if (i == 0) {
          firstHeld.store(true);
          firstHeld.notify_all();
          lastDone.wait(false);
        } else if (i == kPieces - 1) {
          lastDone.store(true);
          lastDone.notify_all();
        }
      },
      1);
  work.MakeKnown(kPieces);
  work.AllKnown();
  firstHeld.wait(false);
  work.WaitFor(0);
  work.WaitFor(kPieces - 1);
  EXPECT_TRUE(lastDone.load());
  EXPECT_EQ(runs.load(), int(kPieces));
}

// Helpers that did every known piece wait for more: pieces made known later reach them (the caller
// here does none itself; many rounds, so that the helper is often asleep when they come), and once
// all are known, or the work ends, they end (else the work's end would wait for them for ever).
TEST(OrderedWorkTest, HelpersWaitingForMorePiecesGetThemAndEndWithTheWork) {
  constexpr size_t kRounds = 300;
  constexpr size_t kPiecesARound = 64;
  for (const bool allKnown : {true, false}) {
    std::atomic<size_t> done{0};
    {
      COrderedWork work(
          [&](size_t) {
            done.fetch_add(1);
            done.notify_all();
          },
          1);
      for (size_t round = 1; round <= kRounds; ++round) {
        work.MakeKnown(round * kPiecesARound);
        for (size_t seen = done.load(); seen < round * kPiecesARound; seen = done.load()) done.wait(seen);
      }
      if (allKnown) work.AllKnown();
    }
    EXPECT_EQ(done.load(), kRounds * kPiecesARound);
  }
}

// Helpers start only as the pieces made known are worth them: a few pieces are all done by the
// caller, many by helpers besides it, never by more helpers than asked for. Each helper, and only
// a helper, runs the start given once before its first piece.
TEST(OrderedWorkTest, HelpersStartAsThePiecesKnownAreWorthThem) {
  struct Case {
    size_t pieces;
    unsigned mostHelpers;
    size_t mostThreads;  // the caller's included
  };
  for (const Case& c : {Case{3, 3, 1}, Case{31, 3, 1}, Case{5000, 0, 1}, Case{5000, 2, 3}}) {
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::multiset<std::thread::id> started;
    int piecesBeforeStart = 0;
    const std::thread::id caller = std::this_thread::get_id();
    {
      COrderedWork work(
          [&](size_t) {
            std::lock_guard<std::mutex> guard(lock);
            threads.insert(std::this_thread::get_id());
            if (std::this_thread::get_id() != caller && !started.count(std::this_thread::get_id())) ++piecesBeforeStart;
          },
          c.mostHelpers,
          [&] {
            std::lock_guard<std::mutex> guard(lock);
            started.insert(std::this_thread::get_id());
          });
      work.MakeKnown(c.pieces);
      work.AllKnown();
      work.WaitFor(c.pieces - 1);
    }
    SCOPED_TRACE(testing::Message() << c.pieces << " pieces, at most " << c.mostHelpers << " helpers");
    EXPECT_LE(threads.size(), c.mostThreads);
    if (c.mostThreads == 1) {
      EXPECT_EQ(*threads.begin(), caller);
    }
    EXPECT_EQ(piecesBeforeStart, 0);
    EXPECT_EQ(started.count(caller), 0u);
    EXPECT_EQ(std::set<std::thread::id>(started.begin(), started.end()).size(), started.size()) << "a start run twice";
    EXPECT_LE(started.size(), c.mostHelpers);
  }
}

}  // namespace
