#pragma once
// The "order_by" of the marketplace's item search: "<field>:asc" or "<field>:desc" over the
// price (as an amount), the delist time, the recent sales volume or the popularity (the item's
// score). Equal keys keep the shop's order.
#include <string_view>
#include <vector>

#include "tools/marketsim/shop_records.h"

namespace marketsim {

// Sorts the found items as the order asks; an empty order leaves them as they are. An unknown
// field or direction is refused as an invalid "order_by".
void SortSearchItems(std::vector<const Item*>& items, std::string_view orderBy);

}  // namespace marketsim
