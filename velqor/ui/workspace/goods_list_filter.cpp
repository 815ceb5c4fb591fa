/*
 * Decides which goods records a goods list shows. Matches first applies the list type's test, then
 * the goods-class and shop-category filters, skipping each filter whose id list is empty.
 * FilterFieldsOf copies the few record fields these tests read. Matches on a record builds those
 * fields itself and parses seller_cids only when a shop-category filter needs them.
 */
#include "velqor/ui/workspace/goods_list_filter.h"

#include <algorithm>

#include "platform/ini_file.h"
#include "velqor/foundation/numbers.h"

namespace {

// Compares ignoring ASCII case; any other status, an empty one included, is kOther.
ApproveState ApproveStateOf(tstring_view status) {
  if (platform::EqualsNoCaseAscii(status, u"onsale")) return ApproveState::kOnSale;
  if (platform::EqualsNoCaseAscii(status, u"instock")) return ApproveState::kInStock;
  return ApproveState::kOther;
}

bool Contains(const std::vector<int64_t>& ids, int64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool PassesType(int type, const GoodsFilterFields& fields) {
  switch (type) {
    case kListAll:
      return true;
    case kListInStock:
      return fields.onMarketplace && fields.approve == ApproveState::kInStock;
    case kListOnSale:
    case kListOnSaleUpload:
      return fields.onMarketplace && fields.approve == ApproveState::kOnSale;
    case kListWaiting:
      return fields.uploadState == 2 || fields.uploadState == 7;
    case kListFailed:
      return fields.uploadState == 3 || fields.uploadState == 8;
    // Any other type, kListTasks (6) among them, matches no record.
    default:
      return false;
  }
}

}  // namespace

// A piece that reads as 0 is dropped, so "12,0,7" gives {12, 7}. A trailing comma leaves an empty
// remainder, which ends the loop.
std::vector<int32_t> ParseSellerCids(tstring_view text) {
  std::vector<int32_t> ids;
  while (!text.empty()) {
    const size_t comma = text.find(u',');
    const int id = TextToInt(text.substr(0, comma));
    if (id != 0) ids.push_back(id);
    if (comma == tstring_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return ids;
}

namespace {

// The fields every list type and the class filter read; not the shop categories.
GoodsFilterFields TypeFieldsOf(const tag_TbGoods& record) {
  GoodsFilterFields fields;
  fields.uploadState = record.uploadState;
  fields.onMarketplace = (record.s_flags & kGoodsOnMarketplace) != 0;
  fields.approve = ApproveStateOf(record.approve_status);
  fields.cid = record.cid;
  return fields;
}

}  // namespace

GoodsFilterFields FilterFieldsOf(const tag_TbGoods& record) {
  GoodsFilterFields fields = TypeFieldsOf(record);
  fields.sellerCids = ParseSellerCids(record.seller_cids);
  return fields;
}

bool GoodsListFilter::Matches(const GoodsFilterFields& fields) const {
  if (!PassesType(type, fields)) return false;
  if (!goodsClasses.empty() && !Contains(goodsClasses, fields.cid)) return false;
  if (!shopCategories.empty()) {
    // Passes when at least one of the record's seller cids is in the filter, so a record with none
    // never passes.
    const bool any = std::any_of(fields.sellerCids.begin(), fields.sellerCids.end(),
                                 [&](int32_t id) { return Contains(shopCategories, id); });
    if (!any) return false;
  }
  return true;
}

bool GoodsListFilter::Matches(const tag_TbGoods& record) const {
  GoodsFilterFields fields = TypeFieldsOf(record);
  // Without a shop-category filter, sellerCids stays empty; the other Matches never reads it then.
  if (!shopCategories.empty()) fields.sellerCids = ParseSellerCids(record.seller_cids);
  return Matches(fields);
}

std::vector<int64_t> StoredFilterIds(const std::vector<int64_t>& ids) {
  // Keeps the ids before the first 0, so {5, 9, 0, 4} gives {5, 9}; an array with no 0 is kept
  // whole.
  const auto end = std::find(ids.begin(), ids.end(), int64_t(0));
  return std::vector<int64_t>(ids.begin(), end);
}
