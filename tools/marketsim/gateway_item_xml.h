#pragma once
// An item as the gateway answers it, limited to the fields a request lists.
#include <set>
#include <string>
#include <string_view>

#include "tools/marketsim/shop_records.h"
#include "tools/marketsim/xml_writer.h"

namespace marketsim {

// The "fields" parameter of an item method: names of item fields separated by commas. A list
// is asked for by its element's name ("item_img", "prop_img", "sku") or by its own ("item_imgs",
// ...); a name with a dot ("location.city") asks for the field before the dot.
class FieldSelection {
 public:
  explicit FieldSelection(std::string_view fields);
  // Whether the answer holds the element of this name.
  bool Has(std::string_view element) const;

 private:
  std::set<std::string, std::less<>> elements_;
};

// <item> with the selected fields; lists that are empty are left out.
void WriteItem(XmlWriter& xml, const Item& item, const FieldSelection& fields);

// The SKU's properties without trailing semicolons, as the marketplace keeps them.
std::string NormalizedProperties(std::string_view properties);

}  // namespace marketsim
