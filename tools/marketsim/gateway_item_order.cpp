/*
 * Sorts item lists by an order_by text of the form "field" or "field:asc" / "field:desc".
 * SortItemsByField parses and checks the text and asks a function supplied by the caller for the
 * field's comparison. SortItemsByOrder supplies the comparisons for the four fields the item lists
 * accept.
 */
#include "tools/marketsim/gateway_item_order.h"

#include <algorithm>
#include <string>

#include "tools/marketsim/gateway_error.h"

namespace marketsim {

void SortItemsByField(std::vector<const Item*>& items, std::string_view orderBy,
                      const std::function<ItemLess(std::string_view field)>& lessOf) {
  // An empty order_by keeps the order the items came in.
  if (orderBy.empty()) return;
  const size_t colon = orderBy.find(':');
  const std::string_view field = orderBy.substr(0, colon);
  // Without a colon the direction is ascending, so "modified" sorts like "modified:asc".
  // "modified:" gives an empty direction and is refused.
  const std::string_view direction = colon == std::string_view::npos ? "asc" : orderBy.substr(colon + 1);
  if (direction != "asc" && direction != "desc") throw InvalidArgument("order_by");
  const ItemLess less = lessOf(field);
  // An empty ItemLess means the lookup does not know the field, and the request is refused the
  // same way as a bad direction.
  if (!less) throw InvalidArgument("order_by");
  const bool descending = direction == "desc";
  // The sort is stable, and descending swaps the arguments instead of reversing the result, so
  // items with equal keys keep their incoming order in both directions.
  std::stable_sort(items.begin(), items.end(), [&](const Item* a, const Item* b) {
    return descending ? less(*b, *a) : less(*a, *b);
  });
}

void SortItemsByOrder(std::vector<const Item*>& items, std::string_view orderBy) {
  SortItemsByField(items, orderBy, [](std::string_view field) -> ItemLess {
    if (field == "delist_time") return [](const Item& a, const Item& b) { return a.delistTime < b.delistTime; };
    if (field == "list_time") return [](const Item& a, const Item& b) { return a.listTime < b.listTime; };
    if (field == "modified") return [](const Item& a, const Item& b) { return a.modified < b.modified; };
    if (field == "num_iid") return [](const Item& a, const Item& b) { return a.numIid < b.numIid; };
    return {};
  });
}

}  // namespace marketsim
