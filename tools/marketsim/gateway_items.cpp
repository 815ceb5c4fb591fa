// Reading items: one item, items by id, the seller's on-sale and in-stock lists, the id list
// for downloads, and the marketplace's item search.
#include <algorithm>
#include <map>
#include <optional>

#include "tools/marketsim/gateway_error.h"
#include "tools/marketsim/gateway_item_access.h"
#include "tools/marketsim/gateway_item_order.h"
#include "tools/marketsim/gateway_item_xml.h"
#include "tools/marketsim/gateway_methods.h"
#include "tools/marketsim/gateway_search_order.h"
#include "tools/marketsim/money_text.h"

namespace marketsim {

namespace {

// Default and largest page sizes, handed to call.Page by every paged list here.
constexpr int64_t kDefaultItemPageSize = 40;
constexpr int64_t kMaxItemPageSize = 200;

// The category and every category below it.
bool InCategory(const ShopData& shop, uint64_t itemCid, uint64_t cid) {
  // Walks up through the parents until the top (parent 0) or a category the shop does not know.
  // For example, with an item in 30 whose parent is 20 and grandparent 10, asking for 10 matches.
  // A cid of 0 never matches, because the loop stops before comparing it.
  for (uint64_t at = itemCid; at != 0;) {
    if (at == cid) return true;
    const ItemCat* cat = shop.FindItemCat(at);
    at = cat ? cat->parentCid : 0;
  }
  return false;
}

bool InSellerCats(const Item& item, std::string_view sellerCids) {
  const std::vector<std::string> wanted = SplitList(sellerCids);
  if (wanted.empty()) return true;
  for (const std::string& cid : wanted) {
    // Both sides are wrapped in commas so whole ids are compared. Wanting "2" misses an item with
    // "3,12", since ",3,12," holds no ",2,". One wanted id is enough.
    if (("," + item.sellerCids + ",").find("," + cid + ",") != std::string::npos) return true;
  }
  return false;
}

std::optional<int64_t> PriceBound(Call& call, std::string_view name) {
  const std::string text = call.Text(name);
  if (text.empty()) return std::nullopt;
  // Bounds become whole cents so prices compare as integers. A bound that does not parse is
  // refused.
  const auto cents = Cents(text);
  if (!cents) throw InvalidArgument(name);
  return cents;
}

// The filters the seller's lists share.
struct ShopListFilter {
  std::optional<uint64_t> cid;
  std::string q;
  std::string sellerCids;
  std::string start;
  std::string end;

