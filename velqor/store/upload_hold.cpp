#include "velqor/store/upload_hold.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "velqor/store/accounts.h"

namespace {

// How often a wait for the upload step looks at the stop event; the end of an upload wakes it
// at once.
constexpr auto kStopCheck = std::chrono::milliseconds(50);

}  // namespace

CUploadHold::CUploadHold(tag_TbUser* account, std::vector<const tag_TbGoods*> records, const platform::Event* stop)
    : account_(account), records_(std::move(records)) {
  if (!account_) {
    held_ = true;
    return;
  }
  std::unique_lock<std::mutex> lock(account_->queueLock);
  CUploadEntryList& queue = account_->uploadQueue;
  const auto anyBusy = [&] {
    return std::any_of(records_.begin(), records_.end(), [&](const tag_TbGoods* record) { return queue.IsBusy(record); });
  };
  // The upload step ends by taking its entry off under the lock and waking `queueIdle`.
  while (anyBusy()) {
    if (stop && stop->IsSet()) return;
    account_->queueIdle.wait_for(lock, kStopCheck);
  }
  for (const tag_TbGoods* record : records_) queue.Hold(record);
  held_ = true;
}

CUploadHold::CUploadHold(tag_TbUser* account, std::vector<const tag_TbGoods*> records, NoWait)
    : account_(account), records_(std::move(records)) {
  if (!account_) {
    held_ = true;
    return;
  }
  std::lock_guard<std::mutex> lock(account_->queueLock);
  CUploadEntryList& queue = account_->uploadQueue;
  if (std::any_of(records_.begin(), records_.end(), [&](const tag_TbGoods* record) { return queue.InOtherHands(record); }))
    return;
  for (const tag_TbGoods* record : records_) queue.Hold(record);
  held_ = true;
}

CUploadHold::~CUploadHold() {
  if (!account_ || !held_) return;
  std::lock_guard<std::mutex> lock(account_->queueLock);
  for (const tag_TbGoods* record : records_) account_->uploadQueue.Release(record);
}
