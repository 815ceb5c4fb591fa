/*
 * Count and ready event change together under one lock, keeping them in step.
 */
#include "velqor/link/goods_downloader_semaphore.h"

void CDownloadSemaphore::Release(int64_t count) {
  if (count <= 0) return;
  std::lock_guard<std::mutex> lock(lock_);
  count_ += count;
  ready_.Set();
}

bool CDownloadSemaphore::TryAcquire() {
  std::lock_guard<std::mutex> lock(lock_);
  if (count_ == 0) return false;
  // Last count taken: the event resets, so waiters stop waking.
  if (--count_ == 0) ready_.Reset();
  return true;
}
