#pragma once
// What the cart page gives the clearing of the cart: its rows. The shops and items of a checkout
// are shared records (shared/service_records.h), since callers read them through the checkout
// context.
#include "shared/tstring.h"

namespace pelmora {

// One row of the cart, as the clearing of the cart needs it.
struct tag_CartId {
  tstring cart_id;
  tstring seller_id;
};

}  // namespace pelmora
