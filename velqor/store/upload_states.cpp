#include "velqor/store/upload_states.h"

#include <algorithm>
#include <mutex>

#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"

namespace {

constexpr char16_t kQueueEmpty[] = u"上传队列中没有待上传的宝贝！";
constexpr char16_t kAskCancelAll[] = u"确实要取消所有上传任务吗？";
constexpr char16_t kAllCancelled[] = u"所有上传任务已经取消";

// Adds an entry for the record at the head unless it has one. An existing entry that is not being
// worked on takes the kind asked for; one being worked on is no longer cancelled. The queue lock
// is held.
void AddEntryLocked(CUploadEntryList& queue, tag_TbGoods* record, bool listingOnly) {
  const auto found = queue.Find(record);
  if (found == queue.end()) {
    auto entry = std::make_unique<tag_UploadGoods>();
    entry->goods = record;
    entry->listingOnly = listingOnly ? 1 : 0;
    queue.push_front(std::move(entry));
    return;
  }
  tag_UploadGoods& entry = **found;
  entry.cancelled = 0;
  if (!entry.busy) entry.listingOnly = listingOnly ? 1 : 0;
}

void Stamp(tag_TbGoods& record) { StampGoods(record); }

}  // namespace

int32_t StateAfterCancel(int32_t state) {
  if (state == kUploadNewQueued) return kUploadNew;
  if (state == kUploadChangedQueued) return kUploadChanged;
  return state;
}

int32_t StateForShopListing(int32_t state, bool onSale) {
  if (state == kUploadInStep && !onSale) return kUploadInStock;
  if (state == kUploadInStock && onSale) return kUploadInStep;
  return state;
}

int32_t StateOnTheMarketplace(int32_t state) {
  switch (state) {
    case kUploadNew: return kUploadChanged;
    case kUploadNewQueued: return kUploadChangedQueued;
    case kUploadNewFailed: return kUploadChangedFailed;
    default: return state;
  }
}

void TakeMarketplaceItem(tag_TbGoods& record) {
  record.s_flags = (record.s_flags | kGoodsOnMarketplace) & ~kGoodsAddSent;
  record.uploadState = StateOnTheMarketplace(record.uploadState);
}

tag_TbUser* CUploadQueue::AccountOf(const tag_TbGoods& record) const {
  if (tag_TbUser* owner = accounts_.FindTbUser(record.owner)) return owner;
  return accounts_.Current();
}

void CUploadQueue::ApplyState(tag_TbUser* account, tag_TbGoods& record, int32_t state) {
  if (account && IsCountedState(record.uploadState)) CountGoods(record, *account, -1);
  record.uploadState = state;
  if (account && IsCountedState(record.uploadState)) CountGoods(record, *account, +1);
  Stamp(record);
}

void CUploadQueue::ShowCounts(const tag_TbUser* account) {
  if (account) accounts_.ShowGoodsCounts(account);
}

void CUploadQueue::SetUploadState(tag_TbUser* account, tag_TbGoods* record, int32_t state) {
  if (!record || state < kUploadNone || state > kUploadChangedFailed) return;
  if (!account) account = AccountOf(*record);
  ApplyState(account, *record, state);
  ShowCounts(account);
}

void CUploadQueue::MarkGoodsChanged(tag_TbGoods& record) {
  if (record.uploadState == kUploadInStep || record.uploadState == kUploadInStock)
    SetUploadState(nullptr, &record, kUploadChanged);
  else
    Stamp(record);
  if (IStoreView* view = accounts_.View()) view->UpdateGoodsRow(&record);
}

int CUploadQueue::QueueGoodsUpload(tag_TbUser* account, tag_TbGoods* record) {
  if (!account || !record) return 0;
  const int32_t state = record->uploadState;
  int32_t queued = state;
  if (state == kUploadNew) queued = kUploadNewQueued;
  else if (state == kUploadChanged) queued = kUploadChangedQueued;
  else if (state != kUploadNewQueued && state != kUploadChangedQueued) return 0;
  {
    // Under the lock, the state is set before the entry exists, so the manager thread never
    // takes a record half changed, nor one not yet in a queued state.
    std::lock_guard<std::mutex> lock(account->queueLock);
    const auto found = account->uploadQueue.Find(record);
    if (found != account->uploadQueue.end() && (*found)->busy) {
      (*found)->cancelled = 0;
      // Being uploaded (so queued already): the manager thread has the record, and writes it.
      // Unless the record took the place of the one the upload or listing took (an edit saved
      // meanwhile): the end merges into it and keeps its state, so it is queued as any other, and
      // the end keeps the entry for its upload. A listing's end would otherwise drop the request.
      if ((*found)->replaced == 0 || queued == state) return 1;
      ApplyState(account, *record, queued);
    } else {
      ApplyState(account, *record, queued);
      AddEntryLocked(account->uploadQueue, record, false);
    }
  }
  ShowCounts(account);
  return 1;
}

