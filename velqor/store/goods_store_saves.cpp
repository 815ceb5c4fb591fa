// How the goods store's records reach the disk: the synchronous saves of a record's owner, the
// timed save in slices on the user-interface thread, and the exit save.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/store/goods_snapshot.h"
#include "velqor/store/goods_store.h"

namespace {

// The bytes handed to the writer and not yet written that a pass or a thread handing over many
// records lets stand; beyond it they wait, so the queue's memory stays bounded.
constexpr size_t kQueueRoom = size_t(64) << 20;
// Records walked between two looks at the clock.
constexpr int kClockEvery = 32;
// A record handed over to the writer, against one only looked at, for when the clock is read.
constexpr int kHandOverCost = 8;

bool NeedsWriting(const tag_TbGoods& record) {
  return !record.owner.empty() && !record.num_iid.empty() && (record.unsaved || (record.flags & kGoodsDescChanged));
}

// Writes handed over together, waited for together.
class CWriteGroup {
 public:
  explicit CWriteGroup(size_t count) : results_(count, 0) {}

  CStoreWriter::Done DoneFor(size_t index) {
    {
      std::lock_guard<std::mutex> lock(lock_);
      ++left_;
    }
    return [this, index](int result) {
      std::lock_guard<std::mutex> lock(lock_);
      results_[index] = result;
      --left_;
      ++ended_;
      changed_.notify_all();
    };
  }
  void SetResult(size_t index, int result) {
    std::lock_guard<std::mutex> lock(lock_);
    results_[index] = result;
  }
  size_t Ended() {
    std::lock_guard<std::mutex> lock(lock_);
    return ended_;
  }
  // Returns once every write ended; `ended(n)` hears how many did whenever that changes.
  std::vector<int> Wait(const std::function<void(size_t)>& ended) {
    std::unique_lock<std::mutex> lock(lock_);
    size_t told = SIZE_MAX;
    for (;;) {
      if (ended && ended_ != told) {
        told = ended_;
        lock.unlock();
        ended(told);
        lock.lock();
        continue;
      }
      if (left_ == 0) break;
      changed_.wait(lock);
    }
    return results_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<int> results_;
  size_t left_ = 0;
  size_t ended_ = 0;
};

// How far a save of many records got, on the progress bar: in steps of half a percent, each report
// being a call to the window, and never backwards.
class CWriteProgress {
 public:
  CWriteProgress(IWait* progress, size_t total) : progress_(progress), total_(total) {
    if (progress_) progress_->SetRange(0, int(total_), true);
  }
  size_t Total() const { return total_; }
  // More records to count; the bar keeps its position.
  void SetTotal(size_t total) {
    total_ = total;
    if (progress_) progress_->SetRange(0, int(total_), false);
  }
  void Report(size_t ended) {
    ended = std::min(ended, total_);
    if (!progress_ || ended <= shown_) return;
    if (ended - shown_ < std::max<size_t>(1, total_ / 200) && ended != total_) return;
    shown_ = ended;
    progress_->SetPos(int(ended));
  }

