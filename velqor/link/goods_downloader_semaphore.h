#pragma once
// A counting semaphore that can be waited on together with events: the downloads pass their
// counts between threads through it (one per queued reference, one per fetched item, one per
// listed reference of the listing-state sync).
//
// Its ready event is set exactly while the count is above 0. A waiter puts the event into its
// platform::Event::WaitAny list and, once woken by it, takes one count with TryAcquire; when
// another waiter took the count first, TryAcquire fails and the waiter waits again.
//
// It has no maximum: a large shop's references are queued faster than they are fetched, and a
// count that refused to grow would leave queued references that no worker is woken for.
#include <cstdint>
#include <mutex>

#include "platform/event.h"

class CDownloadSemaphore {
 public:
  CDownloadSemaphore() = default;
  CDownloadSemaphore(const CDownloadSemaphore&) = delete;
  CDownloadSemaphore& operator=(const CDownloadSemaphore&) = delete;

  void Release(int64_t count = 1);
  // Takes one count; false when there is none.
  bool TryAcquire();

  // Set while the count is above 0; for WaitAny.
  platform::Event* Ready() { return &ready_; }

 private:
  std::mutex lock_;
  int64_t count_ = 0;
  platform::Event ready_{platform::Event::Mode::kManualReset, false};
};
