#pragma once
// Another seller whose shop the collect dialogs list: a clothing shop with items on sale (copies
// of the seeded seller's items under ids, titles, prices, sales volumes and scores of their own)
// and shop categories, some delivered before their parent. Not part of the seeded shop: a test,
// or the demo run, adds it.
#include <string_view>

#include "tools/marketsim/shop.h"

namespace marketsim {

inline constexpr std::string_view kCollectSellerNick = "云裳服饰旗舰店";
// Its shop categories: two tops with children, one child listed before its parent.
inline constexpr uint64_t kCollectSellerDressCat = 2001;    // "连衣裙专区"
inline constexpr uint64_t kCollectSellerChiffonCat = 2002;  // "雪纺" below it
inline constexpr uint64_t kCollectSellerSilkCat = 2003;     // "真丝" below it
inline constexpr uint64_t kCollectSellerTopsCat = 2004;     // "上衣专区"

// Adds the seller's `count` items on sale (at least one seeded item must exist) and its shop
// categories. Item k (from 0) has the sales volume (k * 13) % 97 and the score (k * 29) % 113.
void AddCollectSeller(ShopData& data, int count = 45);

}  // namespace marketsim