 private:
  IWait* const progress_;
  size_t total_;
  size_t shown_ = 0;
};

}  // namespace

bool CGoodsStore::WriteRecordFile(tstring_view path, std::optional<std::string_view> bytes) {
  std::vector<CStoreWriter::FileChange> files(1);
  files[0].path = NativePath(path);
  if (bytes) files[0].bytes = std::string(*bytes);
  const int result = writer_.WriteNow(std::move(files));
  errno = result;
  return result == 0;
}

void CGoodsStore::DeleteRecordFiles(const std::vector<tstring>& paths) {
  std::vector<CStoreWriter::FileChange> files(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) files[i].path = NativePath(paths[i]);
  if (!files.empty()) writer_.WriteNow(std::move(files));
}

void CGoodsStore::ForgetRecordFiles(const std::vector<tstring>& paths) {
  std::vector<std::string> native;
  for (const tstring& path : paths) native.push_back(NativePath(path));
  writer_.Forget(native);
}

void CGoodsStore::NoteWrite(const tag_TbGoods& record, int result, GoodsWriteFailures* failures) {
  if (result == 0) {
    spells_.Written(record);
    failureTold_.store(false);
    return;
  }
  if (result == CStoreWriter::kDropped) return;
  spells_.Failed(record, result);
  if (failures) failures->Add(record, result);
}

int CGoodsStore::GiveOwner(tag_TbGoods& record) {
  if (!record.owner.empty()) return 0;
  const tag_TbUser* current = accounts_.Current();
  if (!current) return ENOENT;
  record.owner = current->name;
  return 0;
}

bool CGoodsStore::SaveGoodsFiles(tag_TbGoods& record, int* error) {
  if (const int noOwner = GiveOwner(record)) {
    if (error) *error = noOwner;
    return false;
  }
  GoodsSnapshot snapshot = TakeGoodsSnapshot(record, goodsKeys_);
  int result = snapshot.error;
  if (result == 0) result = writer_.WriteNow(std::move(snapshot.files));
  MarkSnapshotWritten(record, snapshot, result);
  NoteWrite(record, result, nullptr);
  if (error) *error = result;
  return result == 0;
}

std::vector<int> CGoodsStore::WriteRecords(const std::vector<tag_TbGoods*>& records,
                                          const std::function<void(size_t ended)>& ended) {
  CWriteGroup group(records.size());
  std::vector<GoodsSnapshot> snapshots(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    tag_TbGoods& record = *records[i];
    if (const int noOwner = GiveOwner(record)) {
      group.SetResult(i, noOwner);
      continue;
    }
    snapshots[i] = TakeGoodsSnapshot(record, goodsKeys_);
    if (snapshots[i].error != 0) {
      group.SetResult(i, snapshots[i].error);
      continue;
    }
    writer_.Submit(std::move(snapshots[i].files), group.DoneFor(i), CStoreWriter::Lane::kFirst);
    snapshots[i].files.clear();
    // Many records: their bytes wait in the queue only as long as the disk needs, and what the
    // disk has done meanwhile is told (handing over takes about as long as the writes).
    if ((i + 1) % kClockEvery == 0) {
      writer_.WaitForRoom(kQueueRoom);
      if (ended) ended(group.Ended());
    }
  }
  std::vector<int> results = group.Wait(ended);
  for (size_t i = 0; i < records.size(); ++i) MarkSnapshotWritten(*records[i], snapshots[i], results[i]);
  return results;
}

int CGoodsStore::SaveGoodsNow(const std::vector<tag_TbGoods*>& records, Tell tell, IWait* progress) {
  GoodsWriteFailures failures;
  std::vector<tag_TbGoods*> given;
  for (tag_TbGoods* record : records)
    if (record) given.push_back(record);
  if (given.size() == 1) {
    // One record is written on this thread: it waits for no other file.
    int error = 0;
    if (!SaveGoodsFiles(*given[0], &error) && error != CStoreWriter::kDropped) failures.Add(*given[0], error);
  } else {
    CWriteProgress shown(progress, given.size());
    const std::vector<int> results = WriteRecords(given, [&shown](size_t ended) { shown.Report(ended); });
    for (size_t i = 0; i < given.size(); ++i) NoteWrite(*given[i], results[i], &failures);
  }
  TellUnwritten(failures, tell);
  return failures.count;
}

void CGoodsStore::TellUnwritten(const GoodsWriteFailures& failures, Tell tell) {
  if (failures.count == 0) return;
  const bool untold = spells_.AnyUntold(failures.keys, false);
  const bool toldBefore = failureTold_.exchange(true);
  if (tell == Tell::kNewFailures && !untold) return;
  if (tell == Tell::kFirstFailure && (!untold || toldBefore)) return;
  spells_.AnyUntold(failures.keys, true);
  if (tell == Tell::kByCaller) return;
  if (IPrompt* prompt = prompt_.load()) prompt->MessageBox(UnwrittenGoodsText(failures, false), u"提示", kMbOk | kMbIconError);
}

void CGoodsStore::ForgetHandedOver(const tag_TbGoods* record) {
  unlinks_.fetch_add(1);
  std::lock_guard<std::mutex> lock(pendingLock_);
  pending_.erase(record);
}

bool CGoodsStore::OnItsWay(const tag_TbGoods& record) const {
  const auto found = pending_.find(&record);
  // Its last change is on its way; a description set since without a stamp is not.
  return found != pending_.end() && found->second.snapshot.changeSerial == record.changeSerial &&
         (found->second.snapshot.description || !(record.flags & kGoodsDescChanged));
}

void CGoodsStore::HandOver(tag_TbUser& account, tag_TbGoods& record, GoodsWriteFailures& failures) {
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    if (OnItsWay(record)) return;
  }
  GoodsSnapshot snapshot = TakeGoodsSnapshot(record, goodsKeys_);
  if (snapshot.error != 0) {
    NoteWrite(record, snapshot.error, &failures);
    SetUnsavedHint();
    return;
  }
  std::vector<CStoreWriter::FileChange> files = std::move(snapshot.files);
  snapshot.files.clear();
  uint64_t serial = 0;
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    serial = ++serials_;
    pending_[&record] = HandedOver{serial, std::move(snapshot)};
  }
  writer_.Submit(std::move(files), [this, name = account.name, record = &record, serial](int result) {
    std::lock_guard<std::mutex> lock(endedLock_);
    ended_.push_back(EndedWrite{name, record, serial, result});
  });
}