int CUploadQueue::QueueGoodsListing(tag_TbUser* account, tag_TbGoods* record) {
  if (!account || !record || record->uploadState != kUploadInStock) return 0;
  std::lock_guard<std::mutex> lock(account->queueLock);
  // Being listed already: the upload's end writes the record, which must not change under it.
  if (account->uploadQueue.IsBusy(record)) return 1;
  Stamp(*record);
  AddEntryLocked(account->uploadQueue, record, true);
  return 1;
}

std::unique_ptr<tag_UploadGoods> CUploadQueue::TakeUploadEntry(const tag_TbGoods* record, tag_TbUser& account) {
  const auto found = account.uploadQueue.Find(record);
  if (found == account.uploadQueue.end() || (*found)->busy) return nullptr;
  return account.uploadQueue.Take(found);
}

int CUploadQueue::CancelGoodsUpload(tag_TbGoods* record, tag_TbUser* account) {
  if (!record || !account) return 0;
  std::unique_ptr<tag_UploadGoods> entry;
  {
    std::lock_guard<std::mutex> lock(account->queueLock);
    const auto found = account->uploadQueue.Find(record);
    if (found == account->uploadQueue.end() || (*found)->cancelled) return 0;
    if ((*found)->busy) {
      // The manager thread still uses the entry and the record: it takes the entry off itself.
      (*found)->cancelled = 1;
      return 1;
    }
    entry = TakeUploadEntry(record, *account);
  }
  // The caller vouches for the record; the entry no longer points at it from the queue.
  if (entry->listingOnly) SetUploadState(account, record, kUploadInStock);
  else if (StateAfterCancel(record->uploadState) != record->uploadState)
    SetUploadState(account, record, StateAfterCancel(record->uploadState));
  else Stamp(*record);
  return 1;
}

int CUploadQueue::CancelAllUploads(tag_TbUser* account) {
  return ConfirmCancelAll(account) ? CancelQueuedUploads(account) : 0;
}

bool CUploadQueue::ConfirmCancelAll(tag_TbUser* account) {
  if (!account) return false;
  if (QueueLength(*account) == 0) {
    if (prompt_) prompt_->MessageBox(kQueueEmpty, u"", kMbOk | kMbIconInformation);
    return false;
  }
  return prompt_ && prompt_->MessageBox(kAskCancelAll, u"", kMbYesNo | kMbIconQuestion) == kIdYes;
}

int CUploadQueue::CancelQueuedUploads(tag_TbUser* account, IWait* wait) {
  if (!account) return 0;
  // The entries go a slice at a time, the lock let go between slices: the timed save and the
  // window take it too, and a long queue would hold them for its whole length. The bar moves
  // once a slice.
  constexpr int kSlice = 256;
  int cancelled = 0;
  int passed = 0;
  IStoreView* view = accounts_.View();
  if (wait) {
    std::lock_guard<std::mutex> lock(account->queueLock);
    wait->SetRange(0, int(account->uploadQueue.size()), true);
  }
  for (bool more = true; more;) {
    {
      // The states change under the lock: a record whose entry is in the queue cannot be freed
      // meanwhile (the store takes the lock before it lets go of a record's entries). Its row is
      // drawn anew under it too, for the same reason: every list that shows it shows its new
      // state.
      std::lock_guard<std::mutex> lock(account->queueLock);
      CUploadEntryList& queue = account->uploadQueue;
      more = false;
      int inSlice = 0;
      // Entries being uploaded stay (the manager thread takes them off); the others are
      // cancelled from the head, whatever was added since the last slice included.
      for (auto it = queue.begin(); it != queue.end();) {
        tag_UploadGoods* entry = it->get();
        if (entry && entry->busy) {
          ++it;
          continue;
        }
        if (inSlice == kSlice) {
          more = true;
          break;
        }
        if (entry && entry->goods) {
          tag_TbGoods& record = *entry->goods;
          const int32_t state = entry->listingOnly ? record.uploadState : StateAfterCancel(record.uploadState);
          if (state != record.uploadState) ApplyState(account, record, state);
          else Stamp(record);
          if (view) view->UpdateGoodsRow(&record);
        }
        if (entry) ++cancelled;
        it = queue.erase(it);
        ++inSlice;
      }
      passed += inSlice;
    }
    if (wait) wait->SetPos(passed);
  }
  ShowCounts(account);
  if (view) {
    view->RefillWaitingList();
    view->ShowStatusText(kAllCancelled);
  }
  return cancelled;
}

