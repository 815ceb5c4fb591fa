#include "platform/semaphore.h"

namespace platform {

void Semaphore::Release(int64_t count) {
  if (count <= 0) return;
  std::lock_guard<std::mutex> lock(lock_);
  count_ += count;
  ready_.Set();
}

bool Semaphore::TryAcquire() {
  std::lock_guard<std::mutex> lock(lock_);
  if (count_ == 0) return false;
  // The event is reset under the same lock as the count, so it never reads "ready" for a count
  // that is already gone, nor "empty" for one just released.
  if (--count_ == 0) ready_.Reset();
  return true;
}

}  // namespace platform
