/*
 * Downloads a shop's goods into the account that was current at construction, using one list
 * thread and a pool of worker threads. The list thread runs GetList. QueueItems puts references on
 * queue_ and releases work_, and AnnounceTotal sets the total and releases done_. Each worker
 * takes a reference, fetches and converts the item (FetchItem) and hands the record back through
 * fetched_ and done_. Only Run's thread stores records. Items that may come from an add that got
 * no answer are held back until the end and then given to that add or stored. Failures are
 * counted, and the first reason is kept under failureLock_.
 */
#include "velqor/link/goods_downloader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "velqor/foundation/log.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/link/added_item.h"
#include "velqor/link/downloaded_goods.h"
#include "velqor/link/goods_downloader_classes.h"
#include "velqor/link/goods_downloader_lists.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/shop_downloads_items.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/new_item_way.h"

namespace {

// The start line of a downloader thread, for debugging runs.
void LogThreadStart(tstring_view name, ThreadProc procedure) {
  if (!GetPreferences().PrintDbgLog) return;
  WriteLogLevel(3, u"线程 %5d；起始位置 0x%08x；名称 %s", static_cast<int>(::gettid()),
                reinterpret_cast<uintptr_t>(procedure), name);
}

// Calls `use` with each ","-separated piece of the text read as a decimal number.
template <typename Use>
void ForEachNumberPiece(tstring_view text, Use use) {
  // The loop runs while start <= size so that the piece after the last comma is used too. For
  // "12,7" the first comma is at 2, giving 12; the next search is clamped to 4, giving 7; then
  // start becomes 5 and the loop ends. An empty text still yields one empty piece.
  for (size_t start = 0; start <= text.size();) {
    const size_t comma = std::min(text.find(u',', start), text.size());
    use(TextToInt(text.substr(start, comma - start)));
    start = comma + 1;
  }
}

// The first item of a list that several threads share; nothing when the list is empty.
std::optional<tag_GoodsItem> TakeFront(std::deque<tag_GoodsItem>& list, std::mutex& lock) {
  // The front item is moved out under the list's lock, so each item goes to exactly one caller.
  std::lock_guard<std::mutex> guard(lock);
  if (list.empty()) return std::nullopt;
  tag_GoodsItem item = std::move(list.front());
  list.pop_front();
  return item;
}

}  // namespace

// Lives on the starting thread's stack: the new thread reads what it needs and sets handshake
// before doing anything else.
struct CGoodsDownloader::ThreadStart {
  CGoodsDownloader* job = nullptr;
  platform::Event* stop = nullptr;
  int number = 0;
  platform::Event handshake{platform::Event::Mode::kAutoReset, false};
};

// ended is held apart from thread so that Run can wait on it. isList marks the list thread, whose
// end releases the workers.
struct CGoodsDownloader::RunningThread {
  std::unique_ptr<CThread> thread;
  std::shared_ptr<platform::Event> ended;
  bool isList = false;
};

CGoodsDownloader::CGoodsDownloader(const DownloadStore& store, ExistingGoods mode, bool stock, bool saleProperties,
                                   const tstring* categoryFilter)
    : store_(store),
      target_(store.accounts.Current()),
      mode_(mode),
      stock_(stock),
      saleProperties_(saleProperties) {
  // The ids the account held when the download began, read under goodsLock and sorted for
  // InSnapshot's binary search. Without a current account the snapshot is empty.
  if (target_) {
    std::lock_guard<std::mutex> lock(target_->goodsLock);
    for (const std::unique_ptr<tag_TbGoods>& goods : target_->goods) snapshot_.push_back(goods->numIidNumber);
  }
  std::sort(snapshot_.begin(), snapshot_.end());
  if (categoryFilter) SetCategoryFilter(*categoryFilter);
}

CGoodsDownloader::~CGoodsDownloader() = default;

void CGoodsDownloader::OnInit(IWait& wait) {
  wait.SetText(u"正在检索宝贝列表，请稍候……");
  wait.SetRange(0, 10000, true);
}

