#include "tools/marketsim/gateway_search_order.h"

#include <cstdlib>
#include <string>

#include "tools/marketsim/gateway_item_order.h"

namespace marketsim {

namespace {

// The simulator's prices are plain amounts; comparing them as numbers is enough to sort by.
double PriceKey(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

void SortSearchItems(std::vector<const Item*>& items, std::string_view orderBy) {
  SortItemsByField(items, orderBy, [](std::string_view field) -> ItemLess {
    if (field == "price") return [](const Item& a, const Item& b) { return PriceKey(a.price) < PriceKey(b.price); };
    if (field == "delist_time") return [](const Item& a, const Item& b) { return a.delistTime < b.delistTime; };
    if (field == "volume") return [](const Item& a, const Item& b) { return a.volume < b.volume; };
    if (field == "popularity") return [](const Item& a, const Item& b) { return a.score < b.score; };
    return {};
  });
}

}  // namespace marketsim
