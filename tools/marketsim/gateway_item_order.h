#pragma once
// The "order_by" of the seller's item lists: "<field>:asc" or "<field>:desc" over the item's
// delist_time, list_time or modified (times sort as their texts do), or num_iid. Equal keys
// keep the shop's order.
#include <functional>
#include <string_view>
#include <vector>

#include "tools/marketsim/shop_records.h"

namespace marketsim {

using ItemLess = std::function<bool(const Item&, const Item&)>;

// Sorts the items as the order asks; an empty order leaves them as they are. An unknown field
// or direction is refused as an invalid "order_by".
void SortItemsByOrder(std::vector<const Item*>& items, std::string_view orderBy);

// The same over the fields `lessOf` knows: it gives the comparison of a field, or an empty
// function for a field it does not know.
void SortItemsByField(std::vector<const Item*>& items, std::string_view orderBy,
                      const std::function<ItemLess(std::string_view field)>& lessOf);

}  // namespace marketsim