// Waits until the thread has set the handshake or has already ended, so the caller's start block
// stays alive until the thread has read it.
bool CGoodsDownloader::StartThread(CThread& thread, ThreadStart& start, ThreadProc procedure) {
  if (!thread.Start(&start, procedure)) return false;
  const std::shared_ptr<platform::Event> ended = thread.EndedEvent();
  thread.Resume();
  platform::Event::WaitAny({&start.handshake, ended.get()}, platform::kInfinite);
  return true;
}

int32_t CGoodsDownloader::ListProc(void* parameter) {
  ThreadStart& start = *static_cast<ThreadStart*>(parameter);
  CGoodsDownloader& job = *start.job;
  platform::Event& stop = *start.stop;
  start.handshake.Set();  // the block lives on the creator's stack: not touched from here on
  LogThreadStart(kListThreadName, &ListProc);
  job.GetList(job.store_.link, stop);
  return 0;
}

int32_t CGoodsDownloader::WorkerProc(void* parameter) {
  ThreadStart& start = *static_cast<ThreadStart*>(parameter);
  CGoodsDownloader& job = *start.job;
  platform::Event& stop = *start.stop;
  // number is copied before the handshake; after that, start may no longer exist.
  const int number = start.number;
  start.handshake.Set();
  LogThreadStart(kWorkerThreadName, &WorkerProc);
  job.CollectItems(stop, number);
  return 0;
}

void CGoodsDownloader::Run(IWait& wait, platform::Event& stop) {
  std::vector<RunningThread> running;
  {
    auto thread = std::make_unique<CThread>(tstring(kListThreadName));
    ThreadStart start;
    start.job = this;
    start.stop = &stop;
    if (StartThread(*thread, start, &ListProc)) {
      std::shared_ptr<platform::Event> ended = thread->EndedEvent();
      running.push_back(RunningThread{std::move(thread), std::move(ended), true});
    } else {
      WriteLog(u"创建线程失败 %d[%d]", 0, errno);
    }
  }

  bool totalAnnounced = false;
  for (;;) {
    const bool stopping = stop.IsSet();
    // The loop ends only when no thread runs. While stopping it waits for every thread to end;
    // otherwise it also waits until fetched_ is empty.
    if (stopping && running.empty()) {
      wait.SetText(u"正在退出，请稍候……");
      std::lock_guard<std::mutex> lock(fetchedLock_);
      // Fetched, but the stop came before they were stored.
      for (const tag_GoodsItem& item : fetched_)
        CountFailed(platform::Format(u"宝贝%s的下载被取消", item.numIidText));
      FreeGoodsItems(fetched_);
      break;
    }
    if (running.empty()) {
      std::lock_guard<std::mutex> lock(fetchedLock_);
      if (fetched_.empty()) break;
    }

    // The done semaphore first, then the running threads. Once stopping, only thread ends count.
    std::vector<platform::Event*> handles{stopping ? nullptr : done_.Ready()};
    for (const RunningThread& thread : running) handles.push_back(thread.ended.get());
    const int index = platform::Event::WaitAny(handles, platform::kInfinite);
    if (index < 0 || static_cast<size_t>(index) >= handles.size()) {
      WriteLog(u"dg dw Wait 0x%08x[%d]", index, errno);
      continue;
    }

    // Index 0 is done_, and index i > 0 is running[i - 1], because the thread handles follow the
    // first slot in the same order as running.
    if (index > 0) {
      RunningThread ended = std::move(running[static_cast<size_t>(index - 1)]);
      running.erase(running.begin() + (index - 1));
      ended.thread->CloseHandles();
      // No more references come: each worker wakes once more, finds the queue empty and ends.
      if (ended.isList) work_.Release(workersStarted_);
      continue;
    }

    // Each count of done_ is either one fetched item or the announcement of the total; a failed
    // TryAcquire just waits again.
    if (!done_.TryAcquire()) continue;
    std::optional<tag_GoodsItem> item = TakeFetched();
    if (item) {
      StoreFetched(std::move(*item), wait);
    } else if (!totalAnnounced) {
      totalAnnounced = true;
      const int32_t total = total_.load();
      wait.SetRange(0, total, true);
      wait.SetText(platform::Format(u"　共找到%d件宝贝，正在下载……", total));
      StartWorkers(running, stop);
    }
  }

  // Held-back items are given to their adds only after a run that was not stopped; on a stop they
  // are counted as cancelled.
  if (stop.IsSet()) {
    for (const KeptBack& kept : keptBack_) CountFailed(platform::Format(u"宝贝%s的下载被取消", kept.item.numIidText));
    keptBack_.clear();
  } else {
    GiveKeptBackItems(wait);
  }
  // References still queued, which no worker took, are freed last.
  std::lock_guard<std::mutex> lock(queueLock_);
  FreeGoodsItems(queue_);
}

