#pragma once
// A counting semaphore that can be waited on together with events: its ready event is set
// exactly while the count is above 0. A waiter puts Ready() into its Event::WaitAny list and,
// once woken by it, takes one count with TryAcquire; when another waiter took the count first,
// TryAcquire fails and the waiter waits again.
//
// It has no maximum: a producer that runs ahead of its consumers (references queued faster than
// they are fetched) must never be refused, or counts would be lost and a consumer never woken
// for work that is waiting.
#include <cstdint>
#include <mutex>

#include "platform/event.h"

namespace platform {

class Semaphore {
 public:
  Semaphore() = default;
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Adds `count` (nothing for 0 or less) and wakes the waiters of Ready().
  void Release(int64_t count = 1);
  // Takes one count; false when there is none.
  bool TryAcquire();

  // Set while the count is above 0; for Event::WaitAny. Lives as long as the semaphore.
  Event* Ready() { return &ready_; }

 private:
  std::mutex lock_;
  int64_t count_ = 0;
  Event ready_{Event::Mode::kManualReset, false};
};

}  // namespace platform
