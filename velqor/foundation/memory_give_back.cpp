/*
 * A lazily built object counts asks and finished trims under one mutex. The first Ask starts a
 * worker that trims whenever done_ lags asked_, and Wait blocks until done_ reaches the count seen
 * on entry. At exit, the destructor sets ending_ and joins the worker.
 */
#include "velqor/foundation/memory_give_back.h"

#include <malloc.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class CMemoryGiveBack {
 public:
  ~CMemoryGiveBack() {
    {
      std::lock_guard guard(lock_);
      ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Ask() {
    {
      std::lock_guard guard(lock_);
      ++asked_;
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    changed_.notify_all();
  }

  void Wait() {
    std::unique_lock guard(lock_);
    const unsigned long long until = asked_;
    changed_.wait(guard, [&] { return done_ >= until || ending_; });
  }

 private:
  void Run() {
    std::unique_lock guard(lock_);
    for (;;) {
      changed_.wait(guard, [&] { return done_ < asked_ || ending_; });
      if (ending_) return;
      // This trim serves every ask made up to here; asks that arrive during it leave done_ below
      // asked_, which causes exactly one more trim.
      const unsigned long long serving = asked_;
      // The lock is released during the trim so that Ask and Wait do not block behind it.
      guard.unlock();
      ::malloc_trim(0);
      guard.lock();
      done_ = serving;
      changed_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  unsigned long long asked_ = 0;
  unsigned long long done_ = 0;
  bool ending_ = false;
  std::thread thread_;
};

CMemoryGiveBack& GiveBack() {
  static CMemoryGiveBack giveBack;
  return giveBack;
}

}  // namespace

void GiveBackFreeMemory() { GiveBack().Ask(); }

void WaitForFreeMemoryGivenBack() { GiveBack().Wait(); }
