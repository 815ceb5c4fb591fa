#pragma once
// The goods of the accounts: loading every account folder at start-up, adding, storing
// (replacing), finding and removing records with their files, the per-account counters, and
// saving changed records soon after they change and at exit.
//
// Records belong to their account's goods list. Every insertion, removal and search of a list
// takes the account's goods lock, only for the list operation; the records themselves are not
// locked. One thread changes a record at a time: the window thread, while no other thread holds
// it; the manager thread while it uploads it (its entry busy: it works on a copy, and puts the
// result in place under the goods lock); a job while it holds it (upload_hold.h). Other threads
// read a record under the goods lock, or read a copy. Calls to the window go through the account
// store's view (store_view.h).
//
// Writing: a record's files are taken as bytes by the thread that owns the record at that moment
// and written by the store's writer (store_writer.h) on a thread of its own, file by file in the
// order they were taken. A record stays unsaved until a write of bytes taken after its last change
// went through.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shared/service_records.h"
#include "shared/tstring.h"
#include "velqor/foundation/stable_slots.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/accounts.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_ids.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/goods_snapshot.h"
#include "velqor/store/new_item_way.h"
#include "velqor/store/picture_store.h"
#include "velqor/store/store_writer.h"
#include "velqor/store/write_failures.h"

// True for the upload states that the counters count (1 to 8).
bool IsCountedState(int32_t state);
// Adds `delta` (+1 or -1) to the account's counters for one record: always the local count; on
// the marketplace (s_flags bit 0) the on-sale or in-stock count by `approve_status` (letter case
// not counting); the waiting count for state 2 or 7, the failed count for 3 or 8; the marked
// count for a record with the mark of an unanswered add (new_item_way.h). Callers count a record
// only when IsCountedState.
void CountGoods(const tag_TbGoods& record, tag_TbUser& account, int delta);
// CountGoods with +1 or -1 for a record in a counted state; nothing for another state.
void CountGoodsIn(const tag_TbGoods& record, tag_TbUser& account);
void CountGoodsOut(const tag_TbGoods& record, tag_TbUser& account);
// The listing state ("onsale", "instock" or none), counted out and in again in `account` (when
// given), as it decides between the on-sale and the in-stock counts; nothing shown or stamped.
void SetApproveStatusCounted(tag_TbGoods& record, tstring_view status, tag_TbUser* account);
// The account's (first) record of `id`, looked for at `place` in its list first (where the caller
// saw it earlier: a record mostly stays where it is), else the whole list through; null when
// there is none. The caller holds the account's goods lock.
tag_TbGoods* FindGoodsLocked(const tag_TbUser& account, int64_t id, size_t place = SIZE_MAX);
// Whether the account's list holds the record (it was neither deleted nor replaced); the caller
// holds the account's goods lock.
bool ListsGoodsLocked(const tag_TbUser& account, const tag_TbGoods* record);
// Whether the record shows already that the shop holds its item on sale (or in stock): its listing
// state says so, and a record in step with its item is not in the state of the other list (on sale
// 4, in stock 5, which 手动上架 goes by).
bool ShowsShopListing(const tag_TbGoods& record, bool onSale);

class CGoodsStore final : public IGoodsFilesHost {
  friend class CNewItemWay;

 public:
  // `goodsKeys` is the goods key set ("TbGoods.xml"): the fields every goods file holds. The
  // three objects outlive the store. The owner registers the store with SetGoodsFilesHost.
  CGoodsStore(CAccountStore& accounts, CPictureStore& pictures, const tag_PageLvColumnSet& goodsKeys)
      : accounts_(accounts), pictures_(pictures), goodsKeys_(goodsKeys) {}
  CGoodsStore(const CGoodsStore&) = delete;
  CGoodsStore& operator=(const CGoodsStore&) = delete;

  // Where the editor's "changed outside" warning and failed writes are shown; null shows none.
  void SetPrompt(IPrompt* prompt) { prompt_.store(prompt); }

