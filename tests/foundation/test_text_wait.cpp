// Waiting for a thread while the waiting thread's messages keep flowing.
#include "velqor/foundation/wait_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/thread_inbox.h"

namespace {

using platform::Event;
using platform::InboxMessage;
using platform::ThreadInbox;

// A worker that runs until told to stop, then sets its end event as its last act.
class Worker {
 public:
  Worker() : thread_([this] {
    stop_.Wait(platform::kInfinite);
    ended_.Set();
  }) {}
  ~Worker() {
    stop_.Set();
    thread_.join();
  }
  void Stop() { stop_.Set(); }
  Event* ended() { return &ended_; }

 private:
  Event stop_, ended_;
  std::thread thread_;
};

TEST(WaitForThreadWithMessages, AThreadThatEndsGivesZero) {
  Worker worker;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    worker.Stop();
  });
  EXPECT_EQ(WaitForThreadWithMessages(worker.ended(), 10000), 0);
  stopper.join();
  EXPECT_EQ(WaitForThreadWithMessages(worker.ended(), 0), 0);  // already ended
  EXPECT_EQ(WaitForThreadWithMessages(nullptr, 10), 0);         // no thread
}

TEST(WaitForThreadWithMessages, AThreadThatRunsOnTimesOut) {
  Worker worker;
  EXPECT_EQ(WaitForThreadWithMessages(worker.ended(), 30), kWaitTimedOut);
}

// Every case leaves the main thread's inbox as it found it: empty, without a dispatcher.
class InboxWait : public ::testing::Test {
 protected:
  void SetUp() override { Drain(); }
  void TearDown() override {
    inbox_->SetDispatcher(nullptr);
    Drain();
  }
  void Drain() {
    while (inbox_->Take()) {
    }
  }
  const std::shared_ptr<ThreadInbox> inbox_ = ThreadInbox::ForCurrentThread();
};

TEST_F(InboxWait, MessagesAreDispatchedAndRestartTheTimeOut) {
  std::vector<unsigned> dispatched;
  std::atomic<size_t> count{0};
  inbox_->SetDispatcher([&](const InboxMessage& m) {
    dispatched.push_back(m.id);
    ++count;
  });
  Worker worker;
  // Messages keep coming every 10 ms for twice as long as the 500 ms time-out; once all of them
  // were handled, the thread ends. The gaps are far below the time-out, so a busy machine does not
  // end the wait early; if it still does, the poster gives up instead of waiting for ever.
  constexpr unsigned kMessages = 100;
  std::atomic<bool> waitEnded{false};
  std::thread poster([&] {
    for (unsigned id = 1; id <= kMessages && !waitEnded; ++id) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      inbox_->Post(InboxMessage{0x3600 + id, id, 0});
    }
    while (count.load() < kMessages && !waitEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    worker.Stop();
  });
  EXPECT_EQ(WaitForThreadWithMessages(worker.ended(), 500), 0);
  waitEnded = true;
  poster.join();
  ASSERT_EQ(dispatched.size(), kMessages);
  for (unsigned i = 0; i < kMessages; ++i) EXPECT_EQ(dispatched[i], 0x3601 + i);
}

TEST_F(InboxWait, AQuitIsPassedOnAndTheThreadStillRuns) {
  const std::shared_ptr<ThreadInbox>& inbox = inbox_;
  std::vector<unsigned> dispatched;
  inbox->SetDispatcher([&](const InboxMessage& m) { dispatched.push_back(m.id); });
  Worker worker;
  for (const unsigned endId : {platform::kQuitMessage, platform::kCloseMessage}) {
    inbox->Post(InboxMessage{0x400, 1, 2});
    inbox->Post(InboxMessage{endId, 7, 0});
    inbox->Post(InboxMessage{0x401, 3, 4});
    EXPECT_EQ(WaitForThreadWithMessages(worker.ended(), 10000), kWaitTimedOut);
    // The caller's own loop still finds the request to end, before what came after it.
    std::optional<InboxMessage> next = inbox->Take();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, endId);
    EXPECT_EQ(next->wParam, 7u);
    next = inbox->Take();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, 0x401u);
    EXPECT_FALSE(inbox->Take());
    EXPECT_FALSE(inbox->ready().IsSet());
  }
  EXPECT_EQ(dispatched, (std::vector<unsigned>{0x400, 0x400}));
}

TEST(ThreadInbox, EachThreadHasItsOwn) {
  const std::shared_ptr<ThreadInbox> mine = ThreadInbox::ForCurrentThread();
  EXPECT_EQ(ThreadInbox::ForCurrentThread(), mine);
  std::shared_ptr<ThreadInbox> theirs;
  std::thread([&] { theirs = ThreadInbox::ForCurrentThread(); }).join();
  EXPECT_NE(theirs, mine);
  theirs->Post(InboxMessage{1, 0, 0});  // still usable after its thread ended
  EXPECT_TRUE(theirs->Take());
}

}  // namespace
