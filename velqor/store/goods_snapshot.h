#pragma once
// A record's files as they are to be written, taken on the thread that owns the record at that
// moment, and what a write of them that went through means for the record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "velqor/store/column_sets.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/store_writer.h"

struct GoodsSnapshot {
  // The goods file when the record is stamped, the description when it is marked changed.
  std::vector<CStoreWriter::FileChange> files;
  uint32_t changeSerial = 0;  // the record's, when taken
  bool description = false;   // the description is among the files
  size_t descHash = 0;        // of the description then
  // The record has no file names (an owner or id that cannot name files): nothing can be
  // written, and this is the errno to report.
  int error = 0;
};

GoodsSnapshot TakeGoodsSnapshot(tag_TbGoods& record, const tag_PageLvColumnSet& keys);
// Records that a write of the snapshot ended with `result` (0 or an errno). A write that went
// through saves the record when nothing changed since the snapshot: it is no longer unsaved, and
// its description no longer marked changed. False when the record still has unwritten changes.
bool MarkSnapshotWritten(tag_TbGoods& record, const GoodsSnapshot& snapshot, int result);
