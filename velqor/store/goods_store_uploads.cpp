// The goods store's side of an upload that runs on the manager thread: what the marketplace was
// asked and answered reaches the record and the disk before the upload's next request (the mark
// of an add sent, the item's id), and the end puts the upload's result in place.
#include <cerrno>
#include <mutex>

#include "velqor/foundation/log.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/add_sent_values.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_hold.h"
#include "velqor/store/upload_merge.h"
#include "velqor/store/upload_states.h"

namespace {

// What the creation of the item gives a record: the item's id, and it is on the marketplace.
void TakeItemId(tag_TbGoods& record, tstring_view numIid) {
  record.num_iid = tstring(numIid);
  record.numIidNumber = ParseDecimal64(numIid);
  TakeMarketplaceItem(record);
  StampGoods(record);
}

}  // namespace

int CGoodsStore::MarkAddSent(tag_TbUser& account, tag_UploadGoods* entry, tag_TbGoods& work, const CTOPItem& sent) {
  std::lock_guard<std::mutex> files(uploadFilesLock_);
  std::lock_guard<std::mutex> lock(account.goodsLock);
  tag_TbGoods* record = nullptr;
  {
    std::lock_guard<std::mutex> queueLock(account.queueLock);
    record = entry->goods;
  }
  if (!record) return ECANCELED;
  // What the add sends is on disk before the mark: whatever the seller makes of the record before
  // the retry, the look for the item this add may make still knows what it looks for.
  if (!WriteAddSentValues(record->owner, record->num_iid, sent)) return errno != 0 ? errno : EIO;
  if (!(record->s_flags & kGoodsAddSent) || record->unsaved) {
    const int32_t flags = record->s_flags;
    record->s_flags |= kGoodsAddSent;
    StampGoods(*record);
    // The record is the upload's while it runs: this thread writes it, under the goods lock as the
    // edits stored meanwhile are written.
    int error = 0;
    if (!SaveGoodsFiles(*record, &error)) {
      // No add goes, so there is nothing to mark: the record stays as it was, to be written later.
      record->s_flags = flags;
      if (!(flags & kGoodsAddSent)) RemoveAddSentValues(record->owner, record->num_iid);
      return error != 0 ? error : EIO;
    }
  }
  work.s_flags |= kGoodsAddSent;
  return 0;
}

int CGoodsStore::TakeCreatedItem(tag_TbUser& account, tag_UploadGoods* entry, tag_TbGoods& work,
                                 tstring_view numIid) {
  std::lock_guard<std::mutex> files(uploadFilesLock_);
  tag_TbGoods* record = nullptr;
  std::unique_ptr<tag_TbGoods> moved;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    {
      std::lock_guard<std::mutex> queueLock(account.queueLock);
      record = entry->goods;
    }
    if (record) {
      moved = CopyToMove(*record);
      if (!moved) return ENOMEM;
    }
  }
  if (!record) {
    TakeItemId(work, numIid);
    return 0;
  }
  // The record itself is no other record: `moved` is its copy.
  if (IsOtherRecordsItem(account, entry, ParseDecimal64(numIid))) return EEXIST;
  return MoveToItem(account, *record, std::move(moved), numIid, &work);
}

int CGoodsStore::TakeItemOfUnansweredAdd(tag_TbUser& account, tag_TbGoods* record, tstring_view numIid) {
  // Kept off the upload step meanwhile; a record an upload has is left to that upload.
  CUploadHold hold(&account, {record}, CUploadHold::NoWait{});
  if (!hold.Held()) return EBUSY;
  std::lock_guard<std::mutex> files(uploadFilesLock_);
  std::unique_ptr<tag_TbGoods> moved;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    // Deleted, replaced or on the marketplace since the caller looked: nothing to take.
    if (!ListsGoodsLocked(account, record) || !(record->s_flags & kGoodsAddSent) || (record->s_flags & kGoodsOnMarketplace)) return ECANCELED;
    moved = CopyToMove(*record);
    if (!moved) return ENOMEM;
  }
  if (IsOtherRecordsItem(account, nullptr, ParseDecimal64(numIid))) return EEXIST;
  return MoveToItem(account, *record, std::move(moved), numIid, nullptr);
}

std::unique_ptr<tag_TbGoods> CGoodsStore::CopyToMove(tag_TbGoods& record) {
  // Read while the files still have the local id: copies made from now on take it from the record
  // and never read the files, which move below.
  GetGoodsDesc(record);
  return CopyGoodsAsIs(record);
}

