#pragma once
// Which goods records a goods list shows: its list type, then the goods-class filter and the
// shop-category filter. The rules read only a few fields of a record, copied into
// GoodsFilterFields, so that a row can be tested again without touching the record.
#include <cstdint>
#include <vector>

#include "velqor/store/goods_record.h"

// The list types of the goods list page.
inline constexpr int kListAll = 0;          // every record of the current account
inline constexpr int kListInStock = 1;      // on the marketplace, "instock"
inline constexpr int kListOnSale = 2;       // on the marketplace, "onsale"
inline constexpr int kListOnSaleUpload = 3; // as 2, with the upload buttons
inline constexpr int kListWaiting = 4;      // upload state 2 or 7
inline constexpr int kListFailed = 5;       // upload state 3 or 8
inline constexpr int kListTasks = 6;        // the scheduled tasks, not goods records
inline constexpr int kListTypeCount = 7;

enum class ApproveState : uint8_t { kOther, kOnSale, kInStock };

// What the list types and filters read of a record.
struct GoodsFilterFields {
  int32_t uploadState = 0;
  bool onMarketplace = false;  // s_flags bit 0
  ApproveState approve = ApproveState::kOther;
  int32_t cid = 0;
  std::vector<int32_t> sellerCids;  // the nonzero numbers of `seller_cids`, in order

  bool operator==(const GoodsFilterFields&) const = default;
};

GoodsFilterFields FilterFieldsOf(const tag_TbGoods& record);
// The comma-separated decimal numbers of a `seller_cids` text, zeros left out.
std::vector<int32_t> ParseSellerCids(tstring_view text);

struct GoodsListFilter {
  int type = kListAll;
  std::vector<int64_t> shopCategories;  // empty: no filter
  std::vector<int64_t> goodsClasses;    // empty: no filter

  // The type test, then both filters. A type above 5 matches no goods record; an empty
  // `seller_cids` never passes a shop-category filter.
  bool Matches(const GoodsFilterFields& fields) const;
  // The same test on a record itself: a refill tests every record of a big store, so nothing is
  // copied (seller_cids is read only for a shop-category filter).
  bool Matches(const tag_TbGoods& record) const;
  // True when every goods record passes (all goods, no filter): a refill then need not read the
  // records themselves to know their rows.
  bool LetsAllThrough() const { return type == kListAll && shopCategories.empty() && goodsClasses.empty(); }

  bool operator==(const GoodsListFilter&) const = default;
};

// A filter array as the panes hand it over (zero-terminated in spirit): the ids before the first
// 0. An array whose first id is 0 filters nothing.
std::vector<int64_t> StoredFilterIds(const std::vector<int64_t>& ids);
