#pragma once
// The records a batch dialog changes: pointers to the store's own records, in the goods list's
// order, and the dialog's modification stamp. A record a job changed is moved to "new" or
// "changed" at the job's end, so that it is uploaded again, and written with that state and its
// content at once: whatever moment the program ends at, a changed record never looks in step with
// the shop. The stamp decides what leaving the dialog does: 0 (nothing changed) leaves every
// upload state as it was; otherwise the records no job moved yet (a cancelled job did not reach
// them) are moved too.
//
// Jobs stamp from their worker thread; the dialog reads the stamp on the user-interface thread
// once the job has ended.
//
// A job changes the records in place while the manager thread may upload one of them: it holds
// them off the account's upload step (HoldUploads) for as long as it runs.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/event.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/upload_hold.h"

struct tag_TbUser;
class CGoodsStore;

class CUploadQueue;

// The upload state a batch change leaves the record in (StateAfterBatch), through `queue` and the
// counters of `account`; a failed record's failure text is forgotten. Nothing for a state that
// does not move.
void MoveStateAfterBatch(tag_TbGoods& record, CUploadQueue& queue, tag_TbUser* account);

class CBatchRecords {
 public:
  // `account`: the account whose upload queue holds the records' entries; null: none. `store`
  // writes the changed records when a job ends; null: the timed save and the exit write them.
  // `queue` moves the upload states of the records a job changed at its end; null: they stay
  // until the dialog is left.
  explicit CBatchRecords(std::vector<tag_TbGoods*> records, tag_TbUser* account = nullptr, CGoodsStore* store = nullptr,
                         CUploadQueue* queue = nullptr)
      : records_(std::move(records)), account_(account), store_(store), queue_(queue) {}

  const std::vector<tag_TbGoods*>& Records() const { return records_; }
  size_t Count() const { return records_.size(); }
  tag_TbUser* Account() const { return account_; }
  // Waits until the upload step is not working on any of the records, then keeps it off them
  // until the hold is gone. Not held when `stop` was set while waiting.
  std::unique_ptr<CUploadHold> HoldUploads(const platform::Event& stop) const;
  // The program clock at the first change; 0 while nothing changed.
  int64_t ModificationStamp() const { return modified_.load(); }

  // After a job changed the first `changed` records (all of them when it was not cancelled): the
  // modification stamp is set at the first change, each of those records is stamped and its
  // upload state moved (MoveStateAfterBatch, with a queue), and they are written at once, state
  // and content in one write (while the job still holds them); a record that could not be written
  // is told and stays unsaved. Nothing for 0 records. With `progress` (the job's), its bar
  // counts the records written: a store's disk takes far longer for them than the job's walk.
  void StampModified(size_t changed, IWait* progress = nullptr);
  // The records whose upload state a change still moves: those no job has moved yet.
  std::vector<tag_TbGoods*> StatesToMove() const;

 private:
  const std::vector<tag_TbGoods*> records_;
  tag_TbUser* const account_;
  CGoodsStore* const store_;
  CUploadQueue* const queue_;
  std::atomic<int64_t> modified_{0};
};