  // Loads every folder of the data folder but "__pictures" as an account folder, in the order the
  // file system lists them, reporting to `progress` (may be null): with a second bar the first
  // counts folders, the second goods files. No goods row is added while loading; afterwards the
  // current account's counters are shown (all 0 without one) and the goods list is refilled. The
  // picture index is then checked against the loaded records (RebuildPictureIndex). The number of
  // records loaded.
  // What could not be read (see UnreadableGoodsCount) is counted afresh.
  int InitializeStore(IWait* progress);
  // Every loaded record's picture ids merged into the picture index, which may lag behind the
  // goods files (a kill before its save), so that no picture a record uses is deleted with
  // another record; the pictures named by goods files that gave no record (damaged ones, those
  // set aside) are kept. While some goods file could not be read at all, deletions stay held.
  void RebuildPictureIndex();
  // Loads the goods files "<folder>/Goods/*.csv" into the account `name`, which is made at the
  // first record read; records in state 2 or 7 are queued for upload again. A few helper threads
  // read and parse the files ahead; the records enter the account on the calling thread, in the
  // order of the files, with the progress. The account's counters are shown once the folder is
  // loaded. The local ids its records left for their items' ids and the items of its deleted
  // records are read once (new_item_way.h); a folder that holds them makes the account even
  // without a record, whose uploaded goods may all have been deleted since. The account, or null when the folder gave neither. A goods file that
  // gives no record, or a Goods folder that cannot be listed, is noted as unreadable and left as
  // it is.
  tag_TbUser* LoadUserGoods(tstring_view folder, IWait* progress, tstring_view name);

  // Goods files that gave no record while the store loaded (they could not be read, do not read
  // whole, are not goods files, or hold no usable id), and account or data folders that could not
  // be listed. They stay on disk untouched. While the count is not 0 the loaded records are not
  // all of the store's: nothing may be deleted because no loaded record uses it.
  int UnreadableGoodsCount() const;
  // Their paths in the order met.
  std::vector<tstring> UnreadableGoodsPaths() const;
  // What the start-up tells the seller: how many goods files and folders could not be read, the
  // first folder (else the first file) with the reason. Empty when everything read.
  tstring UnreadableGoodsMessage() const;

  // Appends the record to the account (with its files saved first when `save`) and adds its row.
  // A record without an owner becomes the account's. Null, with the record freed, for no account
  // or a num_iid shorter than two characters.
  tag_TbGoods* AddUserGoods(tag_TbUser* account, std::unique_ptr<tag_TbGoods> record, bool save);
  // Puts a new or fetched record into the current account in place of `old` (when `old` is in the
  // list; otherwise as a new record): the record becomes the current account's, `old`'s pictures
  // that the record no longer uses are dropped, both are counted again, the record's files are
  // saved, its row replaces `old`'s (or is added) and `old` is freed. Upload entries of `old`
  // follow the record. When `old` is being uploaded nothing waits: the record takes its place
  // at once and is written at once (under the id the files have then), and the upload's end
  // merges what it learned into it (its marketplace id above all, so an edit of a new item
  // becomes a change of the item the upload created) and writes it again (SettleUpload). A record
  // saved from a copy made before an upload created `old`'s item (it names the local id `old`
  // left) changes that item (MergeCreatedItemInto); the mark of an add sent and not answered
  // follows the record. A goods file of the record's id that could not be read at start-up is
  // moved aside first (SetUnreadableGoodsAside). Returns the record;
  // null, with the record freed, without a current account or for a num_iid shorter than two
  // characters. A record that could not be written is told, once the replacement is whole, as
  // `tell` says: a download or an import storing many tells the first failure only, the editor's
  // save every time.
  // How a failed write is told: always (the editor's save); when one of the records' failure
  // spells was not told yet (a job's end, one box for all its records: the timed save of the same
  // records does not tell again); or only when, besides, no failure was told since the last write
  // that went well (records stored one by one, as a download stores them, and the timed save: a
  // store that cannot be written asks once); or never by the store, because the caller tells it in
  // its own report (a download's summary box, one box for the whole download): the failure counts
  // as told, so the timed save does not ask again.
  enum class Tell { kAlways, kNewFailures, kFirstFailure, kByCaller };
  // `written` (when given) tells whether the record's files were written; `unwritten` (when given)
  // gets the record, with the system's error, when they could not be.
  tag_TbGoods* StoreGoods(tag_TbGoods* old, std::unique_ptr<tag_TbGoods> record, Tell tell, bool* written = nullptr,
                          GoodsWriteFailures* unwritten = nullptr);
  tag_TbGoods* StoreGoods(tag_TbGoods* old, std::unique_ptr<tag_TbGoods> record);
  // Takes the record out of the account and deletes it with its files and pictures: its upload
  // entries go, an editor holding it is told, it is counted out (the counters shown with `show`)
  // and its row removed. Nothing waits for an upload of the record that runs: its entry stays for
  // the upload's end without the record, and the upload sends no add from then on; when that
  // upload made the item on the marketplace, before the deletion or after it, its end tells the
  // seller that the item is on the shop, with its id (only the local record goes). 1, or 0 when the
  // record is not the account's.
  int RemoveGoods(tag_TbUser* account, tag_TbGoods* record, bool show);
  // RemoveGoods of each record, their files deleted together (each folder flushed once for them
  // all, not once a file: a deletion of many goods goes at the disk's pace) and the counters shown
  // once. The records that were not the account's.
  std::vector<tag_TbGoods*> RemoveManyGoods(tag_TbUser* account, std::span<tag_TbGoods* const> records, bool show);
  // The account's record whose num_iid number is `id`; null when none.
  tag_TbGoods* FindUserGoods(tag_TbUser* account, int64_t id);
  // A copy to edit or to copy from (CopyGoods, with `failed_reason`) of the account's record
  // whose num_iid number is `id`, or of the record that took a marketplace id since in place of
  // that local id; `live` (when given) gets the record. Made under the goods lock, so no other
  // thread frees or changes the record meanwhile. A record being uploaded is copied as it is now
  // (its marketplace id once the add answered), with the description read when its upload
  // began where it holds none: the copy never reads the files, which the upload moves. Null when
  // the account has no such record.
  std::unique_ptr<tag_TbGoods> CopyUserGoods(tag_TbUser* account, int64_t id, tag_TbGoods** live = nullptr);
  // The same for the record itself, when the account still holds it.
  std::unique_ptr<tag_TbGoods> CopyUserGoods(tag_TbUser* account, const tag_TbGoods* record);
  // The record's description for a page that shows at most `longest` characters
  // (DescriptionToShow; id 0 when the account no longer holds the record): the text the record or
  // its running upload holds, as CopyUserGoods takes it, else its file's (ReadDescriptionToShow).
  // A description too long for the page is neither copied nor read.
  DescriptionToShow DescriptionForPage(tag_TbUser* account, const tag_TbGoods* record, size_t longest);

