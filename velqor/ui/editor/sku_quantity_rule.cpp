/*
 * Decides whether a goods record's SKUs count its 数量. QuantitiesOf parses a skus text into
 * quantities, and SkuQuantitiesOf applies it to the record's current skus text. CountedBySkus sums
 * those quantities, and both ForEditor and ApplyBatchQuantity depend on whether that sum exists.
 */
#include "velqor/ui/editor/sku_quantity_rule.h"

#include <limits>

#include "platform/format.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"

std::optional<int32_t> CSkuQuantityRule::CountedBySkus(const std::vector<int32_t>& skuQuantities) {
  // The sum is kept in 64 bits and clamped to the int32 maximum, so two SKUs of 2000000000 each
  // give 2147483647, not a wrapped negative number.
  int64_t sum = 0;
  bool carried = false;
  for (const int32_t quantity : skuQuantities) {
    // A zero or negative quantity counts as not typed: {0, 0} gives nothing, and {0, 5} gives 5.
    if (quantity <= 0) continue;
    carried = true;
    sum += quantity;
  }
  if (!carried) return std::nullopt;
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

std::vector<int32_t> CSkuQuantityRule::QuantitiesOf(tstring_view skus) {
  std::vector<int32_t> quantities;
  for (const tag_GoodsSku& sku : ParseSkus(skus)) quantities.push_back(sku.quantity);
  return quantities;
}

std::vector<int32_t> CSkuQuantityRule::SkuQuantitiesOf(const tag_TbGoods& record) {
  return QuantitiesOf(CurrentGoodsListText(record, kFieldSkus));
}

CSkuQuantityRule::EditorQuantity CSkuQuantityRule::ForEditor(tstring_view ownText,
                                                             const std::vector<int32_t>& skuQuantities) {
  if (const std::optional<int32_t> sum = CountedBySkus(skuQuantities))
    return EditorQuantity{platform::Format(u"%d", *sum), true};
  return EditorQuantity{tstring(ownText), false};
}

bool CSkuQuantityRule::ApplyBatchQuantity(tag_TbGoods& record, int32_t changed) {
  // When the SKUs count the goods, num is left as it is, and false tells the caller the change was
  // not applied.
  if (CountedBySkus(SkuQuantitiesOf(record))) return false;
  record.num = changed;
  return true;
}