bool CGoodsStore::TakeInEndedWrites(std::chrono::steady_clock::time_point deadline, GoodsWriteFailures& failures) {
  std::vector<EndedWrite> ended;
  {
    std::lock_guard<std::mutex> lock(endedLock_);
    ended.swap(ended_);
  }
  if (ended.empty()) return true;
  // One account's locks for a run of its writes.
  std::stable_sort(ended.begin(), ended.end(), [](const EndedWrite& a, const EndedWrite& b) { return a.account < b.account; });
  size_t next = 0;
  while (next < ended.size()) {
    tag_TbUser* account = accounts_.FindTbUser(ended[next].account);
    std::unique_lock<std::mutex> goods, queue;
    if (account) {
      goods = std::unique_lock<std::mutex>(account->goodsLock);
      queue = std::unique_lock<std::mutex>(account->queueLock);
    }
    const tstring name = ended[next].account;
    int walked = 0;
    for (; next < ended.size() && ended[next].account == name; ++next) {
      if (++walked % kClockEvery == 0 && std::chrono::steady_clock::now() >= deadline) break;
      const EndedWrite& write = ended[next];
      HandedOver handedOver;
      {
        std::lock_guard<std::mutex> lock(pendingLock_);
        const auto found = pending_.find(write.record);
        // Gone from the list, or handed over again since: that later write speaks for it.
        if (!account || found == pending_.end() || found->second.serial != write.serial) continue;
        handedOver = std::move(found->second);
        pending_.erase(found);
      }
      tag_TbGoods& record = *const_cast<tag_TbGoods*>(write.record);
      if (write.result == CStoreWriter::kDropped) {
        SetUnsavedHint();  // moved or deleted before it was written: a later pass looks again
        continue;
      }
      // A record that another thread took meanwhile is that thread's to mark; it writes it.
      if (account->uploadQueue.InOtherHands(&record)) {
        if (write.result != 0) SetUnsavedHint();
        continue;
      }
      if (!MarkSnapshotWritten(record, handedOver.snapshot, write.result)) SetUnsavedHint();
      NoteWrite(record, write.result, &failures);
    }
    if (next < ended.size() && std::chrono::steady_clock::now() >= deadline) break;
  }
  if (next == ended.size()) return true;
  std::lock_guard<std::mutex> lock(endedLock_);
  ended_.insert(ended_.begin(), std::make_move_iterator(ended.begin() + long(next)), std::make_move_iterator(ended.end()));
  return false;
}

