#pragma once
// What the item methods share: finding the item a request names, with the refusal the
// marketplace gives when there is none or it belongs to another seller, and the rules that
// keep an item consistent.
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/marketsim/gateway_call.h"

namespace marketsim {

// Any seller's item; refused with "item-not-exist" when there is none.
Item& ExistingItem(Call& call, uint64_t numIid);
// An item of the session's member; another seller's item is refused as if it did not exist.
Item& OwnItem(Call& call, uint64_t numIid);
// The item named by the request's "num_iid", of the session's member.
Item& OwnItemOfRequest(Call& call);

// With SKUs, an item's quantity is the sum of theirs.
void RecountQuantity(Item& item);

// The main picture (position 0, listed by the marketplace with the id 0) takes the address,
// and so does the item's pic_url; the picture is created when the item has none.
ItemImage& SetMainPicture(Item& item, const std::string& url, const std::string& now);

// Refuses a money text that is not digits with at most one decimal point.
void RequireAmount(std::string_view name, std::string_view value);

}  // namespace marketsim
