#include "tools/marketsim/gateway_search_order.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "tools/marketsim/gateway_error.h"

namespace marketsim {

namespace {

// The simulator's prices are plain amounts; comparing them as numbers is enough to sort by.
double PriceKey(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

}  // namespace

void SortSearchItems(std::vector<const Item*>& items, std::string_view orderBy) {
  if (orderBy.empty()) return;
  const size_t colon = orderBy.find(':');
  const std::string_view field = orderBy.substr(0, colon);
  const std::string_view direction = colon == std::string_view::npos ? "asc" : orderBy.substr(colon + 1);
  if (direction != "asc" && direction != "desc") throw InvalidArgument("order_by");

  std::function<bool(const Item&, const Item&)> less;
  if (field == "price") {
    less = [](const Item& a, const Item& b) { return PriceKey(a.price) < PriceKey(b.price); };
  } else if (field == "delist_time") {
    less = [](const Item& a, const Item& b) { return a.delistTime < b.delistTime; };
  } else if (field == "volume") {
    less = [](const Item& a, const Item& b) { return a.volume < b.volume; };
  } else if (field == "popularity") {
    less = [](const Item& a, const Item& b) { return a.score < b.score; };
  } else {
    throw InvalidArgument("order_by");
  }
  const bool descending = direction == "desc";
  std::stable_sort(items.begin(), items.end(), [&](const Item* a, const Item* b) {
    return descending ? less(*b, *a) : less(*a, *b);
  });
}

}  // namespace marketsim
