/*
 * Tests CThreadData, a holder that gives each thread its own value through GetValue. A thread's
 * first call returns a default-constructed value, and every later call from that thread returns
 * the same pointer. Each value stays owned by the holder, and counted by ValueCount, until the
 * holder is destroyed, even after its thread has ended. When no thread-local key can be created,
 * the holder cannot remember a slot, so every call makes and registers a fresh value.
 */
#include "pelmora/thread_data.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "shared/tstring.h"

namespace {

// Runs f on a new thread and joins before returning, so the lambda may capture locals by reference
// and the caller sees every write it made.
template <typename F>
void OnNewThread(F&& f) {
  std::thread t(std::forward<F>(f));
  t.join();
}

TEST(ThreadData, FirstValueOfAThreadIsDefault) {
  CThreadData<uint32_t> codes;
  CThreadData<tstring> texts;
  OnNewThread([&] {
    ASSERT_NE(codes.GetValue(), nullptr);
    ASSERT_NE(texts.GetValue(), nullptr);
    EXPECT_EQ(*codes.GetValue(), 0u);
    EXPECT_TRUE(texts.GetValue()->empty());
  });
}

// The main thread's pointer is kept so the other thread can show that its slot differs, and the
// main thread can show that its own slot and value survived the other thread's write.
TEST(ThreadData, EachThreadSeesOnlyItsOwnValue) {
  CThreadData<uint32_t> codes;
  *codes.GetValue() = 0x8f010101u;
  uint32_t* mine = codes.GetValue();

  OnNewThread([&] {
    EXPECT_EQ(*codes.GetValue(), 0u);
    *codes.GetValue() = 0x81010101u;
    EXPECT_NE(codes.GetValue(), mine);
  });

  EXPECT_EQ(codes.GetValue(), mine) << "a thread gets the same value on every call";
  EXPECT_EQ(*codes.GetValue(), 0x8f010101u);
}

// The string is read after its thread has been joined, so it can only still be valid if the
// holder, not the thread, owns it.
TEST(ThreadData, ValueOfAnEndedThreadStaysRegisteredUntilTheHolderGoes) {
  CThreadData<tstring> texts;
  tstring* left = nullptr;
  OnNewThread([&] {
    left = texts.GetValue();
    *left = u"the last error of a thread that has ended";
  });
  EXPECT_EQ(texts.ValueCount(), 1u);
  // Still alive after its thread ended (a freed value would be reported here).
  EXPECT_EQ(*left, u"the last error of a thread that has ended");
  // Destroying the holder frees it; a leak would be reported at exit.
}

// Every thread spins on go so that their first GetValue calls overlap. The test then checks three
// things: each thread's second call returns its first pointer, its own value (i + 1) is intact,
// and there are as many distinct pointers and registered values as threads.
TEST(ThreadData, ConcurrentFirstUseSharesOneIndex) {
  constexpr int kThreads = 16;
  CThreadData<uint32_t> codes;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<uint32_t*> first(kThreads), second(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      first[i] = codes.GetValue();
      *first[i] = static_cast<uint32_t>(i + 1);
      second[i] = codes.GetValue();
    });
  }
  while (ready.load() < kThreads) std::this_thread::yield();
  // The flag is set only after all threads have reached the spin loop, so none of them starts
  // early.
  go.store(true);
  for (std::thread& t : threads) t.join();

  std::set<uint32_t*> distinct;
  for (int i = 0; i < kThreads; ++i) {
    // A thread whose slot was lost to a second index would get a new value on its second call.
    EXPECT_EQ(first[i], second[i]) << "thread " << i;
    EXPECT_EQ(*second[i], static_cast<uint32_t>(i + 1));
    distinct.insert(first[i]);
  }
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads));
  EXPECT_EQ(codes.ValueCount(), static_cast<size_t>(kThreads));
}

// Takes every free thread-local key of the process for the fixture's lifetime.
class NoFreeIndex : public ::testing::Test {
 protected:
  // Creates keys until pthread_key_create fails, which leaves the process with no free
  // thread-local key. The assertion guards against a platform where no key could be taken, because
  // then the test would prove nothing.
  void SetUp() override {
    pthread_key_t key;
    while (pthread_key_create(&key, nullptr) == 0) taken_.push_back(key);
    ASSERT_FALSE(taken_.empty());
  }
  // Deletes every taken key so that later tests can create keys again.
  void TearDown() override {
    for (pthread_key_t key : taken_) pthread_key_delete(key);
  }
  std::vector<pthread_key_t> taken_;
};

// Without a key, each call allocates a new default value that the holder still registers, so two
// calls give two live values and a count of 2.
TEST_F(NoFreeIndex, EveryCallGetsAFreshRegisteredValue) {
  CThreadData<uint32_t> codes;
  uint32_t* a = codes.GetValue();
  ASSERT_NE(a, nullptr);
  *a = 7;
  uint32_t* b = codes.GetValue();
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(*b, 0u) << "nothing is remembered between calls";
  EXPECT_EQ(*a, 7u) << "earlier values stay alive until the holder goes";
  EXPECT_EQ(codes.ValueCount(), 2u);
}

}  // namespace