void CGoodsDownloader::StartWorkers(std::vector<RunningThread>& running, platform::Event& stop) {
  // One worker for every three items, at least one and at most kMaxWorkers: 10 items give 3, and 2
  // items give 1.
  const int count = std::clamp(total_.load() / 3, 1, kMaxWorkers);
  // New workers go in front of the list thread's entry, in start order. When no list thread is
  // running, find_if gives end and they are appended.
  auto insertAt = std::find_if(running.begin(), running.end(), [](const RunningThread& t) { return t.isList; });
  for (int i = 0; i < count; ++i) {
    const int number = kFirstWorkerNumber + i;
    auto thread = std::make_unique<CThread>(tstring(kWorkerThreadName));
    ThreadStart start;
    start.job = this;
    start.stop = &stop;
    start.number = number;
    if (!StartThread(*thread, start, &WorkerProc)) {
      WriteLog(u"创建线程失败 %d[%d]", number, errno);
      continue;
    }
    std::shared_ptr<platform::Event> ended = thread->EndedEvent();
    insertAt = running.insert(insertAt, RunningThread{std::move(thread), std::move(ended), false}) + 1;
    // Counts only workers that started; when the list thread ends, work_ is released this many
    // times, one wake for each.
    ++workersStarted_;
  }
}

void CGoodsDownloader::AnnounceTotal(int32_t total) {
  // The total is stored before the release, so Run reads it only after acquiring done_.
  total_.store(total);
  done_.Release();
}

void CGoodsDownloader::FailListing(const ListFailure& failure) {
  {
    std::lock_guard<std::mutex> lock(failureLock_);
    // Only the first listing failure's reason is kept; later failures still set the flag and note
    // the result code.
    if (!listingFailed_.load()) listingFailure_ = failure.Reason();
  }
  listingFailed_.store(true);
  NoteResult(failure.code);
}

void CGoodsDownloader::CountFailed(tstring reason) {
  std::lock_guard<std::mutex> lock(failureLock_);
  // fetch_add runs under the lock: the failure that takes the count from 0 gives the reason, and
  // the rest only count.
  if (failed_.fetch_add(1) == 0) firstFailure_ = std::move(reason);
}

void CGoodsDownloader::NoteResult(ResultCode code) {
  // Once set, FetchItem fails every later item without calling the service.
  if (code == rc::kSessionInvalid) sessionRefused_.store(true);
}

tstring CGoodsDownloader::FirstFailure() const {
  std::lock_guard<std::mutex> lock(failureLock_);
  return firstFailure_;
}

tstring CGoodsDownloader::ListingFailure() const {
  std::lock_guard<std::mutex> lock(failureLock_);
  return listingFailure_;
}

void CGoodsDownloader::StoreFetched(tag_GoodsItem item, IWait& wait) {
  // Only into the account the download was started for: goods of the logged-in seller must not
  // land in another account.
  if (item.fetched && target_ && store_.accounts.Current() == target_) {
    // Items that may come from an unanswered add are held in keptBack_ and handled in
    // GiveKeptBackItems; all others are stored now.
    if (!KeepBackForUnansweredAdd(item)) StoreRecord(std::move(item.fetched), item);
  } else if (item.fetched) {
    CountFailed(platform::Format(u"宝贝%s未能保存：当前帐号已不是下载开始时的帐号", item.numIidText));
  }
  ShowStored(wait);
}