  // The manager thread's end of an upload (its entry busy): `uploaded` is its copy of the
  // record as the marketplace answered. The record, or the one that took its place meanwhile
  // with what the upload learned merged in (upload_merge.h), is written, then takes that content
  // in place under the goods lock, counted afresh, its row redrawn; a local id it left is noted
  // so that a window naming it finds the record. The entry then goes, or, for a replacement
  // waiting for upload, stays as a new one so that the change is uploaded next. 0 when the files
  // were written, else the system's error (the record stays unsaved for a later save). After an
  // upload that did not go through (`succeeded` false) the listing state a sync gave the record
  // meanwhile stays (TakeListingStateSetMeanwhile): the shop kept the item as it was. One that
  // went through sent the upload's state, which the shop holds now.
  int SettleUpload(tag_TbUser& account, tag_UploadGoods* entry, std::unique_ptr<tag_TbGoods> uploaded,
                   bool succeeded);

  // A new item's way onto the marketplace: the mark of an add, the item a record names, the ids the
  // store keeps for them (new_item_way.h).
  CNewItemWay& NewItems() { return newItems_; }

  // Gives a record without owner to the current account (nothing happens without one), then
  // writes the goods file when the record is stamped and the description when it is marked
  // changed, on the calling thread, after any write of those files in flight. False when there is
  // no owner or a write failed; the record then stays unsaved and `error` (when given) gets the
  // system's error. Tells nobody. The caller owns the record meanwhile.
  bool SaveGoodsFiles(tag_TbGoods& record, int* error = nullptr);
  // Writes the records (a job's records when it ends, a stored record) and returns once they are
  // on disk or failed; the store's writer writes many of them together, before the timed save's
  // writes. The seller is told in one box which could not be written and why, unless every one of
  // them was told already in its failure spell. The caller vouches that no other thread changes
  // them meanwhile. With `progress`, its bar counts the records written, from 0 to all of them.
  // The number of records that could not be written.
  int SaveGoodsNow(const std::vector<tag_TbGoods*>& records, Tell tell = Tell::kNewFailures,
                   IWait* progress = nullptr);

