/*
 * Checks Event's two modes: a manual-reset event stays set for every waiter until Reset, while an
 * auto-reset event is consumed by the one Wait or WaitAny that reports it. The tests also cover
 * timeouts, waits woken from other threads and WaitAny's index results. Cross-thread tests use
 * Later, which starts a thread that pauses before acting so the main thread is usually already
 * blocked. Its destructor joins, so declaring a Later after the events it uses keeps them alive
 * until its thread ends. EventFollower ties a follower to a leader for as long as the follower
 * object lives.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;
using Mode = Event::Mode;

// Runs `action` on another thread after a short pause, so the caller is already waiting.
class Later {
 public:
  // The action is copied into the thread's lambda; an action that captures by reference needs its
  // referents to outlive the join in the destructor.
  template <typename Action>
  explicit Later(Action action)
      : thread_([action] {
          // The pause only makes the blocking path likely; the tests still hold if the action wins
          // the race, because a set event stays set until a wait sees it.
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          action();
        }) {}
  // Joining here makes the end of a Later's scope the point where the test waits for its action to
  // finish.
  ~Later() { thread_.join(); }

 private:
  std::thread thread_;
};

TEST(Event, ManualResetStaysSetUntilReset) {
  Event event(Mode::kManualReset);
  EXPECT_FALSE(event.IsSet());
  // Wait(0) only polls. The two true results after Set show that waiting does not clear a
  // manual-reset event.
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.IsSet());
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.Wait(0));
}

TEST(Event, AutoResetIsConsumedByOneWait) {
  Event event(Mode::kAutoReset);
  event.Set();
  // A second Set on an already-set event is not counted, so only one wait succeeds.
  event.Set();  // setting twice still releases one wait
  EXPECT_TRUE(event.IsSet());
  EXPECT_TRUE(event.IsSet());  // looking does not consume
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.Wait(0));
}

TEST(Event, InitiallySet) {
  Event manual(Mode::kManualReset, true);
  Event automatic(Mode::kAutoReset, true);
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(automatic.Wait(0));
  EXPECT_FALSE(automatic.Wait(0));
}

TEST(Event, WaitTimesOut) {
  Event event;
  const auto start = Clock::now();
  EXPECT_FALSE(event.Wait(60));
  // The 60 ms wait is checked against 55 ms to leave room for clock granularity.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(55));
}

TEST(Event, WaitWakesWhenAnotherThreadSets) {
  Event event(Mode::kAutoReset);
  Later setter([&] { event.Set(); });
  // kInfinite waits without a limit. Because this wait consumes the auto-reset event, IsSet is
  // false afterwards.
  EXPECT_TRUE(event.Wait(kInfinite));
  EXPECT_FALSE(event.IsSet());
}

TEST(Event, ManualResetReleasesEveryWaiter) {
  Event event(Mode::kManualReset);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  // A waiter that starts after Set still sees the manual-reset event set, so all four are
  // released.
  for (int i = 0; i < 4; ++i) waiters.emplace_back([&] { released += event.Wait(5000) ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  event.Set();
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(released, 4);
}

TEST(Event, AutoResetReleasesExactlyOneWaiterPerSet) {
  Event event(Mode::kAutoReset);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  // The two waiters that miss the single Set time out after 400 ms, so the joins take about that
  // long.
  for (int i = 0; i < 3; ++i) waiters.emplace_back([&] { released += event.Wait(400) ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  event.Set();
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(released, 1);
  EXPECT_FALSE(event.IsSet());
}

// ---- waiting on several ----

TEST(Event, WaitAnyReturnsTheFirstSetInPriorityOrder) {
  Event quit(Mode::kManualReset), work(Mode::kAutoReset), more(Mode::kAutoReset);
  work.Set();
  more.Set();
  // WaitAny returns the list index of the first set event. Here work at 1 is chosen before more at
  // 2; with none set the result is kWaitTimeout.
  EXPECT_EQ(Event::WaitAny({&quit, &work, &more}, 0), 1);
  // Only the event that was reported is consumed.
  EXPECT_TRUE(more.IsSet());
  EXPECT_EQ(Event::WaitAny({&quit, &work, &more}, 0), 2);
  EXPECT_EQ(Event::WaitAny({&quit, &work, &more}, 0), kWaitTimeout);

  quit.Set();
  work.Set();
  // quit at index 0 wins over work, and because it is manual reset it wins again and leaves work
  // set.
  EXPECT_EQ(Event::WaitAny({&quit, &work}, 0), 0);
  EXPECT_EQ(Event::WaitAny({&quit, &work}, 0), 0);  // a manual-reset event stays set
  EXPECT_TRUE(work.IsSet());
}

TEST(Event, WaitAnySkipsNullEntries) {
  Event event(Mode::kAutoReset, true);
  // A null entry keeps its place in the list, so the event is still reported as index 1.
  EXPECT_EQ(Event::WaitAny({nullptr, &event}, 0), 1);
  EXPECT_EQ(Event::WaitAny({nullptr, &event}, 0), kWaitTimeout);
}

TEST(Event, WaitAnyTimesOut) {
  Event a, b;
  const auto start = Clock::now();
  EXPECT_EQ(Event::WaitAny({&a, &b}, 60), kWaitTimeout);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(55));
  // An empty list yields kWaitTimeout.
  EXPECT_EQ(Event::WaitAny(std::vector<Event*>{}, 10), kWaitTimeout);
}

TEST(Event, WaitAnyWakesWhenAnotherThreadSets) {
  Event a(Mode::kAutoReset), b(Mode::kAutoReset);
  {
    Later setter([&] { b.Set(); });
    // The inner braces join the setter before b is checked.
    EXPECT_EQ(Event::WaitAny({&a, &b}, kInfinite), 1);
  }
  EXPECT_FALSE(b.IsSet());
  {
    Later setter([&] { a.Set(); });
    EXPECT_EQ(Event::WaitAny({&a, &b}, 5000), 0);
  }
}

// One auto-reset Set is taken by either a plain wait or a wait on several, never by both.
TEST(Event, AutoResetSharedBetweenWaitAndWaitAny) {
  // other is never set, so the WaitAny thread can only succeed through event at index 1.
  Event event(Mode::kAutoReset);
  Event other;
  std::atomic<int> released{0};
  std::thread plain([&] { released += event.Wait(400) ? 1 : 0; });
  std::thread several([&] { released += Event::WaitAny({&other, &event}, 400) == 1 ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  event.Set();
  plain.join();
  several.join();
  EXPECT_EQ(released, 1);
}

// A follower is set with its leader while it follows (also when the leader was set before), may be
// set alone, and is left alone once it stops following; a null leader sets nothing.
TEST(Event, AFollowerIsSetWithItsLeaderWhileItFollows) {
  Event leader;
  Event follower;
  {
    // follower follows leader until following goes out of scope.
    EventFollower following(&leader, follower);
    EXPECT_FALSE(follower.IsSet());
    follower.Set();
    EXPECT_FALSE(leader.IsSet()) << "a follower sets no leader";
    follower.Reset();
    leader.Set();
    EXPECT_TRUE(follower.IsSet());
  }
  follower.Reset();
  {
    EventFollower late(&leader, follower);
    EXPECT_TRUE(follower.IsSet()) << "a leader set already sets its follower at once";
  }
  follower.Reset();
  leader.Reset();
  {
    // Two followers share one leader, and both scopes end before leader is set.
    EventFollower first(&leader, follower);
    Event other;
    EventFollower second(&leader, other);
  }
  leader.Set();
  EXPECT_FALSE(follower.IsSet()) << "set after it stopped following";
  EventFollower none(nullptr, follower);
  EXPECT_FALSE(follower.IsSet());
}

}  // namespace
}  // namespace platform
