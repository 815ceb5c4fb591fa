/*
 * Builds and runs the batch jobs: CBatchJob walks the shared CBatchRecords under a wait dialog and
 * applies one step per record, and each factory wraps one Apply rule from batch_rules in such a
 * step. Run first takes an upload hold on all the records, then walks them in list order, and last
 * hands the count it walked to StampModified, which moves states and writes the records while the
 * hold still lives. The walked count is the state that Walked and WalkedAll read once Run has
 * returned.
 */
#include "velqor/ui/batch/batch_jobs.h"

#include <limits>
#include <utility>

#include "velqor/store/upload_states.h"

CBatchJob::CBatchJob(CBatchRecords& records, Step step, tstring waitText, Cancel cancel)
    : records_(&records), step_(std::move(step)), waitText_(std::move(waitText)), cancel_(cancel) {}

void CBatchJob::OnInit(IWait& wait) {
  // An empty text falls back to the base class's default instead of blanking the dialog.
  if (waitText_.empty()) CWaitObject::OnInit(wait);
  else wait.SetText(waitText_);
}

void CBatchJob::Run(IWait& wait, platform::Event& stop) {
  const std::vector<tag_TbGoods*>& records = records_->Records();
  // The range is set before the hold is taken, so a job that ends while waiting still shows a bar
  // of the right length at position 0.
  wait.SetRange(0, static_cast<int>(records.size()), true);
  walked_ = 0;
  // The hold lives to the end of Run, so StampModified's write happens while the upload step is
  // still kept off these records.
  const std::unique_ptr<CUploadHold> hold = records_->HoldUploads(stop);
  if (!hold->Held()) return;  // cancelled while an upload of one of them ran: nothing changed
  const bool whole = cancel_ == Cancel::kOnlyWhileWaiting;
  // Cancel is switched off only after the hold succeeds; until then even an end-whole job can be
  // cancelled without changing anything.
  if (whole) wait.EnableCancel(false);
  // For a kAnyTime job, stop is checked before each record, so a cancel lands between two records,
  // never inside a step.
  for (size_t i = 0; i < records.size() && (whole || !stop.IsSet()); ++i) {
    step_(*records[i], i);
    // Updated after each step, so on a cancel walked_ equals the number of records already
    // changed, which is what StampModified must write.
    walked_ = i + 1;
    wait.SetPos(static_cast<int>(walked_));
  }
  // Runs also after a cancel part way; with walked_ 0, StampModified does nothing.
  records_->StampModified(walked_, &wait);
}

CBatchJob TitleFixJob(CBatchRecords& records, tstring prefix, tstring suffix) {
  return CBatchJob(records, [prefix = std::move(prefix), suffix = std::move(suffix)](tag_TbGoods& record, size_t) {
    ApplyTitleFix(record, prefix, suffix);
  });
}

CBatchJob TitleReplaceJob(CBatchRecords& records, tstring find, tstring replacement) {
  return CBatchJob(records, [find = std::move(find), replacement = std::move(replacement)](tag_TbGoods& record,
                                                                                          size_t) {
    ApplyTitleReplace(record, find, replacement);
  });
}

CBatchJob PriceJob(CBatchRecords& records, PriceChange change) {
  return CBatchJob(records, [change](tag_TbGoods& record, size_t) { ApplyPrice(record, change); });
}

CBatchJob AmountJob(CBatchRecords& records, AmountChange change, std::atomic<int>* leftToSkus) {
  return CBatchJob(records, [change, leftToSkus](tag_TbGoods& record, size_t) {
    // Counts the records ApplyAmount did not change; the counter is atomic because the step runs
    // on the worker thread while the page may read it.
    if (!ApplyAmount(record, change) && leftToSkus) ++*leftToSkus;
  });
}

CBatchJob PostageJob(CBatchRecords& records, PostageFees fees) {
  return CBatchJob(records, [fees = std::move(fees)](tag_TbGoods& record, size_t) { ApplyPostage(record, fees); });
}

CBatchJob ShopDirClearJob(CBatchRecords& records) {
  return CBatchJob(records, [](tag_TbGoods& record, size_t) { ClearShopDirs(record); });
}

CBatchJob AutoTimeJob(CBatchRecords& records, int64_t start, int64_t interval) {
  // The account is read once, when the job is made, not per record.
  return CBatchJob(records, [start, interval, account = records.Account()](tag_TbGoods& record, size_t index) {
    // A far-fetched interval saturates; FormatTime then gives no text rather than a wrong date.
    const __int128 at = static_cast<__int128>(start) + static_cast<__int128>(interval) * static_cast<__int128>(index);
    const __int128 low = std::numeric_limits<int64_t>::min();
    const __int128 high = std::numeric_limits<int64_t>::max();
    ApplyListTime(record, static_cast<int64_t>(at < low ? low : (at > high ? high : at)), account);
  });
}

CBatchJob DescSaveJob(CBatchRecords& records, tstring html) {
  return CBatchJob(records, [html = std::move(html)](tag_TbGoods& record, size_t) { ApplyDescription(record, html); });
}

CBatchJob DescReplaceJob(CBatchRecords& records, tstring find, tstring replacement) {
  return CBatchJob(records, [find = std::move(find), replacement = std::move(replacement)](tag_TbGoods& record,
                                                                                          size_t) {
    ApplyDescReplace(record, find, replacement);
  });
}

CBatchJob DescFixJob(CBatchRecords& records, tstring prefix, tstring suffix) {
  return CBatchJob(records, [prefix = std::move(prefix), suffix = std::move(suffix)](tag_TbGoods& record, size_t) {
    ApplyDescFix(record, prefix, suffix);
  });
}

CBatchJob FinishBatchJob(CBatchRecords& records, CUploadQueue& queue, tag_TbUser* account) {
  return CBatchJob(
      records,
      [&queue, account](tag_TbGoods& record, size_t) { MoveStateAfterBatch(record, queue, account); },
      kFinishBatchText, CBatchJob::Cancel::kOnlyWhileWaiting);
}
