/*
 * Carries a batch change into the upload states and the store. StampModified runs at a job's end:
 * it sets the dialog's stamp once, moves and stamps each changed record, and writes them.
 * StatesToMove and StateAfterBatch let leaving the dialog move the rest.
 */
#include "velqor/ui/batch/batch_records.h"

#include <algorithm>

#include "velqor/foundation/program_clock.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/batch/batch_rules.h"

void MoveStateAfterBatch(tag_TbGoods& record, CUploadQueue& queue, tag_TbUser* account) {
  const std::optional<int32_t> state = StateAfterBatch(record.uploadState);
  if (!state) return;
  // The old state is tested before SetUploadState is called, so only a record that was failed
  // loses its failure text.
  if (record.uploadState == kUploadNewFailed || record.uploadState == kUploadChangedFailed) record.failed_reason.clear();
  queue.SetUploadState(account, &record, *state);
}

void CBatchRecords::StampModified(size_t changed, IWait* progress) {
  // A count above the record count is capped, so the loop and the write never pass the end.
  changed = std::min(changed, records_.size());
  if (changed == 0) return;
  const int64_t now = ProgramClockNow();
  int64_t unset = 0;
  // Succeeds only while the stamp is still 0, so a later job keeps the first change's time.
  modified_.compare_exchange_strong(unset, now);
  for (size_t i = 0; i < changed; ++i) {
    if (queue_) MoveStateAfterBatch(*records_[i], *queue_, account_);
    StampGoods(*records_[i]);
    records_[i]->changeStamp = now;  // one stamp for the whole job
  }
  // A job that put goods on sale or in stock moved them between the counts of those lists, also
  // where no upload state moved.
  if (queue_ && account_) queue_->ShowCounts(account_);
  if (store_)
    store_->SaveGoodsNow(std::vector<tag_TbGoods*>(records_.begin(), records_.begin() + changed),
                         CGoodsStore::Tell::kNewFailures, progress);
}

std::vector<tag_TbGoods*> CBatchRecords::StatesToMove() const {
  std::vector<tag_TbGoods*> moving;
  for (tag_TbGoods* record : records_)
    if (StateAfterBatch(record->uploadState)) moving.push_back(record);
  return moving;
}

std::unique_ptr<CUploadHold> CBatchRecords::HoldUploads(const platform::Event& stop) const {
  return std::make_unique<CUploadHold>(account_, std::vector<const tag_TbGoods*>(records_.begin(), records_.end()),
                                       &stop);
}