int CUploadQueue::ResetFailedUpload(tag_TbGoods* record) {
  if (!record) return 0;
  record->failed_reason.clear();
  if (record->uploadState == kUploadNewFailed) SetUploadState(nullptr, record, kUploadNew);
  else if (record->uploadState == kUploadChangedFailed) SetUploadState(nullptr, record, kUploadChanged);
  return 1;
}

int CUploadQueue::QueueLength(tag_TbUser& account) {
  std::lock_guard<std::mutex> lock(account.queueLock);
  return int(std::count_if(account.uploadQueue.begin(), account.uploadQueue.end(),
                           [](const auto& entry) { return entry && !entry->cancelled; }));
}

void CUploadQueue::RequeueLoadedUpload(tag_TbUser& account, tag_TbGoods* record) {
  if (!record || (record->uploadState != kUploadNewQueued && record->uploadState != kUploadChangedQueued)) return;
  std::lock_guard<std::mutex> lock(account.queueLock);
  AddEntryLocked(account.uploadQueue, record, false);
}

void CUploadQueue::DropUnwantedEntryLocked(CUploadEntryList& queue, const tag_TbGoods& record) {
  const auto found = queue.Find(&record);
  if (found == queue.end() || (*found)->busy) return;
  const int32_t state = record.uploadState;
  const bool wanted = (*found)->listingOnly ? state == kUploadInStock || state == kUploadChanged
                                            : state == kUploadNewQueued || state == kUploadChangedQueued;
  if (!wanted) queue.erase(found);
}

tag_UploadGoods* CUploadQueue::StartNextUpload(tag_TbUser& account, int64_t now) {
  std::lock_guard<std::mutex> lock(account.queueLock);
  CUploadEntryList& queue = account.uploadQueue;
  if (queue.empty()) return nullptr;
  // Records a batch job holds are passed over (once round the queue at most): their entries go
  // to the tail and wait for the next turns.
  for (size_t left = queue.size(); left > 0 && !queue.front()->busy && queue.IsHeld(queue.front()->goods); --left)
    queue.RotateHeadToTail();
  tag_UploadGoods* head = queue.front().get();
  if (head->busy) return nullptr;  // only one step works the queue at a time
  if (queue.IsHeld(head->goods)) return nullptr;
  if (head->dueTime >= now) {
    queue.RotateHeadToTail();
    return nullptr;
  }
  // Taken under the lock that keeps the record from being replaced or freed meanwhile; nobody
  // else changes it while it is held off or busy.
  std::shared_ptr<tag_TbGoods> taken;
  if (head->goods) {
    taken = CopyGoodsAsIs(*head->goods);
    if (!taken) return nullptr;  // no memory: the next turn tries again
    GetGoodsDesc(*taken);
  }
  head->taken = std::move(taken);
  head->replaced = 0;
  // A kept entry may carry the stop of a manager thread that ended since.
  head->stop.Reset();
  head->busy = 1;
  return head;
}

bool CUploadQueue::IsBusy(tag_TbUser& account, const tag_TbGoods* record) {
  std::lock_guard<std::mutex> lock(account.queueLock);
  return account.uploadQueue.IsBusy(record);
}

bool CUploadQueue::IsCancelled(tag_TbUser& account, const tag_UploadGoods& entry) {
  std::lock_guard<std::mutex> lock(account.queueLock);
  return entry.cancelled != 0;
}

bool CUploadQueue::IsRemoved(tag_TbUser& account, const tag_UploadGoods& entry) {
  std::lock_guard<std::mutex> lock(account.queueLock);
  return entry.goods == nullptr;
}

void CUploadQueue::EndUpload(tag_TbUser& account, tag_UploadGoods* entry) {
  std::lock_guard<std::mutex> lock(account.queueLock);
  EndUploadLocked(account, entry, false);
}

void CUploadQueue::EndUploadKeepingEntry(tag_TbUser& account, tag_UploadGoods* entry) {
  std::lock_guard<std::mutex> lock(account.queueLock);
  EndUploadLocked(account, entry, true);
}

void CUploadQueue::EndUploadLocked(tag_TbUser& account, tag_UploadGoods* entry, bool keepEntry) {
  // Found by identity: entries were added at the head while the upload ran.
  const auto found = account.uploadQueue.FindEntry(entry);
  if (found != account.uploadQueue.end()) {
    if (!keepEntry || !(*found)->goods) {
      account.uploadQueue.erase(found);
    } else {
      // Kept for the upload the record waits for, also after a listing.
      tag_UploadGoods& kept = **found;
      kept.listingOnly = 0;
      kept.busy = 0;
      kept.taken.reset();
      kept.replaced = 0;
      kept.cancelled = 0;
    }
  }
  account.queueIdle.notify_all();
  // The timed save passed the record over while it was uploaded: it looks again.
  SetUnsavedHint();
}
