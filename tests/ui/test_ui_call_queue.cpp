// Calls from other threads reach the user-interface thread in the order they were made, with one
// flush for a burst, and a call made on the user-interface thread keeps its place behind them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <thread>
#include <vector>

#include "tests/ui/ui_test_app.h"
#include "velqor/ui/ui_call_queue.h"

namespace {

class UiCallQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ui_test::TestApplication(); }
  // Delivers what other threads posted.
  static void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }
};

TEST_F(UiCallQueueTest, CallsFromThreadsRunInOrderOnTheUiThreadWithOneFlushForABurst) {
  CUiCallQueue queue;
  std::vector<int> seen;
  int flushes = 0;
  queue.SetAfterFlush([&] { ++flushes; });
  const auto uiThread = std::this_thread::get_id();
  bool allOnUi = true;
  // All 1000 posts finish before any event is processed, so the checks below prove that nothing
  // ran on the worker and that Pending counts every call.
  std::thread worker([&] {
    for (int i = 0; i < 1000; ++i)
      queue.Post([&, i] {
        allOnUi = allOnUi && std::this_thread::get_id() == uiThread;
        seen.push_back(i);
      });
  });
  worker.join();
  EXPECT_TRUE(seen.empty()) << "nothing runs on the worker";
  EXPECT_EQ(queue.Pending(), 1000u);
  ui_test::PumpUntil([&] { return seen.size() == 1000u; });
  ASSERT_EQ(seen.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_TRUE(allOnUi);
  // The whole burst ran in one flush, so the after-flush callback fired once.
  EXPECT_EQ(flushes, 1);
}

TEST_F(UiCallQueueTest, ACallOnTheUiThreadRunsAtOnceAfterWhatWasQueuedBeforeIt) {
  CUiCallQueue queue;
  std::vector<int> seen;
  std::thread([&] { queue.Post([&] { seen.push_back(1); }); }).join();
  // A post on the user-interface thread first runs call 1, which is still queued, then its own,
  // both before returning, so the later Pump finds nothing left.
  queue.Post([&] { seen.push_back(2); });
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  Pump();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(UiCallQueueTest, ACallPostedDuringAFlushRunsInThatFlushAfterTheOthers) {
  CUiCallQueue queue;
  std::vector<int> seen;
  std::thread([&] {
    queue.Post([&] {
      seen.push_back(1);
      // Posted from inside a flush, call 3 does not run at once as in the test above; it joins the
      // same flush after call 2.
      queue.Post([&] { seen.push_back(3); });
    });
    queue.Post([&] { seen.push_back(2); });
  }).join();
  ui_test::PumpUntil([&] { return seen.size() == 3u; });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(UiCallQueueTest, AQueueDestroyedBeforeItsFlushDropsItsCalls) {
  bool ran = false;
  {
    CUiCallQueue queue;
    std::thread([&] { queue.Post([&] { ran = true; }); }).join();
  }
  // The queue was destroyed with its call pending, so this Pump runs nothing.
  Pump();
  EXPECT_FALSE(ran);
}

}  // namespace