  // The timed save, on the user-interface thread, which makes the other in-place changes of
  // records. One slice of it: first the writes that ended since are taken in (a record whose write
  // went through is saved, one whose write failed is tried again by a later pass); then, when
  // records may be unsaved (GoodsMayBeUnsaved), a pass over every account's records hands those
  // with unsaved changes to the writer, except one the manager thread is uploading or a job holds
  // (their owners write them when they are done) and one whose change was handed over already.
  // A slice works for about `budget`, holding an account's locks only within it, and returns true
  // while the pass goes on (call again soon); a pass that waits for room in the writer's queue
  // goes on at the next call. The first failure after a write that went well is
  // told; while the store stays unwritable the passes keep trying without asking again.
  bool SaveUnsavedGoodsSlice(std::chrono::microseconds budget = kSliceBudget);
  static constexpr std::chrono::microseconds kSliceBudget{8000};
  // A whole timed save: slices until the pass ends, then waits until the writer wrote everything
  // and takes the results in. The number of records whose write failed.
  int SaveUnsavedGoods();
  // Waits until every write handed to the writer has ended.
  void WaitForWrites() { writer_.Drain(); }
  // True when the timed save has nothing on its way: no pass under way, nothing handed over and
  // not taken in, the writer idle, and no record stamped since the last pass began.
  bool SaveIdle();

  // At exit, once the manager thread and the timed save stopped: every record that is not yet on
  // disk (unsaved changes, or a description marked changed) is written, many together, and the
  // writes the timed save handed over are waited for (what they wrote is not written again; one
  // that failed is tried once more). `progress` (may be null) counts both from the start. The
  // number of records whose files could not be written; `failures` (when given) gets them.
  // Failure spells still running are logged with their counts.
  int SaveChangedGoods(GoodsWriteFailures* failures = nullptr, IWait* progress = nullptr);
  // Whether the exit save has anything to do or wait for: a write handed to the writer, or a
  // record not on disk. Waits for nothing.
  bool AnythingToWrite();

  // `approve_status` "onsale", "instock" or nothing, the current account's counters kept right
  // and shown; the record is stamped. Nothing without a current account. The first two tell what
  // the shop holds: a record in step with its item (state 4 or 5) moves to the state of the
  // item's list (on sale 4, in the stock 5, which 手动上架 takes), and a listing it waits for
  // goes once the item is on sale; a record being uploaded or held by a job keeps its state.
  // The caller holds the account's goods lock.
  void SetGoodsOnsale(tag_TbGoods& record);
  void SetGoodsInstock(tag_TbGoods& record);
  void ClearGoodsApprove(tag_TbGoods& record);
  // True when a record of the account took a marketplace id in place of this local one.
  static bool LeftGoodsNumber(tag_TbUser& account, int64_t id);
  // The account's item `numIid` was put on sale (or taken off sale) on the shop outside an upload,
  // by a timed re-listing, on sale for the period of `listTime` and `delistTime` (empty ones when
  // they are not known): the account's record of it, when it has one on the marketplace, takes
  // the listing state as SetGoodsOnsale and SetGoodsInstock say and the times given, and its row is
  // redrawn. A record that holds all of it already is left as it is. Takes the goods lock.
  void SetItemListingState(tag_TbUser& account, int64_t numIid, bool onSale, tstring_view listTime = {},
                           tstring_view delistTime = {});

  // Deletes the pictures of `old` that neither `record` nor any goods key of the index uses.
  void DropReplacedPictures(tag_TbGoods& record, tag_TbGoods& old);

  // The account as the goods-id and copy operations see it (goods_ids.h).
  class AccountGoods final : public IGoodsAccount {
   public:
    AccountGoods(CGoodsStore& store, tag_TbUser& account) : store_(store), account_(account) {}
    tstring Name() override { return account_.name; }
    // A goods file that could not be read keeps its id: a new record must not be saved over it.
    // Nor is a local id handed out again that a record left for its marketplace id this run: a
    // window may still name the record by it.
    bool HasGoodsNumber(int64_t id) override {
      return store_.FindUserGoods(&account_, id) != nullptr || store_.HoldsUnreadableGoods(account_.name, id) ||
             store_.LeftGoodsNumber(account_, id);
    }
    void CountNewGoods(const tag_TbGoods& record) override;
    tag_TbGoods* AddGoods(std::unique_ptr<tag_TbGoods> record) override {
      return store_.AddUserGoods(&account_, std::move(record), true);
    }