// stored_ counts only the records the store accepted; a rejected record counts as a failure under
// the item's id.
void CGoodsDownloader::StoreRecord(std::unique_ptr<tag_TbGoods> record, const tag_GoodsItem& item) {
  // The record's own upload may have named the item meanwhile.
  tag_TbGoods* old = store_.goods.FindUserGoods(target_, record->numIidNumber);
  // A goods that cannot be written is told in the download's summary, with the others: one box.
  if (store_.goods.StoreGoods(old, std::move(record), CGoodsStore::Tell::kByCaller, nullptr, &unwritten_))
    ++stored_;
  else
    CountFailed(platform::Format(u"宝贝%s未能保存", item.numIidText));
}

void CGoodsDownloader::ShowStored(IWait& wait) {
  const int32_t total = total_.load();
  wait.SetText(HasCategoryFilter() ? platform::Format(u"　共找到%d件宝贝，已经下载到符合条件的%d件", total, stored_)
                                   : platform::Format(u"　共找到%d件宝贝，已经下载%d件", total, stored_));
  // The position counts both stored records and items taken by their adds, against the announced
  // total as the range.
  wait.SetPos(stored_ + takenByAdds_);
}

bool CGoodsDownloader::KeepBackForUnansweredAdd(tag_GoodsItem& item) {
  // Only the own shop's items: another seller's item is no add of this account.
  if (IsCollect() != 0) return false;
  CNewItemWay& way = store_.goods.NewItems();
  // Read once, and without a walk over the records while none carries the mark.
  if (!unansweredAdds_) {
    unansweredAdds_.emplace();
    for (const auto& [record, copy] : way.MarkedRecords(*target_))
      unansweredAdds_->push_back({record, copy->title, LostAddOf(*copy, store_.link.NewItemTemplate())});
  }
  if (unansweredAdds_->empty()) return false;
  // The fetched values, with the creation time that FetchItem recorded, are compared with what
  // each unanswered add sent. kept.adds collects the index of every add the item may match.
  CTOPItem shown = AddedItemValues(*item.fetched);
  shown.created = item.created;
  KeptBack kept;
  for (size_t i = 0; i < unansweredAdds_->size(); ++i)
    if (MayBeAddedItem((*unansweredAdds_)[i].sent, shown)) kept.adds.push_back(i);
  // The item is not held back when no add matches or when IsHeld reports its id for the account;
  // it is then stored at once.
  if (kept.adds.empty() || way.IsHeld(*target_, nullptr, item.fetched->numIidNumber)) return false;
  kept.item = std::move(item);
  keptBack_.push_back(std::move(kept));
  return true;
}

