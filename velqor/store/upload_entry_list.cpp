/*
 * Keeps the queue as a std::list of owned entries plus byRecord_, an index from record pointer to
 * list iterator, and held_, a hold count per record. List iterators survive insertion, splicing
 * and erasure of other nodes, so the index stays right as long as every change that adds, removes
 * or re-points an entry goes through these methods, which update both together. Entries with a
 * null record are kept in the list only and are found by a linear walk.
 */
#include "velqor/store/upload_entry_list.h"

#include <algorithm>

#include "velqor/store/goods_record.h"

void CUploadEntryList::push_front(std::unique_ptr<tag_UploadGoods> entry) {
  if (!entry) return;
  const tag_TbGoods* record = entry->goods;
  // A record already queued keeps its entry, and the new one is freed when `entry` goes out of
  // scope.
  if (record && byRecord_.contains(record)) return;
  entries_.push_front(std::move(entry));
  // begin() is now the node just inserted.
  if (record) byRecord_.emplace(record, entries_.begin());
}

void CUploadEntryList::clear() {
  byRecord_.clear();
  entries_.clear();
}

CUploadEntryList::iterator CUploadEntryList::Find(const tag_TbGoods* record) {
  if (!record) return entries_.end();
  const auto found = byRecord_.find(record);
  return found == byRecord_.end() ? entries_.end() : found->second;
}

bool CUploadEntryList::IsBusy(const tag_TbGoods* record) const {
  if (!record) return false;
  const auto found = byRecord_.find(record);
  return found != byRecord_.end() && (*found->second)->busy;
}

CUploadEntryList::iterator CUploadEntryList::FindEntry(const tag_UploadGoods* entry) {
  if (!entry) return entries_.end();
  if (entry->goods) {
    const iterator found = Find(entry->goods);
    // The index must lead to this very entry; another entry of the same record means this one is
    // not listed.
    return found != entries_.end() && found->get() == entry ? found : entries_.end();
  }
  // Entries without a record are not indexed: those of records deleted while they were uploaded.
  return std::find_if(entries_.begin(), entries_.end(), [entry](const auto& queued) { return queued.get() == entry; });
}

// `at` must be a valid position, not end().
std::unique_ptr<tag_UploadGoods> CUploadEntryList::Take(iterator at) {
  std::unique_ptr<tag_UploadGoods> entry = std::move(*at);
  if (entry->goods) byRecord_.erase(entry->goods);
  entries_.erase(at);
  return entry;
}

CUploadEntryList::iterator CUploadEntryList::erase(iterator at) {
  if (*at && (*at)->goods) byRecord_.erase((*at)->goods);
  return entries_.erase(at);
}

void CUploadEntryList::RotateHeadToTail() {
  // Splicing keeps every iterator, so the index stays right.
  if (!entries_.empty()) entries_.splice(entries_.end(), entries_, entries_.begin());
}

void CUploadEntryList::Retarget(const tag_TbGoods* record, tag_TbGoods* successor) {
  const iterator at = Find(record);
  // Re-pointing a record at itself changes nothing.
  if (at == entries_.end() || record == successor) return;
  // For example, if record A is busy and successor B has its own entry, B's entry is freed and A's
  // is re-pointed at B. If A is idle, A's entry is freed when B is null or already queued, and
  // otherwise re-pointed.
  if (successor && (*at)->busy) {
    // The entry being worked stays: the upload's end looks for it.
    if (const iterator own = Find(successor); own != entries_.end()) erase(own);
  } else if (!successor || byRecord_.contains(successor)) {
    erase(at);
    return;
  }
  // The old key goes before the new one is added, so the record has one index slot at a time.
  byRecord_.erase(record);
  (*at)->goods = successor;
  byRecord_.emplace(successor, at);
}

void CUploadEntryList::Orphan(iterator at) {
  // end() and an entry already orphaned are left alone.
  if (at == entries_.end() || !(*at)->goods) return;
  byRecord_.erase((*at)->goods);
  (*at)->goods = nullptr;
  (*at)->stop.Set();
}

void CUploadEntryList::Hold(const tag_TbGoods* record) {
  if (record) ++held_[record];
}

void CUploadEntryList::Release(const tag_TbGoods* record) {
  const auto found = held_.find(record);
  // Holds are counted, so the record stays held until its last hold is released.
  if (found != held_.end() && --found->second <= 0) held_.erase(found);
  // The timed save passed the record over while it was held: it looks again.
  SetUnsavedHint();
}
