#include "velqor/store/goods_snapshot.h"

#include <cerrno>
#include <functional>
#include <optional>

#include "velqor/foundation/folders.h"
#include "velqor/store/goods_file.h"

namespace {

size_t HashOf(const tstring& text) { return std::hash<tstring>{}(text); }

}  // namespace

GoodsSnapshot TakeGoodsSnapshot(tag_TbGoods& record, const tag_PageLvColumnSet& keys) {
  GoodsSnapshot snapshot;
  snapshot.changeSerial = record.changeSerial;
  // Files still under an id the record left (the disk refused their move) move first, with the
  // content: written under the new id beside them, they would load as a second record.
  errno = 0;
  if (!record.filedId.empty() && !FinishPendingMove(record, keys)) {
    snapshot.error = errno != 0 ? errno : EIO;
    return snapshot;
  }
  if (record.changeStamp != 0) {
    const std::optional<tstring> path = GoodsFilePath(record);
    if (!path) {
      snapshot.error = EIO;
      return snapshot;
    }
    snapshot.files.push_back({NativePath(*path), GoodsCsvBytes(keys, record)});
  }
  if (record.flags & kGoodsDescChanged) {
    const std::optional<tstring> path = GoodsDescPath(record);
    if (!path) {
      snapshot.error = EIO;
      return snapshot;
    }
    snapshot.files.push_back({NativePath(*path), GoodsDescBytes(record)});
    snapshot.description = true;
    // A description set again without a stamp (the description builder's page) is told apart
    // by its text.
    snapshot.descHash = HashOf(record.desc);
  }
  return snapshot;
}

bool MarkSnapshotWritten(tag_TbGoods& record, const GoodsSnapshot& snapshot, int result) {
  if (result != 0) {
    record.unsaved = true;
    SetUnsavedHint();
    return false;
  }
  if (snapshot.description && HashOf(record.desc) == snapshot.descHash) record.flags &= ~kGoodsDescChanged;
  if (record.changeSerial == snapshot.changeSerial) record.unsaved = false;
  return !record.unsaved && !(record.flags & kGoodsDescChanged);
}
