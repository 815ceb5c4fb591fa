#include "platform/semaphore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Takes every count there is; how many.
int Drain(Semaphore& semaphore) {
  int taken = 0;
  while (semaphore.TryAcquire()) ++taken;
  return taken;
}

TEST(Semaphore, CountsReleasesAndIsReadyExactlyWhileAboveZero) {
  Semaphore semaphore;
  EXPECT_FALSE(semaphore.Ready()->IsSet());
  EXPECT_FALSE(semaphore.TryAcquire());

  semaphore.Release(0);
  semaphore.Release(-3);  // nothing to add: still empty
  EXPECT_FALSE(semaphore.Ready()->IsSet());
  EXPECT_FALSE(semaphore.TryAcquire());

  semaphore.Release(2);
  semaphore.Release();
  for (int left = 3; left > 0; --left) {
    SCOPED_TRACE(left);
    EXPECT_TRUE(semaphore.Ready()->IsSet());
    EXPECT_TRUE(semaphore.TryAcquire());
  }
  EXPECT_FALSE(semaphore.Ready()->IsSet());
  EXPECT_FALSE(semaphore.TryAcquire());

  // No maximum: a producer far ahead of its consumers loses nothing.
  semaphore.Release(100000);
  semaphore.Release(5);
  EXPECT_EQ(Drain(semaphore), 100005);
  EXPECT_FALSE(semaphore.Ready()->IsSet());
}

TEST(Semaphore, AReleasePastZeroWakesAWaiter) {
  Semaphore semaphore;
  Event stop;
  std::atomic<int> index{-2};
  std::atomic<bool> took{false};
  std::thread waiter([&] {
    index = Event::WaitAny({&stop, semaphore.Ready()}, 5000);
    took = semaphore.TryAcquire();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the waiter is asleep by now
  semaphore.Release();
  waiter.join();
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(took);
  EXPECT_FALSE(semaphore.Ready()->IsSet());
}

TEST(Semaphore, WaitAnyTogetherWithAnEvent) {
  Semaphore semaphore;
  Event stop;
  EXPECT_EQ(Event::WaitAny({&stop, semaphore.Ready()}, 0), kWaitTimeout);

  semaphore.Release(2);
  // Waking takes no count: the count is taken by TryAcquire alone.
  EXPECT_EQ(Event::WaitAny({&stop, semaphore.Ready()}, 0), 1);
  EXPECT_EQ(Event::WaitAny({&stop, semaphore.Ready()}, 0), 1);
  EXPECT_TRUE(semaphore.TryAcquire());

  // The event before the semaphore in the list wins while both are set; the count stays.
  stop.Set();
  EXPECT_EQ(Event::WaitAny({&stop, semaphore.Ready()}, 0), 0);
  EXPECT_TRUE(semaphore.Ready()->IsSet());
  EXPECT_TRUE(semaphore.TryAcquire());
  EXPECT_FALSE(semaphore.TryAcquire());

  // Emptied, the semaphore no longer wakes anyone; the event still does.
  stop.Reset();
  EXPECT_EQ(Event::WaitAny({&stop, semaphore.Ready()}, 20), kWaitTimeout);
  stop.Set();
  EXPECT_EQ(Event::WaitAny({semaphore.Ready(), &stop}, 0), 1);
}

// Consumers and a producer racing: every count released is taken exactly once, and no consumer
// sleeps through a count (the ready event never reads empty while counts are left).
TEST(Semaphore, EveryCountIsTakenOnceByRacingConsumers) {
  Semaphore semaphore;
  Event stop;
  std::atomic<int> taken{0};
  std::vector<std::thread> consumers;
  for (int i = 0; i < 4; ++i) {
    consumers.emplace_back([&] {
      for (;;) {
        const int index = Event::WaitAny({&stop, semaphore.Ready()}, kInfinite);
        if (index != 1) return;
        if (semaphore.TryAcquire()) ++taken;
      }
    });
  }
  constexpr int kReleased = 3000;
  for (int released = 0; released < kReleased;) {
    const int chunk = std::min(released % 7 + 1, kReleased - released);
    semaphore.Release(chunk);
    released += chunk;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (taken.load() < kReleased && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop.Set();
  for (std::thread& consumer : consumers) consumer.join();
  EXPECT_EQ(taken.load(), kReleased);
  EXPECT_FALSE(semaphore.TryAcquire());
  EXPECT_FALSE(semaphore.Ready()->IsSet());
}

}  // namespace
}  // namespace platform
