/*
 * Finds the item a request names and refuses missing items and other sellers' items with the same
 * service refusal. Also keeps fields that depend on others: the quantity as a total over SKUs, the
 * main picture together with pic_url, and the shape of money texts.
 */
#include "tools/marketsim/gateway_item_access.h"

#include "tools/marketsim/gateway_error.h"

namespace marketsim {

Item& ExistingItem(Call& call, uint64_t numIid) {
  Item* item = call.shop.FindItem(numIid);
  if (!item) throw ServiceRefusal("item-not-exist", "宝贝不存在");
  return *item;
}

Item& OwnItem(Call& call, uint64_t numIid) {
  Item& item = ExistingItem(call, numIid);
  // Uses the same sub-code as a missing item, so a caller cannot tell another seller's item from
  // none.
  if (item.nick != call.nick()) throw ServiceRefusal("item-not-exist", "宝贝不存在");
  return item;
}

Item& OwnItemOfRequest(Call& call) { return OwnItem(call, call.RequiredId("num_iid")); }

void RecountQuantity(Item& item) {
  // An item without SKUs keeps its own num as it is.
  if (item.skus.empty()) return;
  int64_t total = 0;
  for (const Sku& sku : item.skus) total += sku.quantity;
  item.num = total;
}

ItemImage& SetMainPicture(Item& item, const std::string& url, const std::string& now) {
  item.picUrl = url;
  for (ItemImage& image : item.images) {
    if (image.position == 0) {
      image.url = url;
      return image;
    }
  }
  // The new main picture goes to the front of the list with id 0 and position 0.
  return *item.images.insert(item.images.begin(), ItemImage{0, url, 0, now});
}

void RequireAmount(std::string_view name, std::string_view value) {
  bool digits = false;
  bool dot = false;
  for (const char c : value) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      throw InvalidArgument(name);
    }
  }
  // "12.50" passes, "1.2.3" fails at its second dot, "" and "." fail for lack of a digit, and a
  // sign or comma is refused.
  if (!digits) throw InvalidArgument(name);
}

}  // namespace marketsim