void CGoodsStore::BeginPass() {
  passRunning_ = true;
  passAccount_ = passIndex_ = 0;
  passUnlinks_ = unlinks_.load();
}

CGoodsStore::Walk CGoodsStore::WalkPass(std::chrono::steady_clock::time_point deadline, GoodsWriteFailures& failures) {
  const std::vector<tag_TbUser*> accounts = accounts_.Users();
  int untilClock = kClockEvery;
  while (passAccount_ < accounts.size()) {
    tag_TbUser& account = *accounts[passAccount_];
    {
      // The goods lock keeps the records from being freed; the queue lock keeps the manager
      // thread and the jobs from taking one while its bytes are taken. Both only for this slice.
      std::lock_guard<std::mutex> lock(account.goodsLock);
      std::lock_guard<std::mutex> queue(account.queueLock);
      while (passIndex_ < account.goods.size()) {
        if (--untilClock <= 0) {
          untilClock = kClockEvery;
          if (writer_.QueuedBytes() >= kQueueRoom) return Walk::kQueueFull;
          if (std::chrono::steady_clock::now() >= deadline) return Walk::kDeadline;
        }
        tag_TbGoods& record = *account.goods[passIndex_++];
        // A record in other hands is not read here; whoever gives it back raises the hint again.
        if (!NeedsWriting(record) || account.uploadQueue.InOtherHands(&record)) continue;
        HandOver(account, record, failures);
        // Making a record's bytes costs far more than looking at one (and more still while other
        // threads make theirs): one handed over counts as many looked at, so that a slice on
        // the window thread ends close to its time.
        untilClock -= kHandOverCost - 1;
      }
    }
    ++passAccount_;
    passIndex_ = 0;
  }
  return Walk::kEnd;
}

bool CGoodsStore::SaveUnsavedGoodsSlice(std::chrono::microseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  GoodsWriteFailures failures;
  bool more = !TakeInEndedWrites(deadline, failures);
  if (!more && !passRunning_ && TakeUnsavedHint()) BeginPass();
  if (!more && passRunning_) {
    switch (WalkPass(deadline, failures)) {
      case Walk::kEnd:
        passRunning_ = false;
        // A record that left a list moved the ones after it up: one of them may have been passed over.
        if (unlinks_.load() != passUnlinks_) SetUnsavedHint();
        break;
      case Walk::kDeadline:
        more = true;
        break;
      case Walk::kQueueFull:
        break;  // the pass goes on at the next tick, once the writer made room
    }
  }
  TellUnwritten(failures, Tell::kFirstFailure);
  return more;
}

int CGoodsStore::SaveUnsavedGoods() {
  GoodsWriteFailures failures;
  const auto forever = std::chrono::steady_clock::time_point::max();
  if (TakeUnsavedHint()) BeginPass();
  const bool walking = passRunning_;
  while (passRunning_) {
    if (WalkPass(forever, failures) == Walk::kEnd) passRunning_ = false;
    else writer_.WaitForRoom(kQueueRoom);
  }
  if (walking && unlinks_.load() != passUnlinks_) SetUnsavedHint();
  writer_.Drain();
  TakeInEndedWrites(forever, failures);
  TellUnwritten(failures, Tell::kFirstFailure);
  return failures.count;
}

bool CGoodsStore::SaveIdle() {
  if (passRunning_ || GoodsMayBeUnsaved() || !writer_.Idle()) return false;
  {
    std::lock_guard<std::mutex> lock(endedLock_);
    if (!ended_.empty()) return false;
  }
  std::lock_guard<std::mutex> lock(pendingLock_);
  return pending_.empty();
}

bool CGoodsStore::AnythingToWrite() {
  if (!writer_.Idle()) return true;
  for (tag_TbUser* account : accounts_.Users()) {
    std::lock_guard<std::mutex> lock(account->goodsLock);
    if (std::any_of(account->goods.begin(), account->goods.end(),
                    [](const std::unique_ptr<tag_TbGoods>& goods) { return NeedsWriting(*goods); }))
      return true;
  }
  return false;
}