int CGoodsStore::MoveToItem(tag_TbUser& account, tag_TbGoods& record, std::unique_ptr<tag_TbGoods> moved,
                            tstring_view numIid, tag_TbGoods* work) {
  const tstring localId = moved->num_iid;
  const int64_t localNumber = moved->numIidNumber;
  // The files follow with the content the record has now: the move to its id is the write below.
  if (moved->filedId.empty()) moved->filedId = localId;
  TakeItemId(*moved, numIid);
  KeepMovedId(account, localNumber, moved->numIidNumber);
  pictures_.MergeGoods(localId, numIid);
  int error = 0;
  SaveGoodsFiles(*moved, &error);
  // The mark went with the move: there is no unanswered add left to look for.
  RemoveAddSentValues(moved->owner, localId);

  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    {
      // Nobody replaced or deleted the record meanwhile: both take the lock this thread holds.
      std::lock_guard<std::mutex> queueLock(account.queueLock);
      CountGoodsOut(record, account);
      const tstring owner = record.owner;
      record = std::move(*moved);
      record.owner = owner;
      CountGoodsIn(record, account);
    }
    if (work) {
      TakeItemId(*work, numIid);
      work->filedId = record.filedId;
    }
    if (IStoreView* view = accounts_.View()) view->UpdateGoodsRow(&record);
  }
  accounts_.ShowGoodsCounts(&account);
  return error;
}

bool CGoodsStore::IsOtherRecordsItem(tag_TbUser& account, const tag_UploadGoods* entry, int64_t numIid) {
  if (HoldsUnreadableGoods(account.name, numIid)) return true;
  std::lock_guard<std::mutex> lock(account.goodsLock);
  const tag_TbGoods* own = nullptr;
  {
    std::lock_guard<std::mutex> queueLock(account.queueLock);
    own = entry ? entry->goods : nullptr;
  }
  for (const std::unique_ptr<tag_TbGoods>& goods : account.goods)
    if (goods.get() != own && goods->numIidNumber == numIid) return true;
  return false;
}

int CGoodsStore::SettleUpload(tag_TbUser& account, tag_UploadGoods* entry, std::unique_ptr<tag_TbGoods> uploaded,
                              bool succeeded) {
  const std::shared_ptr<const tag_TbGoods> before = entry->taken;
  // Held to the end: an edit stored meanwhile waits, so the record is written, put in place and its
  // entry ended in one step, and nothing stored in between goes unmerged or unqueued.
  std::lock_guard<std::mutex> files(uploadFilesLock_);
  tag_TbGoods* record = nullptr;
  int64_t recordNumber = 0;
  std::unique_ptr<tag_TbGoods> merged;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    std::lock_guard<std::mutex> queueLock(account.queueLock);
    record = entry->goods;
    if (record) recordNumber = record->numIidNumber;
    if (record && entry->replaced != 0 && before) {
      // An edit or a download took the record's place meanwhile: it keeps its content and gains
      // what the upload learned.
      merged = CopyGoodsAsIs(*record);
      if (merged) {
        MergeUploadInto(*merged, *before, *uploaded);
        if (entry->cancelled) merged->uploadState = StateAfterCancel(merged->uploadState);
      }
    } else if (record && before && !succeeded) {
      TakeListingStateSetMeanwhile(*uploaded, *before, *record);
    }
  }
  tag_TbGoods& result = merged ? *merged : *uploaded;
  // The record's files are the upload's until it ends: nobody else writes them meanwhile.
  int error = 0;
  if (record && result.numIidNumber != recordNumber) KeepMovedId(account, recordNumber, result.numIidNumber);
  if (record) SaveGoodsFiles(result, &error);

  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    bool uploadAgain = false;
    {
      std::lock_guard<std::mutex> queueLock(account.queueLock);
      if (record) {
        const int64_t oldNumber = record->numIidNumber;
        const tstring oldId = record->num_iid;
        CountGoodsOut(*record, account);
        const tstring owner = record->owner;
        *record = std::move(result);
        record->owner = owner;
        CountGoodsIn(*record, account);
        // Pictures the edit brought in were entered under the id it had.
        if (merged && record->numIidNumber != oldNumber) pictures_.MergeGoods(oldId, record->num_iid);
        const int32_t state = record->uploadState;
        uploadAgain = merged && !entry->cancelled && (state == kUploadNewQueued || state == kUploadChangedQueued);
      }
      CUploadQueue::EndUploadLocked(account, entry, uploadAgain);
    }
    if (record) {
      if (IStoreView* view = accounts_.View()) view->UpdateGoodsRow(record);
    }
  }
  accounts_.ShowGoodsCounts(&account);
  return error;
}

void CGoodsStore::KeepMovedId(tag_TbUser& account, int64_t localId, int64_t itemId) {
  if (localId <= 0 || itemId <= 0 || localId == itemId) return;
  std::optional<MovedIdFileWrite> file;
  {
    std::lock_guard<std::mutex> lock(account.goodsLock);
    account.movedIds[localId] = itemId;
    file = account.movedIdFiles.Add(localId, itemId);
  }
  if (!file) {
    WriteLogLevel(1, u"goods %lld took item %lld: not written, the folder of such ids could not be listed", localId,
                  itemId);
    return;
  }
  // Written outside the goods lock, which the window takes: the file is flushed to the disk.
  if (!WriteMovedIdFile(account.name, *file))
    WriteLogLevel(1, u"goods %lld took item %lld: the pair could not be written: %s", localId, itemId,
                  GetSystemErrorText(errno));
}
