#include "velqor/store/goods_record.h"

#include <atomic>
#include <new>

#include "velqor/foundation/program_clock.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"

namespace {
std::atomic<bool> unsavedHint{false};
// Change serials are drawn from one counter: a record replaced in place by a copy (the end of an
// upload) never meets a serial that another of its versions had.
std::atomic<uint32_t> lastChangeSerial{0};
}  // namespace

void StampGoods(tag_TbGoods& record) {
  record.changeStamp = ProgramClockNow();
  record.unsaved = true;
  record.changeSerial = lastChangeSerial.fetch_add(1) + 1;
  unsavedHint.store(true);
}

bool GoodsMayBeUnsaved() { return unsavedHint.load(); }
bool TakeUnsavedHint() { return unsavedHint.exchange(false); }
void SetUnsavedHint() { unsavedHint.store(true); }

std::unique_ptr<tag_TbGoods> CopyGoods(const tag_TbGoods& record) {
  try {
    auto copy = std::make_unique<tag_TbGoods>(record);
    // The copy reads its lists from its texts, so those carry the source's unwritten changes.
    for (const int list : {kFieldItemImgs, kFieldPropImgs, kFieldVideos, kFieldSkus, kFieldPicUrl})
      ReplaceGoodsListText(*copy, list, CurrentGoodsListText(record, list));
    copy->failed_reason.clear();
    copy->modifiedTime = 0;
    copy->flags = record.desc.empty() ? 0 : kGoodsDescLoaded | kGoodsDescChanged;
    return copy;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<tag_TbGoods> CopyGoodsAsIs(const tag_TbGoods& record) {
  std::unique_ptr<tag_TbGoods> copy = CopyGoods(record);
  if (!copy) return nullptr;
  try {
    copy->failed_reason = record.failed_reason;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  copy->modifiedTime = record.modifiedTime;
  copy->flags = record.flags & (kGoodsDescLoaded | kGoodsDescChanged);
  return copy;
}