   private:
    CGoodsStore& store_;
    tag_TbUser& account_;
  };

  // IGoodsFilesHost: ids of the owner's other records, and the picture index.
  bool IsGoodsIdTaken(const tag_TbGoods& record, tstring_view id) override;
  void RenamePictureGoods(tstring_view oldKey, tstring_view newKey) override;
  void RemovePictureGoods(std::span<const tstring_view> keys) override;
  void AddPictureGoods(tstring_view key, tstring_view pictureId) override;
  const tag_PageLvColumnSet* GoodsKeys() override { return &goodsKeys_; }
  bool WriteRecordFile(tstring_view path, std::optional<std::string_view> bytes) override;
  void DeleteRecordFiles(const std::vector<tstring>& paths) override;
  void ForgetRecordFiles(const std::vector<tstring>& paths) override;

  // The writer, for tests that hold a write in flight.
  CStoreWriter& Writer() { return writer_; }

 private:
  // A goods file or folder that gave no record, with the system's or the reader's reason.
  struct UnreadableGoods {
    tstring path;
    tstring account;  // the account folder's name; empty for the data folder itself
    tstring fileName;  // the goods file's name; empty for a folder
    tstring reason;
  };
  void NoteUnreadable(UnreadableGoods entry);
  // Picture ids named by a goods file that gave no record; `unknown`: its bytes could not be read.
  void NoteUnloadedPictures(const PicIdList& ids, bool unknown);
  // A record of the id of an unreadable goods file enters the account (a download, an import):
  // the unreadable file moves aside to "<id>.csv.damaged" (" (2)"... when taken) before the
  // record's own file is written, so it is not written over. It stays noted for this run; being
  // no goods file any more, the next start does not read it.
  void SetUnreadableGoodsAside(tstring_view account, tstring_view id);
  // True when the account folder holds an unreadable goods file of that id ("<id>.csv").
  bool HoldsUnreadableGoods(tstring_view account, tstring_view id) const;
  bool HoldsUnreadableGoods(tstring_view account, int64_t id) const;

  // The view, or null while the store loads.
  IStoreView* RowView() const;
  void SetApproveStatus(tag_TbGoods& record, tstring_view status);
  // The listing state the shop holds for the record's item (SetGoodsOnsale, SetGoodsInstock).
  void SetShopListingState(tag_TbUser& account, tag_TbGoods& record, bool onSale);
  // A copy of a listed record for CopyUserGoods; the goods lock is held.
  std::unique_ptr<tag_TbGoods> CopyToHandOut(tag_TbUser& account, const tag_TbGoods& record);
  // What the record's running upload took of it (its entry busy); null when none runs.
  static std::shared_ptr<const tag_TbGoods> TakenByUpload(tag_TbUser& account, const tag_TbGoods& record);
  // A record without owner becomes the current account's; ENOENT without one, else 0.
  int GiveOwner(tag_TbGoods& record);
  // Tells the failures as `tell` says.
  void TellUnwritten(const GoodsWriteFailures& failures, Tell tell);
  // After a write of the record ended with `result`: its failure spell begins, goes on or ends,
  // and a failure is added to `failures` (when given). A dropped write is no failure.
  void NoteWrite(const tag_TbGoods& record, int result, GoodsWriteFailures* failures);
  // Writes the records many together and waits, telling `ended` (may be empty) how many ended
  // whenever that changes, while it still hands records over too; the caller owns them. Their
  // results (0 or an errno), in their order.
  std::vector<int> WriteRecords(const std::vector<tag_TbGoods*>& records,
                                const std::function<void(size_t ended)>& ended = {});
  // A record leaves its account's list (the goods lock is held): a write of it that ends later
  // no longer touches it.
  void ForgetHandedOver(const tag_TbGoods* record);
  // The account's record taken out of it as RemoveGoods says, its files and pictures not touched
  // yet; null when it is not the account's.
  std::unique_ptr<tag_TbGoods> TakeOutGoods(tag_TbUser* account, tag_TbGoods* record);

