#pragma once
// What the cart and order pages give the buying flows: the rows of the cart and, per shop, the
// items with their texts as the page shows them. These records stay inside the plug-in; the
// checkout context that holds them is opaque to the caller.
#include <list>

#include "shared/tstring.h"

namespace pelmora {

// One row of the cart, as the clearing of the cart needs it.
struct tag_CartId {
  tstring cart_id;
  tstring seller_id;
};

// One item of a shop in the cart.
struct tag_CartItem {
  tstring cart_id;
  tstring item_url;
  tstring pic_url;
  tstring title;
  tstring discount;
  tstring price;
  tstring quantity;
  tstring total;
};

// One shop of the cart with its items. The order key comes from the order confirmation's
// "orderInfoString"; the fares are those of the postage options "1", "2" and "7" on the
// confirmation page, empty when the page offers none.
struct tag_CartShop {
  tstring shop_name;
  tstring shop_url;
  tstring seller_name;
  tstring seller_url;
  tstring order_key;
  tstring fare_1;
  tstring fare_2;
  tstring fare_7;
  tstring reserved9;  // nothing fills it
  std::list<tag_CartItem> items;
};

}  // namespace pelmora
