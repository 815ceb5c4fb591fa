// The goods store's side of an upload that runs on the manager thread: its end puts the upload's
// result in place. What the marketplace was asked and answered on the way (the mark of an add, the
// item's id) reaches the record and the disk through new_item_way.h.
#include <cerrno>
#include <mutex>

#include "velqor/foundation/log.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_hold.h"
#include "velqor/store/upload_merge.h"
#include "velqor/store/upload_states.h"

std::unique_ptr<tag_TbGoods> CGoodsStore::CopyToMove(tag_TbGoods& record) {
  // Read while the files still have the local id: copies made from now on take it from the record
  // and never read the files, which move below.
  GetGoodsDesc(record);
  return CopyGoodsAsIs(record);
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
  if (record && result.numIidNumber != recordNumber) newItems_.KeepMovedId(account, recordNumber, result.numIidNumber);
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
