#pragma once
// Upload states and the upload queue. Every goods record carries an upload state (0 none, 1 new,
// 2 new and queued, 3 new and failed, 4 on the marketplace and in step, 5 in the shop's stock,
// 6 changed, 7 changed and queued, 8 changed and failed). Records to publish, update or put on
// sale are queued in their account's upload queue; the manager thread works the queue one entry
// per turn (velqor/link/upload_step.h).
//
// Queue operations run on the user-interface thread (and while the store loads); the upload step
// on the manager thread. Every access to a queue list takes the account's queue lock, only for
// the list operation, never across a service call. A record has at most one entry. An entry the
// manager thread works on is marked busy: it stays in the queue until the manager thread takes it
// off by identity (EndUpload), so nothing else frees it; a cancel only marks it cancelled.
//
// A change of a record's upload state always counts the record out of its account's counters and
// in again, stamps it with the program clock and shows the counters when the account is current.
#include <cstdint>
#include <memory>

#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/accounts.h"
#include "velqor/store/goods_record.h"

inline constexpr int32_t kUploadNone = 0;
inline constexpr int32_t kUploadNew = 1;
inline constexpr int32_t kUploadNewQueued = 2;
inline constexpr int32_t kUploadNewFailed = 3;
inline constexpr int32_t kUploadInStep = 4;
inline constexpr int32_t kUploadInStock = 5;
inline constexpr int32_t kUploadChanged = 6;
inline constexpr int32_t kUploadChangedQueued = 7;
inline constexpr int32_t kUploadChangedFailed = 8;

// The state a cancelled upload leaves: 2 gives 1 and 7 gives 6; other states stay.
int32_t StateAfterCancel(int32_t state);
// The state of a new record once the marketplace made its item: a change of that item (1, 2, 3
// give 6, 7, 8); other states stay.
int32_t StateOnTheMarketplace(int32_t state);
// The state of a record in step with its item once the shop lists the item on sale (`onSale`) or
// in its stock: 4 and 5 follow the list; other states (a change still to upload, a failure) stay.
int32_t StateForShopListing(int32_t state, bool onSale);
// The record now has its item on the marketplace: it is flagged as on it, no add of it is waiting
// for its answer any more, and its state is a change of that item (StateOnTheMarketplace). The id
// is the caller's to give it.
void TakeMarketplaceItem(tag_TbGoods& record);

class CUploadQueue {
 public:
  // `accounts` gives the current account, its counters' display and the window (status bar,
  // goods list); `prompt` (may be null: no box is shown and every question is answered No) asks
  // before cancelling all.
  CUploadQueue(CAccountStore& accounts, IPrompt* prompt) : accounts_(accounts), prompt_(prompt) {}

  // For a record in state 1, 2, 6 or 7: 1 becomes 2 and 6 becomes 7, the record is stamped, and
  // an entry is added at the head unless the record has one already. An existing entry stays in
  // its place: a waiting listing-only one becomes an upload, and a cancelled one still being
  // uploaded counts as queued again (the record, which the manager thread has in hand, is left
  // alone, unless it is an edit that took the place of the one the manager thread took: that one
  // is queued, and the entry kept for its upload when the running upload or listing ends).
  // 1, or 0 with nothing changed for a null argument or another state.
  int QueueGoodsUpload(tag_TbUser* account, tag_TbGoods* record);
  // For a record in state 5: a listing-only entry at the head (unless the record has an entry)
  // and the record stamped; the state stays 5. 1, else 0.
  int QueueGoodsListing(tag_TbUser* account, tag_TbGoods* record);
  // Unlinks the record's entry from the queue and returns it; null when the record has none or
  // only one the manager thread is working on. The caller holds the account's queue lock.
  static std::unique_ptr<tag_UploadGoods> TakeUploadEntry(const tag_TbGoods* record, tag_TbUser& account);
  // Cancels the record's entry: listing-only sets state 5; otherwise 2 becomes 1 and 7 becomes 6,
  // and any other state is only stamped. An entry the manager thread is working on is marked
  // cancelled and left to it: the manager applies the cancel when the upload fails. 1, or 0
  // without an entry (also for one already cancelled).
  int CancelGoodsUpload(tag_TbGoods* record, tag_TbUser* account);
  // Tells when the queue is empty; otherwise asks, and with Yes cancels every entry that is not
  // busy (2 becomes 1, 7 becomes 6, listing-only records keep their state, each is stamped). The
  // waiting list is refilled and the status bar tells. The number of entries cancelled.
  int CancelAllUploads(tag_TbUser* account);
  // The two steps of CancelAllUploads, for a window that cancels a long queue on a job's thread:
  // the question (false when the queue is empty, which is told, or the answer is not Yes), then the
  // cancels, the wait's bar (when given) moving over the entries (any thread).
  bool ConfirmCancelAll(tag_TbUser* account);
  int CancelQueuedUploads(tag_TbUser* account, IWait* wait = nullptr);
  // State 3 becomes 1 and 8 becomes 6 (counted, stamped, shown); the failure text is cleared in
  // every case. 1, or 0 for a null record.
  int ResetFailedUpload(tag_TbGoods* record);
  // Any state from 0 to 8: counted out, set, counted in, stamped, counters shown. A null account
  // stands for the record's owner (else the current account). Other states change nothing.
  void SetUploadState(tag_TbUser* account, tag_TbGoods* record, int32_t state);
  // A record changed by a job outside the editor: it is stamped, a record on the marketplace and
  // in step with it (state 4 or 5) becomes changed (6) so that it is uploaded again, and its row
  // is redrawn. Saving its files is the caller's.
  void MarkGoodsChanged(tag_TbGoods& record);

