#pragma once
// The batch jobs: each walks the selected records of the store in list order on the wait
// dialog's worker thread, one step per record, with the progress range 0 to the number of
// records. A job ends by stamping what it walked (CBatchRecords::StampModified): every record
// when it finished, and the records already changed when it was cancelled part way, so that a
// changed record is marked changed and written at once (still held), state and content together;
// the bar then counts the records written, from 0 again.
//
// Before its first step a job waits until the manager thread is not uploading any of the records
// and holds them off the upload step until it ends (CBatchRecords::HoldUploads); cancelled while
// it waits, it changes nothing. A job made to end whole cannot be cancelled once it holds them:
// it walks every record.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"
#include "velqor/ui/batch/batch_records.h"
#include "velqor/ui/batch/batch_rules.h"

class CUploadQueue;
struct tag_TbUser;

class CBatchJob final : public CWaitObject {
 public:
  using Step = std::function<void(tag_TbGoods& record, size_t index)>;

  enum class Cancel {
    kAnyTime,           // between any two records
    kOnlyWhileWaiting,  // until the records are held; then every record is walked
  };

  // An empty wait text keeps the default one.
  CBatchJob(CBatchRecords& records, Step step, tstring waitText = tstring(), Cancel cancel = Cancel::kAnyTime);

  void OnInit(IWait& wait) override;
  void Run(IWait& wait, platform::Event& stop) override;
  // The records the job walked (all of them once it finished).
  size_t Walked() const { return walked_; }
  bool WalkedAll() const { return walked_ == records_->Count(); }

 private:
  CBatchRecords* records_;
  Step step_;
  tstring waitText_;
  Cancel cancel_;
  size_t walked_ = 0;
};

// The jobs of the adjustment pages and of the description pages.
CBatchJob TitleFixJob(CBatchRecords& records, tstring prefix, tstring suffix);
CBatchJob TitleReplaceJob(CBatchRecords& records, tstring find, tstring replacement);
CBatchJob PriceJob(CBatchRecords& records, PriceChange change);
// `leftToSkus` (when given, it outlives the job) counts the records whose SKUs keep their quantity.
CBatchJob AmountJob(CBatchRecords& records, AmountChange change, std::atomic<int>* leftToSkus = nullptr);
CBatchJob PostageJob(CBatchRecords& records, PostageFees fees);
CBatchJob ShopDirClearJob(CBatchRecords& records);
// The records go on sale one after another: the first at `start`, each next one `interval`
// seconds later (local time).
CBatchJob AutoTimeJob(CBatchRecords& records, int64_t start, int64_t interval);
CBatchJob DescSaveJob(CBatchRecords& records, tstring html);
CBatchJob DescReplaceJob(CBatchRecords& records, tstring find, tstring replacement);
CBatchJob DescFixJob(CBatchRecords& records, tstring prefix, tstring suffix);

// Leaving the dialog after a change, for the records whose state no job moved (a cancelled job did
// not reach them): each record's upload state moves as MoveStateAfterBatch says, through `queue`
// and the counters of `account` (the current account). It moves every record or none: it can be
// cancelled only while it waits for an upload of one of them to end (WalkedAll() tells which).
CBatchJob FinishBatchJob(CBatchRecords& records, CUploadQueue& queue, tag_TbUser* account);
inline constexpr char16_t kFinishBatchText[] = u"正在重新整理所有宝贝数据……";

// How the batch dialog's pages run a job: under a wait dialog, then the dialog shows the records
// again. 1 when the job finished, 2 when it was cancelled.
using BatchJobRunner = std::function<int(IWaitEngine& job)>;