void CGoodsDownloader::GiveKeptBackItems(IWait& wait) {
  // The items of the download each add can have made.
  std::vector<std::vector<int64_t>> candidates(unansweredAdds_ ? unansweredAdds_->size() : 0);
  for (const KeptBack& kept : keptBack_)
    for (const size_t add : kept.adds) candidates[add].push_back(kept.item.numIid);
  for (KeptBack& kept : keptBack_) {
    const tag_GoodsItem& item = kept.item;
    const size_t add = kept.adds.front();
    const UnansweredAdd& owner = (*unansweredAdds_)[add];
    // Ambiguous items are not stored: an item that matches two adds, or an add that matches two
    // items. For example, if add 0 matches items 101 and 102, both are counted as failed, and each
    // message names the 2 ids.
    if (kept.adds.size() > 1 || candidates[add].size() > 1) {
      std::vector<int64_t> ids;
      // Gathers every candidate of every add the item matches, then sorts and deduplicates them
      // before counting.
      for (const size_t one : kept.adds) ids.insert(ids.end(), candidates[one].begin(), candidates[one].end());
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
      CountFailed(platform::Format(u"宝贝%s没有下载：店内有%d件宝贝都可能是本地宝贝“%s”上次发布而未收到回复时发布的"
                                   u"（宝贝编号%s），请到淘宝网上查看，删除重复发布的宝贝后再下载",
                                   item.numIidText, static_cast<int>(ids.size()), owner.title, CandidateIdsText(ids)));
      continue;
    }
    // With exactly one add and one item, the add's record takes the item's id.
    const int error = store_.goods.NewItems().TakeItemOfUnansweredAdd(*target_, owner.record, item.numIidText);
    if (error == EBUSY) {
      // The upload looks for the item itself, or its add answers: a record of the item made now
      // would make that upload pass over it and add a second one.
      CountFailed(platform::Format(u"宝贝%s可能是本地宝贝上次发布而未收到回复的宝贝，该本地宝贝正在上传，留给上传处理",
                                   item.numIidText));
    } else if (error == ECANCELED || error == EEXIST || error == ENOMEM) {
      // Deleted, answered or named by another record meanwhile: the item is stored as any other.
      StoreRecord(std::move(kept.item.fetched), item);
    } else {
      // On 0 or any other error the item counts as taken by the add rather than stored; a nonzero
      // error is only logged.
      if (error != 0)
        WriteLog(u"goods %s took the id %s, but its files could not move: %s", owner.title, item.numIidText,
                 GetSystemErrorText(error));
      ++takenByAdds_;
    }
  }
  keptBack_.clear();
  ShowStored(wait);
}

std::optional<tag_GoodsItem> CGoodsDownloader::TakeFetched() { return TakeFront(fetched_, fetchedLock_); }

std::optional<tag_GoodsItem> CGoodsDownloader::TakeQueued() { return TakeFront(queue_, queueLock_); }

void CGoodsDownloader::AddFetched(tag_GoodsItem item) {
  {
    std::lock_guard<std::mutex> lock(fetchedLock_);
    fetched_.push_back(std::move(item));
  }
  done_.Release();
}

void CGoodsDownloader::CollectItems(platform::Event& stop, int number) {
  for (;;) {
    const int index = platform::Event::WaitAny({&stop, work_.Ready()}, platform::kInfinite);
    if (index == 0) return;
    if (index != 1) {
      WriteLog(u"Worker Thread %d等待出错，退出执行 0x%08x[%d]", number, index, errno);
      return;
    }
    // Another worker may have taken the count first; in that case this one waits again.
    if (!work_.TryAcquire()) continue;
    std::optional<tag_GoodsItem> item = TakeQueued();
    // An empty queue after a count is the wake from the list thread's end, so the worker returns.
    if (!item) return;
    if (!item->fetched) item->fetched = FetchItem(*item, stop);
    // Records that failed or were filtered out are not passed on; FetchItem has already counted
    // any failure.
    if (item->fetched) AddFetched(std::move(*item));
  }
}

bool CGoodsDownloader::InSnapshot(int64_t id) const {
  return std::binary_search(snapshot_.begin(), snapshot_.end(), id);
}

void CGoodsDownloader::QueueItems(std::vector<tag_GoodsItem>& list) {
  std::vector<tag_GoodsItem> kept;
  for (tag_GoodsItem& reference : list) {
    // References without id text are dropped, and in kSkip mode so are ids the account held at the
    // start.
    if (reference.numIidText.empty()) continue;
    if (mode_ == ExistingGoods::kSkip && InSnapshot(reference.numIid)) continue;
    kept.push_back(std::move(reference));
  }
  list.clear();
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    for (tag_GoodsItem& reference : kept) queue_.push_back(std::move(reference));
  }
  // Releases one count per queued reference, after all of them are in the queue, so a woken worker
  // finds its item.
  work_.Release(static_cast<int64_t>(kept.size()));
}

