#pragma once
// The quantity of goods sold by SKU. The marketplace counts such goods by their SKUs: the goods'
// quantity there is the sum of the SKUs' quantities, whatever the goods' own 数量 says (an upload
// puts that sum back into the record). So where a record's SKUs carry quantities, the editor shows
// 数量 as their sum and takes no other, and the batch changes of 数量 leave such goods to their
// SKUs. SKUs that carry no quantity yet (none typed) count nothing: the goods' own 数量 is taken.
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/store/goods_record.h"

class CSkuQuantityRule {
 public:
  // Why the editor's 数量 cannot be typed while the SKUs count it.
  static constexpr char16_t kCountedBySkusTip[] =
      u"按销售属性（SKU）出售的宝贝，数量是各SKU数量的合计，请在“宝贝销售属性”中修改各SKU的数量。";

  // The goods' quantity as their SKUs give it: the sum of the SKUs' quantities when at least one
  // of them carries a quantity; nothing for goods without SKUs, or whose SKUs carry none, where
  // the goods' own 数量 counts.
  static std::optional<int32_t> CountedBySkus(const std::vector<int32_t>& skuQuantities);
  // The quantities of the SKUs of a `skus` text.
  static std::vector<int32_t> QuantitiesOf(tstring_view skus);
  // The quantities of the record's SKUs, read from the text it would write (the record is only
  // read: its parsed lists are neither made nor flushed).
  static std::vector<int32_t> SkuQuantitiesOf(const tag_TbGoods& record);

  // What the editor's 数量 shows: the SKUs' sum, not to be typed, or the goods' own text.
  struct EditorQuantity {
    tstring text;
    bool countedBySkus = false;
  };
  static EditorQuantity ForEditor(tstring_view ownText, const std::vector<int32_t>& skuQuantities);

  // A batch change of 数量 (set by the field form, or added, subtracted, multiplied or divided
  // on the adjustment page) gives the record `changed`; false, the record untouched, when its
  // SKUs count it: the change is left to them.
  static bool ApplyBatchQuantity(tag_TbGoods& record, int32_t changed);
};
