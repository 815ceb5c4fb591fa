/*
 * Collects every method group's table into one list, finds a method by its exact name, and derives
 * an answer's root element name from the method name.
 */
#include "tools/marketsim/gateway_methods.h"

#include <algorithm>

namespace marketsim {

const std::vector<MethodEntry>& AllMethods() {
  // Built once on first use. Group order sets search order, so the first entry wins on a repeated
  // name.
  static const std::vector<MethodEntry> kAll = [] {
    std::vector<MethodEntry> all;
    for (auto group : {ItemReadMethods, ItemWriteMethods, ItemMediaMethods, CatalogMethods, MemberMethods, TradeMethods,
                       PictureSpaceMethods, PlaceAndTimeMethods}) {
      for (const MethodEntry& entry : group()) all.push_back(entry);
    }
    return all;
  }();
  return kAll;
}

const MethodEntry* FindMethod(std::string_view name) {
  const auto& all = AllMethods();
  const auto found = std::find_if(all.begin(), all.end(), [&](const MethodEntry& e) { return e.name == name; });
  return found == all.end() ? nullptr : &*found;
}

// For example, "taobao.item.get" becomes "item_get_response". A name without the prefix keeps all
// its parts.
std::string AnswerRootOf(std::string_view method) {
  constexpr std::string_view kPrefix = "taobao.";
  if (method.substr(0, kPrefix.size()) == kPrefix) method.remove_prefix(kPrefix.size());
  std::string root(method);
  std::replace(root.begin(), root.end(), '.', '_');
  return root + "_response";
}

}  // namespace marketsim
