#include "tools/marketsim/gateway_item_order.h"

#include <algorithm>
#include <functional>
#include <string>

#include "tools/marketsim/gateway_error.h"

namespace marketsim {

void SortItemsByOrder(std::vector<const Item*>& items, std::string_view orderBy) {
  if (orderBy.empty()) return;
  const size_t colon = orderBy.find(':');
  const std::string_view field = orderBy.substr(0, colon);
  const std::string_view direction = colon == std::string_view::npos ? "asc" : orderBy.substr(colon + 1);
  if (direction != "asc" && direction != "desc") throw InvalidArgument("order_by");

  std::function<bool(const Item&, const Item&)> less;
  if (field == "delist_time") {
    less = [](const Item& a, const Item& b) { return a.delistTime < b.delistTime; };
  } else if (field == "list_time") {
    less = [](const Item& a, const Item& b) { return a.listTime < b.listTime; };
  } else if (field == "modified") {
    less = [](const Item& a, const Item& b) { return a.modified < b.modified; };
  } else if (field == "num_iid") {
    less = [](const Item& a, const Item& b) { return a.numIid < b.numIid; };
  } else {
    throw InvalidArgument("order_by");
  }
  const bool descending = direction == "desc";
  std::stable_sort(items.begin(), items.end(), [&](const Item* a, const Item* b) {
    return descending ? less(*b, *a) : less(*a, *b);
  });
}

}  // namespace marketsim