std::unique_ptr<tag_TbGoods> CGoodsDownloader::FetchItem(tag_GoodsItem& item, platform::Event& stop) {
  const tstring cancelled = platform::Format(u"宝贝%s的下载被取消", item.numIidText);
  // Once the marketplace refused the session, it refuses every further call too.
  if (sessionRefused_.load()) {
    CountFailed(platform::Format(u"宝贝%s下载失败：%s", item.numIidText,
                                 ListFailure{rc::kSessionInvalid, {}}.Reason()));
    return nullptr;
  }
  CTOPItem fetched;
  const int32_t result = store_.link.GetItem(&stop, item.nick, item.numIidText, fetched);
  if (result != 0) {
    // A failed call during a stop counts as a cancellation, not as a service failure.
    if (stop.IsSet()) {
      CountFailed(cancelled);
      return nullptr;
    }
    WriteLog(u"下载%s的宝贝%s失败[0x%08x]", item.nick, item.numIidText, result);
    const ListFailure failure = FailureOf(store_.link, result);
    NoteResult(result);
    CountFailed(platform::Format(u"宝贝%s下载失败：%s", item.numIidText, failure.Reason()));
    return nullptr;
  }
  // Items outside the category filter, or with no shop category, are dropped without counting a
  // failure.
  if (HasCategoryFilter() && (fetched.seller_cids.empty() || !MatchesCategoryFilter(fetched.seller_cids)))
    return nullptr;
  item.created = fetched.created;

  auto record = std::make_unique<tag_TbGoods>();
  record->uploadState = 1;
  // The id is set before ItemToGoods because its picture fetcher stores every picture under the
  // record's num_iid.
  SetGoodsField(kFieldNumIid, fetched.num_iid, *record);
  // IsCollect() of 0 marks the own shop, which keeps the marketplace ids and gets MarkOwnGoods.
  const bool own = IsCollect() == 0;
  tstring failedPicture;
  const bool whole = ItemToGoods(*record, fetched, own, &stop, &failedPicture);
  // A record cut by the stop or lacking a picture would replace the stored one with less.
  if (stop.IsSet()) {
    CountFailed(cancelled);
    return nullptr;
  }
  if (!whole) {
    WriteLog(u"下载宝贝%s的图片失败：%s", item.numIidText, failedPicture);
    CountFailed(platform::Format(u"宝贝%s的图片下载失败：%s", item.numIidText, failedPicture));
    return nullptr;
  }
  {
    // Workers run in parallel, so the classes are updated under classesLock_; classesChanged_ is
    // set whenever AddGoodsClassOf returns true.
    std::lock_guard<std::mutex> lock(classesLock_);
    if (AddGoodsClassOf(record->cid)) classesChanged_.store(true);
  }
  if (own) MarkOwnGoods(*record, stock_);
  else MarkCollectedGoods(*record, target_);
  record->changeStamp = ProgramClockNow();
  return record;
}

bool CGoodsDownloader::ItemToGoods(tag_TbGoods& record, const CTOPItem& item, bool own, AbortHandle stop,
                                   tstring* failed) {
  // The sale-properties setting comes from the downloader, and the own flag comes from the caller.
  return ::ItemToGoods(record, item, DownloadedGoodsOptions{.own = own, .saleProperties = saleProperties_},
                       store_.pictures, stop, failed);
}

void CGoodsDownloader::SetCategoryFilter(tstring_view text) {
  categoryFilter_.clear();
  ForEachNumberPiece(text, [&](int id) {
    // Pieces that read as 0 are left out of the filter.
    if (id != 0) categoryFilter_.push_back(id);
  });
}

// Returns 1 when any nonzero piece of sellerCids is in the filter, else 0; e.g. with filter 12,7,
// the text "3,7" gives 1.
int CGoodsDownloader::MatchesCategoryFilter(tstring_view sellerCids) const {
  bool matches = false;
  ForEachNumberPiece(sellerCids, [&](int id) {
    if (id != 0 && std::find(categoryFilter_.begin(), categoryFilter_.end(), id) != categoryFilter_.end())
      matches = true;
  });
  return matches ? 1 : 0;
}