  bool Matches(const ShopData& shop, const Item& item) const {
    // An empty q matches every title, since find of an empty text returns 0. The time range is
    // applied to the modified time.
    return (!cid || InCategory(shop, item.cid, *cid)) && item.title.find(q) != std::string::npos &&
           InSellerCats(item, sellerCids) && InTimeRange(item.modified, start, end);
  }
};

std::vector<const Item*> SellerItems(Call& call, std::string_view approveStatus, const ShopListFilter& filter) {
  std::vector<const Item*> found;
  for (const Item& item : call.shop.items) {
    if (item.nick == call.nick() && item.approveStatus == approveStatus && filter.Matches(call.shop, item)) {
      // Pointers into the shop's items, in the shop's order. They stay valid only while that
      // vector is left unchanged.
      found.push_back(&item);
    }
  }
  return found;
}

void WriteItemPage(XmlWriter& xml, const std::vector<const Item*>& found, const Paging& paging,
                   const FieldSelection& fields) {
  // items is left out when the page is empty, yet total_results always counts every match, not
  // just this page.
  const std::vector<const Item*> page = PageOf(found, paging);
  if (!page.empty()) {
    xml.Open("items");
    for (const Item* item : page) WriteItem(xml, *item, fields);
    xml.Close();
  }
  xml.Unsigned("total_results", found.size());
}

void SellerList(Call& call, XmlWriter& xml, std::string_view approveStatus) {
  const FieldSelection fields(call.Required("fields"));
  ShopListFilter filter{call.OptionalId("cid"), call.Text("q"), call.Text("seller_cids"), call.Text("start_modified"),
                        call.Text("end_modified")};
  const std::optional<bool> showcase = call.OptionalFlag("has_showcase");
  const Paging paging = call.Page(kDefaultItemPageSize, kMaxItemPageSize);
  std::vector<const Item*> found = SellerItems(call, approveStatus, filter);
  // The window filter, then sorting, then paging, so pages follow the requested order over the
  // filtered list.
  if (showcase) std::erase_if(found, [&](const Item* item) { return item->hasShowcase != *showcase; });
  SortItemsByOrder(found, call.Text("order_by"));
  WriteItemPage(xml, found, paging, fields);
}

void ItemsOnsaleGet(Call& call, XmlWriter& xml) { SellerList(call, xml, "onsale"); }

void ItemsInventoryGet(Call& call, XmlWriter& xml) { SellerList(call, xml, "instock"); }

void ItemsDownload(Call& call, XmlWriter& xml) {
  const std::string& approveStatus = call.Required("approve_status");
  // Every listing the marketplace keeps: on sale, in stock, and "irregular" (items the marketplace
  // took off sale itself), which is answered even while it holds none.
  const bool known = approveStatus == "onsale" || approveStatus == "instock" || approveStatus == "irregular";
  if (!known) throw InvalidArgument("approve_status");
  ShopListFilter filter{call.OptionalId("cid"), call.Text("q"), call.Text("seller_cids"), call.Text("start_date"),
                        call.Text("end_date")};
  const Paging paging = call.Page(kDefaultItemPageSize, kMaxItemPageSize);
  // Downloads answer only num_iid and modified, in the shop's order, with the date range applied
  // to modified.
  WriteItemPage(xml, SellerItems(call, approveStatus, filter), paging, FieldSelection("num_iid,modified"));
}

void ItemGet(Call& call, XmlWriter& xml) {
  const FieldSelection fields(call.Required("fields"));
  WriteItem(xml, ExistingItem(call, call.RequiredId("num_iid")), fields);
}

void ItemsListGet(Call& call, XmlWriter& xml) {
  const FieldSelection fields(call.Required("fields"));
  const std::vector<uint64_t> ids = call.IdList("iids");
  if (ids.empty()) throw MissingArgument("iids");
  // items is always written, even when empty. Unknown ids are skipped silently, and a repeated id
  // is written again, all in the order asked.
  xml.Open("items");
  for (const uint64_t id : ids) {
    if (const Item* item = call.shop.FindItem(id)) WriteItem(xml, *item, fields);
  }
  xml.Close();
}

// The marketplace's search over every seller's items on sale.
std::vector<const Item*> SearchOnsale(Call& call) {
  const std::string q = call.Text("q");
  const std::vector<std::string> nicks = SplitList(call.Text("nicks"));
  const std::optional<uint64_t> cid = call.OptionalId("cid");
  const std::optional<int64_t> lowest = PriceBound(call, "start_price");
  const std::optional<int64_t> highest = PriceBound(call, "end_price");
  const std::string state = call.Text("location.state");
  const std::string city = call.Text("location.city");
  const std::string stuffStatus = call.Text("stuff_status");
  const std::optional<int64_t> minimumVolume = call.OptionalInt("start_volume");
  std::vector<const Item*> found;
  for (const Item& item : call.shop.items) {
    if (item.approveStatus != "onsale" || item.title.find(q) == std::string::npos) continue;
    if (!nicks.empty() && std::find(nicks.begin(), nicks.end(), item.nick) == nicks.end()) continue;
    if (cid && !InCategory(call.shop, item.cid, *cid)) continue;
    // An item whose price does not parse counts as 0 cents. Both bounds are inclusive, so a
    // start_price of "10.00" keeps an item priced "10.00".
    const int64_t price = Cents(item.price).value_or(0);
    if ((lowest && price < *lowest) || (highest && price > *highest)) continue;
    if ((!state.empty() && item.state != state) || (!city.empty() && item.city != city)) continue;
    if (!stuffStatus.empty() && item.stuffStatus != stuffStatus) continue;
    if (minimumVolume && item.volume < *minimumVolume) continue;
    found.push_back(&item);
  }
  SortSearchItems(found, call.Text("order_by"));
  return found;
}

void ItemsGet(Call& call, XmlWriter& xml) {
  const FieldSelection fields(call.Required("fields"));
  const Paging paging = call.Page(kDefaultItemPageSize, kMaxItemPageSize);
  WriteItemPage(xml, SearchOnsale(call), paging, fields);
}

void ItemsSearch(Call& call, XmlWriter& xml) {
  const FieldSelection fields(call.Required("fields"));
  const Paging paging = call.Page(kDefaultItemPageSize, kMaxItemPageSize);
  const std::vector<const Item*> found = SearchOnsale(call);
  // With no match at all, item_search is left out and only total_results is answered.
  if (!found.empty()) {
    xml.Open("item_search");
    const std::vector<const Item*> page = PageOf(found, paging);
    if (!page.empty()) {
      xml.Open("items");
      for (const Item* item : page) WriteItem(xml, *item, fields);
      xml.Close();
    }
    std::map<uint64_t, int64_t> perCategory;
    // Category counts cover every match, not just this page. std::map yields them in ascending
    // category id.
    for (const Item* item : found) ++perCategory[item->cid];
    xml.Open("item_categories");
    for (const auto& [cid, count] : perCategory) {
      xml.Open("item_category");
      xml.Unsigned("category_id", cid);
      xml.Number("count", count);
      xml.Close();
    }
    xml.Close();
    xml.Close();
  }
  xml.Unsigned("total_results", found.size());
}

}  // namespace

// Public reads need no session, item.get uses one if it is given, and the seller's own lists and
// downloads require one.
std::vector<MethodEntry> ItemReadMethods() {
  return {
      {"taobao.item.get", SessionRule::kOptional, ItemGet},
      {"taobao.items.get", SessionRule::kNone, ItemsGet},
      {"taobao.items.search", SessionRule::kNone, ItemsSearch},
      {"taobao.items.list.get", SessionRule::kNone, ItemsListGet},
      {"taobao.items.download", SessionRule::kRequired, ItemsDownload},
      {"taobao.items.onsale.get", SessionRule::kRequired, ItemsOnsaleGet},
      {"taobao.items.inventory.get", SessionRule::kRequired, ItemsInventoryGet},
  };
}

}  // namespace marketsim
