#pragma once
// The entries of one account's upload queue, in queue order (new entries at the head), with an
// index from a record to its entry beside them. A record has at most one entry, so finding it,
// taking it off or pointing it at a replacement record never walks the queue: loading a store
// whose records wait for upload stays linear in the number of records.
//
// The list does no locking of its own: every call is made under the account's queue lock.
// Entries are changed through the list only (the index follows the entry's record), apart from
// the flags of an entry (busy, cancelled, listing only, due time, retries).
//
// Beside the entries the list keeps the records held off the upload step: a batch job changes
// its records in place, so the manager thread must not publish one of them half changed.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "platform/event.h"

struct tag_TbGoods;

// One entry of an account's upload queue.
struct tag_UploadGoods {
  // The record; owned by the account's goods list. Null once the record was deleted while the
  // entry was busy: the upload then ends without touching the store.
  tag_TbGoods* goods = nullptr;
  int32_t busy = 0;              // 1 while the manager thread works on the entry
  // While busy: the record as the upload took it, description included. The manager thread
  // uploads a copy of it, so the listed record does not change under the threads that read it;
  // a copy of a record being uploaded is made from this one (its files are the upload's).
  std::shared_ptr<const tag_TbGoods> taken;
  // While busy: how often the record was replaced (an edit saved, a download stored) since the
  // upload took it. The upload's end then merges what it learned into the replacement instead
  // of putting its own copy in place.
  uint32_t replaced = 0;
  int64_t dueTime = 0;           // earliest next attempt, program-clock seconds; 0 for a new entry
  int32_t retries = 0;
  int32_t listingOnly = 0;       // 1: only puts the item on sale
  int32_t cancelled = 0;         // cancelled while busy: the manager thread takes it off and frees it
  // While busy: the abort handle of the upload's requests. Set once the record is deleted, so that
  // the upload sends nothing more (the upload step also has it follow the manager thread's stop).
  platform::Event stop;
};

class CUploadEntryList {
 public:
  using Entries = std::list<std::unique_ptr<tag_UploadGoods>>;
  using iterator = Entries::iterator;
  using const_iterator = Entries::const_iterator;

  CUploadEntryList() = default;
  CUploadEntryList(const CUploadEntryList&) = delete;
  CUploadEntryList& operator=(const CUploadEntryList&) = delete;

  // Reading in queue order.
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const std::unique_ptr<tag_UploadGoods>& front() const { return entries_.front(); }
  const std::unique_ptr<tag_UploadGoods>& back() const { return entries_.back(); }

  // Adds the entry at the head. A record that has an entry already keeps the one it has: the new
  // entry is not added (and freed). A null entry is not added.
  void push_front(std::unique_ptr<tag_UploadGoods> entry);
  // Frees every entry.
  void clear();

  // The record's entry; end() when it has none.
  iterator Find(const tag_TbGoods* record);
  // The entry itself; end() when it is not in the list.
  iterator FindEntry(const tag_UploadGoods* entry);
  // Unlinks the entry and hands it over.
  std::unique_ptr<tag_UploadGoods> Take(iterator at);
  // Unlinks and frees the entry; the position after it.
  iterator erase(iterator at);
  // The head entry moves to the tail.
  void RotateHeadToTail();
  // The record's entry is the successor's from now on. When the successor has an entry of its
  // own, the record's entry is freed instead, unless it is busy: then the successor's goes.
  void Retarget(const tag_TbGoods* record, tag_TbGoods* successor);
  // The busy entry's record leaves the store: the entry stays for the upload's end, which finds it
  // by identity, and no longer names a record; its stop is set.
  void Orphan(iterator at);

  // Holds on records, counted, so that holds of one record may overlap: the upload step passes
  // over a record while any hold on it lasts. A record needs no entry to be held.
  void Hold(const tag_TbGoods* record);
  void Release(const tag_TbGoods* record);
  bool IsHeld(const tag_TbGoods* record) const { return record && held_.contains(record); }
  // The record's entry is being worked by the manager thread.
  bool IsBusy(const tag_TbGoods* record) const;
  // Another thread than the one that asks changes the record now: its upload runs, or a job
  // holds it.
  bool InOtherHands(const tag_TbGoods* record) const { return IsBusy(record) || IsHeld(record); }

 private:
  Entries entries_;
  std::unordered_map<const tag_TbGoods*, iterator> byRecord_;
  std::unordered_map<const tag_TbGoods*, int> held_;
};
