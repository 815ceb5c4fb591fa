#pragma once
// The goods of the accounts: loading every account folder at start-up, adding, storing
// (replacing), finding and removing records with their files, the per-account counters, and
// saving changed records at exit.
//
// Records belong to their account's goods list. Every insertion, removal and search of a list
// takes the account's goods lock, only for the list operation; the records themselves are not
// locked. Calls to the window go through the account store's view (store_view.h).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/accounts.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_ids.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/picture_store.h"

// True for the upload states that the counters count (1 to 8).
bool IsCountedState(int32_t state);
// Adds `delta` (+1 or -1) to the account's counters for one record: always the local count; on
// the marketplace (s_flags bit 0) the on-sale or in-stock count by `approve_status` (letter case
// not counting); the waiting count for state 2 or 7, the failed count for 3 or 8. Callers count a
// record only when IsCountedState.
void CountGoods(const tag_TbGoods& record, tag_TbUser& account, int delta);

// The goods a save could not write: how many, the first one's title, and the system's error
// (errno) of the first failure.
struct GoodsWriteFailures {
  int count = 0;
  int error = 0;
  tstring firstTitle;

  void Add(const tag_TbGoods& record, int why);
};
// What the seller is told about them: which goods (or how many) could not be written and the
// system's reason; at exit, always how many and that those changes are lost, otherwise that a
// later save tries again.
tstring UnwrittenGoodsText(const GoodsWriteFailures& failures, bool atExit);

class CGoodsStore final : public IGoodsFilesHost {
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
  // current account's counters are shown and the goods list is refilled. The picture index is
  // then checked against the loaded records (RebuildPictureIndex). The number of records loaded.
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
  // loaded. The account, or null when the folder gave no record. A goods file that gives no
  // record, or a Goods folder that cannot be listed, is noted as unreadable and left as it is.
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
  // follow the record; one being uploaded is waited for first. A goods file of the record's id that
  // could not be read at start-up is moved aside first (SetUnreadableGoodsAside). Returns the
  // record; null, with the record freed, without a current account or for a num_iid shorter than
  // two characters. A record that could not be written is told as `tell` says: a download or an
  // import storing many tells the first failure only, the editor's save every time.
  // How a failed write is told: always (a job's end, one box for all its records), or only when
  // no failure was told since the last write that went well (records stored one by one, as a
  // download stores them, and the timed save: a store that cannot be written asks once).
  enum class Tell { kAlways, kFirstFailure };
  // `written` (when given) tells whether the record's files were written.
  tag_TbGoods* StoreGoods(tag_TbGoods* old, std::unique_ptr<tag_TbGoods> record, Tell tell, bool* written = nullptr);
  tag_TbGoods* StoreGoods(tag_TbGoods* old, std::unique_ptr<tag_TbGoods> record);
  // Takes the record out of the account and deletes it with its files and pictures: its upload
  // entries go (one being uploaded is waited for), an editor holding it is told, it is counted out
  // (the counters shown with `show`) and its row removed. 1, or 0 when the record is not the
  // account's.
  int RemoveGoods(tag_TbUser* account, tag_TbGoods* record, bool show);
  // The account's record whose num_iid number is `id`; null when none.
  tag_TbGoods* FindUserGoods(tag_TbUser* account, int64_t id);

  // Gives a record without owner to the current account (nothing happens without one), then
  // writes the goods file when the record is stamped and the description when it is marked
  // changed. False when there is no owner or a write failed; the record then stays unsaved and
  // `error` (when given) gets the system's error. Tells nobody.
  bool SaveGoodsFiles(tag_TbGoods& record, int* error = nullptr);
  // Writes the records (a job's records when it ends, a stored record) and tells the seller, in
  // one box, which could not be written and why. The caller vouches that no other thread changes
  // them meanwhile. The number of records that could not be written.
  int SaveGoodsNow(const std::vector<tag_TbGoods*>& records, Tell tell = Tell::kAlways);
  // The timed save: every record of every account with unsaved changes is written, except one the
  // manager thread is uploading or a job holds (their owners write them when they are done). The
  // first failure after a write that went well is told; while the store stays unwritable the
  // timed saves keep trying without asking again. Runs on the user-interface thread, which makes
  // the other in-place changes of records. The number of records that could not be written.
  int SaveUnsavedGoods();
  // At exit: the same for every record of every account that has an owner and an id. The number
  // of records whose files could not be written; `failures` (when given) gets them.
  int SaveChangedGoods(GoodsWriteFailures* failures = nullptr);

  // `approve_status` "onsale", "instock" or nothing, the current account's counters kept right
  // and shown; the record is stamped. Nothing without a current account.
  void SetGoodsOnsale(tag_TbGoods& record);
  void SetGoodsInstock(tag_TbGoods& record);
  void ClearGoodsApprove(tag_TbGoods& record);

  // Deletes the pictures of `old` that neither `record` nor any goods key of the index uses.
  void DropReplacedPictures(tag_TbGoods& record, tag_TbGoods& old);

  // The account as the goods-id and copy operations see it (goods_ids.h).
  class AccountGoods final : public IGoodsAccount {
   public:
    AccountGoods(CGoodsStore& store, tag_TbUser& account) : store_(store), account_(account) {}
    tstring Name() override { return account_.name; }
    // A goods file that could not be read keeps its id: a new record must not be saved over it.
    bool HasGoodsNumber(int64_t id) override {
      return store_.FindUserGoods(&account_, id) != nullptr || store_.HoldsUnreadableGoods(account_.name, id);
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
  void RemovePictureGoods(tstring_view key) override;
  void AddPictureGoods(tstring_view key, tstring_view pictureId) override;
  const tag_PageLvColumnSet* GoodsKeys() override { return &goodsKeys_; }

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
  // Takes the record's upload entry off the queue, or points it at `successor` (the entry goes
  // when `successor` has its own); waits while it is busy.
  void ReleaseUploadEntries(tag_TbUser& account, const tag_TbGoods* record, tag_TbGoods* successor);
  // Tells the failures (or, with none, notes that writing works again).
  void TellUnwritten(const GoodsWriteFailures& failures, Tell tell);

  CAccountStore& accounts_;
  CPictureStore& pictures_;
  const tag_PageLvColumnSet& goodsKeys_;
  std::atomic<IPrompt*> prompt_{nullptr};
  std::atomic<bool> loading_{false};
  mutable std::mutex unreadableLock_;
  std::vector<UnreadableGoods> unreadable_;
  PicIdList unloadedPictureIds_;
  bool unloadedPicturesUnknown_ = false;
  // A failure was told and no write went well since.
  std::atomic<bool> failureTold_{false};
};