std::vector<tag_TbGoods*> CGoodsStore::RecordsToWrite(std::vector<AccountRecord>& onTheirWay) {
  std::vector<tag_TbGoods*> records;
  for (tag_TbUser* account : accounts_.Users()) {
    std::lock_guard<std::mutex> lock(account->goodsLock);
    std::lock_guard<std::mutex> pending(pendingLock_);
    for (const std::unique_ptr<tag_TbGoods>& goods : account->goods) {
      if (!NeedsWriting(*goods)) continue;
      if (OnItsWay(*goods)) onTheirWay.push_back({account, goods.get()});
      else records.push_back(goods.get());
    }
  }
  return records;
}

std::vector<tag_TbGoods*> CGoodsStore::RecordsStillToWrite(const std::vector<AccountRecord>& onTheirWay,
                                                           uint64_t unlinks) {
  std::vector<tag_TbGoods*> records;
  std::unordered_set<const tag_TbGoods*> listed;
  const tag_TbUser* listedAccount = nullptr;
  for (const AccountRecord& noted : onTheirWay) {
    std::lock_guard<std::mutex> lock(noted.account->goodsLock);
    // A record left a list since they were noted: only one still listed may be looked at.
    if (unlinks_.load() != unlinks) {
      if (listedAccount != noted.account) {
        listed.clear();
        for (const std::unique_ptr<tag_TbGoods>& goods : noted.account->goods) listed.insert(goods.get());
        listedAccount = noted.account;
      }
      if (!listed.contains(noted.record)) continue;
    }
    if (NeedsWriting(*noted.record)) records.push_back(noted.record);
  }
  return records;
}

int CGoodsStore::SaveChangedGoods(GoodsWriteFailures* failures, IWait* progress) {
  const auto forever = std::chrono::steady_clock::time_point::max();
  // The timed save's pass ends here. What it handed over and ended is taken in; a write of it that
  // failed leaves its record unsaved, to be written below and told there.
  GoodsWriteFailures takenIn;
  TakeInEndedWrites(forever, takenIn);
  passRunning_ = false;

  // Records whose last change is on its way are waited for, the others written; the seller sees
  // both counted from the start, however long the disk takes.
  const uint64_t unlinks = unlinks_.load();
  std::vector<AccountRecord> onTheirWay;
  std::vector<tag_TbGoods*> records = RecordsToWrite(onTheirWay);
  CWriteProgress shown(progress, records.size() + onTheirWay.size());
  const auto handedOverEnded = [this] {
    std::lock_guard<std::mutex> lock(endedLock_);
    return ended_.size();
  };
  std::vector<int> results = WriteRecords(records, [&](size_t ended) { shown.Report(ended + handedOverEnded()); });
  writer_.Drain([&] { shown.Report(records.size() + handedOverEnded()); });
  TakeInEndedWrites(forever, takenIn);
  {
    std::lock_guard<std::mutex> lock(pendingLock_);
    pending_.clear();
  }
  // A handed-over write that failed or was dropped: its record once more, now.
  const std::vector<tag_TbGoods*> again = RecordsStillToWrite(onTheirWay, unlinks);
  if (!again.empty()) {
    const size_t before = records.size() + onTheirWay.size();
    shown.SetTotal(before + again.size());
    const std::vector<int> more = WriteRecords(again, [&](size_t ended) { shown.Report(before + ended); });
    records.insert(records.end(), again.begin(), again.end());
    results.insert(results.end(), more.begin(), more.end());
  }
  shown.Report(shown.Total());

  GoodsWriteFailures unwritten;
  for (size_t i = 0; i < records.size(); ++i) NoteWrite(*records[i], results[i], &unwritten);
  // The failures of this run end here: each record's spell is logged once more, with its count.
  spells_.EndAll();
  if (failures) *failures = unwritten;
  return unwritten.count;
}