  // The number of entries in the account's queue that are not cancelled (read under its lock).
  static int QueueLength(tag_TbUser& account);

  // Loading the store: an upload entry for a record that was waiting (state 2 or 7) when the
  // program last ran, unless it has one. Nothing else changes: loading stamps no record.
  static void RequeueLoadedUpload(tag_TbUser& account, tag_TbGoods* record);
  // Takes off the record's entry when the record, in the state it has now, no longer wants its
  // work and the manager thread is not working on it. An upload is wanted by a record waiting for
  // one (2 or 7), a listing by a record in the shop's stock, changed since it was queued (6) or
  // not (5). The caller holds the account's queue lock.
  static void DropUnwantedEntryLocked(CUploadEntryList& queue, const tag_TbGoods& record);

  // The manager thread's side of one upload step.
  // Marks the head entry busy and returns it, with a copy of its record as it is now (`taken`,
  // description loaded) for the upload to work on; null when the queue is empty, or when the head
  // is not due yet (its due time not before `now`): then it moves to the tail. Entries of records
  // held off the upload step (upload_hold.h) move to the tail first; null when all are held.
  static tag_UploadGoods* StartNextUpload(tag_TbUser& account, int64_t now);
  // Whether the manager thread is uploading the record (its entry is busy).
  static bool IsBusy(tag_TbUser& account, const tag_TbGoods* record);
  // Whether the busy entry was cancelled meanwhile.
  static bool IsCancelled(tag_TbUser& account, const tag_UploadGoods& entry);
  // Whether the busy entry's record was deleted meanwhile (the entry names none any more).
  static bool IsRemoved(tag_TbUser& account, const tag_UploadGoods& entry);
  // Takes the busy entry off the queue by identity, frees it and wakes whoever waits for the
  // queue to be idle (the store, before it frees or replaces the entry's record).
  static void EndUpload(tag_TbUser& account, tag_UploadGoods* entry);
  // The same, but the entry stays in its place as a new one, for the record to be uploaded again
  // (an edit saved while its upload ran).
  static void EndUploadKeepingEntry(tag_TbUser& account, tag_UploadGoods* entry);
  // Either of the two, for a caller that holds the queue lock (the end of an upload, which puts
  // the record in place and ends the entry in one step, so nothing stored between is lost).
  static void EndUploadLocked(tag_TbUser& account, tag_UploadGoods* entry, bool keepEntry);

  // The account whose counters and queue a record belongs to: its owner, else the current account.
  tag_TbUser* AccountOf(const tag_TbGoods& record) const;
  // The account's counters in the panes (which show the current account's only).
  void ShowCounts(const tag_TbUser* account);

 private:
  // Counted out, set, counted in (with an account), stamped; nothing shown.
  static void ApplyState(tag_TbUser* account, tag_TbGoods& record, int32_t state);

  CAccountStore& accounts_;
  IPrompt* prompt_;
};
