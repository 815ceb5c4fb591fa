#pragma once
// The records a batch dialog changes: pointers to the store's own records, in the goods list's
// order, and the dialog's modification stamp. The stamp decides what leaving the dialog does: 0
// (nothing changed) leaves every upload state as it was; otherwise the records are moved to "new"
// or "changed" so that they are uploaded again.
//
// Jobs stamp from their worker thread; the dialog reads the stamp on the user-interface thread
// once the job has ended.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "velqor/store/goods_record.h"

class CBatchRecords {
 public:
  explicit CBatchRecords(std::vector<tag_TbGoods*> records) : records_(std::move(records)) {}

  const std::vector<tag_TbGoods*>& Records() const { return records_; }
  size_t Count() const { return records_.size(); }
  // The program clock at the first change; 0 while nothing changed.
  int64_t ModificationStamp() const { return modified_.load(); }

  // After a job changed the first `changed` records (all of them when it was not cancelled): the
  // modification stamp is set at the first change, and each of those records gets the program
  // clock as its change stamp, so it is written at exit. Nothing for 0 records. Then the hook.
  void StampModified(size_t changed);
  // Called after each stamp, on the job's worker thread (the report redraw, queued by the caller).
  void SetStampHook(std::function<void()> hook) { stampHook_ = std::move(hook); }

 private:
  const std::vector<tag_TbGoods*> records_;
  std::atomic<int64_t> modified_{0};
  std::function<void()> stampHook_;
};
