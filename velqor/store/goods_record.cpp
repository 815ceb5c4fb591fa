#include "velqor/store/goods_record.h"

#include <new>

#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"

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