  // The timed save's state, on the user-interface thread only.
  struct HandedOver {
    uint64_t serial = 0;
    GoodsSnapshot snapshot;  // without the files' bytes, which went to the writer
  };
  struct EndedWrite {
    tstring account;
    const tag_TbGoods* record = nullptr;
    uint64_t serial = 0;
    int result = 0;
  };
  // Takes in the writes that ended, until the deadline; false when some are left.
  bool TakeInEndedWrites(std::chrono::steady_clock::time_point deadline, GoodsWriteFailures& failures);
  // Hands the record over to the writer (its account's goods and queue locks are held).
  void HandOver(tag_TbUser& account, tag_TbGoods& record, GoodsWriteFailures& failures);
  // Whether a write of the record's last change was handed over and has not ended yet (the
  // pending lock is held).
  bool OnItsWay(const tag_TbGoods& record) const;
  // A copy of the record to take an item's id (the description read while the files still have
  // the local id); the goods lock is held.
  static std::unique_ptr<tag_TbGoods> CopyToMove(tag_TbGoods& record);
  // The items of deleted records, which no add of another record made, are kept as held.
  void KeepDeletedItems(tag_TbUser& account, std::span<const std::unique_ptr<tag_TbGoods>> removed);
  // A record and its account.
  struct AccountRecord {
    tag_TbUser* account;
    tag_TbGoods* record;
  };
  // The records not on disk, for the exit save; those on their way go to `onTheirWay` instead.
  std::vector<tag_TbGoods*> RecordsToWrite(std::vector<AccountRecord>& onTheirWay);
  // Of the records that were on their way, those still not on disk (their write failed or was
  // dropped) that their account still holds. `unlinks` is unlinks_ from before they were noted:
  // while it is unchanged, no record left a list since.
  std::vector<tag_TbGoods*> RecordsStillToWrite(const std::vector<AccountRecord>& onTheirWay, uint64_t unlinks);
  // A pass over every account's records begins at the first.
  void BeginPass();
  // Walks the pass on until it reached the end, the deadline, or the writer's queue is full.
  enum class Walk { kEnd, kDeadline, kQueueFull };
  Walk WalkPass(std::chrono::steady_clock::time_point deadline, GoodsWriteFailures& failures);

  CAccountStore& accounts_;
  CPictureStore& pictures_;
  const tag_PageLvColumnSet& goodsKeys_;
  std::atomic<IPrompt*> prompt_{nullptr};
  std::atomic<bool> loading_{false};
  mutable std::mutex unreadableLock_;
  std::vector<UnreadableGoods> unreadable_;
  PicIdList unloadedPictureIds_;
  bool unloadedPicturesUnknown_ = false;
  // The picture ids of the records InitializeStore loads, read by the readers from the records'
  // list texts (held here), and their keys as the index looks them up: the index's check after
  // the load reads no list or key again whose text is still the one read. Used only on the
  // loading thread. In slots that stay where they are: a store's second folder does not move
  // the first one's entries to make room for its own.
  struct LoadedPictures {
    const tag_TbGoods* record = nullptr;
    PictureKey key;
    CSharedText itemImgs;
    CSharedText propImgs;
    NamedPictureIds ids;  // named in the two texts
  };
  CStableSlots<LoadedPictures> loadedPictures_;
  // A failure was told and no write went well since.
  std::atomic<bool> failureTold_{false};
  CGoodsWriteSpells spells_;

  // Records handed over by the timed save and not yet taken in, by account (under pendingLock_,
  // taken inside the account's goods lock). An entry goes when its record leaves the list, so an
  // ended write finds its record only while it is listed.
  std::mutex pendingLock_;
  std::unordered_map<const tag_TbGoods*, HandedOver> pending_;
  uint64_t serials_ = 0;  // under pendingLock_
  // Writes that ended, for the next slice to take in.
  std::mutex endedLock_;
  std::vector<EndedWrite> ended_;
  // Records left their lists (a pass may have passed over one that moved up).
  std::atomic<uint64_t> unlinks_{0};
  // Orders the writes of a record being uploaded: the upload's own (the mark of an add sent, the
  // move of the files to the item's id, the end), the edits stored meanwhile, and a deletion.
  // Taken before the goods lock and never across a service call or a message box.
  std::mutex uploadFilesLock_;
  // The pass under way.
  bool passRunning_ = false;
  size_t passAccount_ = 0;
  size_t passIndex_ = 0;
  uint64_t passUnlinks_ = 0;

  CNewItemWay newItems_{*this};

  // Last: its thread ends, writing what is queued, before the rest goes.
  CStoreWriter writer_;
};
