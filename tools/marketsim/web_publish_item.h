#pragma once
// The item that a posted publish form describes, read the way the marketplace's publish form
// names its fields ("_fma.pu._0.ti" the title, "cp_<pid>" a property value, ...).
#include <httplib.h>

#include <string>

#include "tools/marketsim/shop.h"

namespace marketsim {

// Fills `item` from the form's parts (values in the system code page) and gives an empty text;
// or gives the refusal (UTF-8) the form page shows when the marketplace would not take the item.
// Property values come in the order of their part names. The id, nick, times and the main
// picture are the caller's to set.
std::string ItemFromPublishForm(const httplib::MultipartFormDataMap& parts, const ShopData& shop,
                                Item& item);

}  // namespace marketsim
