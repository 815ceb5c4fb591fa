// The cart page (its rows, or its shops with their items) and the cart's order confirmation page
// (its form and each shop's postage fares).
#include <algorithm>

#include "pelmora/html_parse.h"

namespace pelmora {
namespace {

using Parse = CTaobaoHtmlParse;

HtmlNode ById(HtmlNode start, const char* id) {
  return Parse::FindTagByAttr(start, "", "id", id, kHtmlSearchDepth);
}
HtmlNode ByClass(HtmlNode start, const char* name) {
  return Parse::FindTagByAttr(start, "", "class", name, kHtmlSearchDepth);
}

// The enabled part of the cart: "content", inside it "cart", inside that "J_CartEnable".
ResultCode FindEnabledCart(HtmlNode root, HtmlNode& enabled) {
  const HtmlNode content = ById(root, "content");
  if (!content) return rc::kPageNotExpected;
  const HtmlNode cart = ById(content, "cart");
  if (!cart) return ById(content, "empty") ? rc::kCartEmpty : rc::kPageNotRecognised;
  enabled = ById(cart, "J_CartEnable");
  return enabled ? rc::kOk : rc::kCartEmpty;
}

// The link to the shop in a shop heading: its first cell's first link.
HtmlNode ShopLink(HtmlNode heading) {
  return Parse::FindTag(Parse::FindTag(heading, "td", kHtmlSearchDepth), "a", kHtmlSearchDepth);
}

tag_CartItem ReadCartItem(HtmlNode row, tstring cartId) {
  tag_CartItem item;
  item.cart_id = std::move(cartId);
  const HtmlNode titleLink = Parse::FindTag(ByClass(row, "s-title"), "a", kHtmlSearchDepth);
  item.item_url = GetAttributeW(titleLink, "href");
  item.title = GetInnerTextW(titleLink, kHtmlSearchDepth);
  item.pic_url = GetAttributeW(ByClass(titleLink, "itempic"), "src");
  item.price = GetInnerTextW(ByClass(row, "s-price"), kHtmlSearchDepth);
  item.quantity = GetAttributeW(Parse::FindTag(ByClass(row, "s-amount"), "input", kHtmlSearchDepth), "value");
  item.discount = GetInnerTextW(ByClass(row, "s-agio"), kHtmlSearchDepth);
  item.total = GetInnerTextW(ByClass(row, "s-total"), kHtmlSearchDepth);
  return item;
}

// One shop of the cart: its heading and its rows, the first row being the first element that
// carries a cart id and the others the rows that follow it. Rows without a cart id are left out.
tag_CartShop ReadCartShop(HtmlNode group, HtmlNode heading) {
  tag_CartShop shop;
  const HtmlNode shopLink = ShopLink(heading);
  shop.shop_url = GetAttributeW(shopLink, "href");
  shop.shop_name = GetAttributeW(shopLink, "title");
  const HtmlNode sellerLink = Parse::FindTag(ByClass(heading, "seller"), "a", kHtmlSearchDepth);
  shop.seller_url = GetAttributeW(sellerLink, "href");
  shop.seller_name = GetInnerTextW(sellerLink, kHtmlSearchDepth);
  for (HtmlNode row = Parse::FindTagWithAttr(group, "", "data-cartid", kHtmlSearchDepth); row;
       row = Parse::NextSiblingTag(row, "tr")) {
    tstring cartId = GetAttributeW(row, "data-cartid");
    if (!cartId.empty()) shop.items.push_back(ReadCartItem(row, std::move(cartId)));
  }
  return shop;
}

// The page gives fares in cents; the shops carry them as yuan with two decimals ("1000" becomes
// "10.00"). A fare of one digit is read as cents too ("5" becomes ".05"); an empty one stays empty.
tstring FareText(tstring cents) {
  if (cents.empty()) return cents;
  if (cents.size() < 2) cents.insert(0, 2 - cents.size(), u'0');
  cents.insert(cents.size() - 2, 1, u'.');
  return cents;
}

// The cart id of an order group: of the first element carrying "data-cartid", or when there is
// none, of the first carrying "cartid"; that element is handed back.
std::string OrderGroupCartId(HtmlNode group, HtmlNode& row) {
  row = Parse::FindTagWithAttr(group, "", "data-cartid", kHtmlSearchDepth);
  if (row) return GetAttribute(row, "data-cartid");
  row = Parse::FindTagWithAttr(group, "", "cartid", kHtmlSearchDepth);
  return GetAttribute(row, "cartid");
}

// The fares of the postage options "1", "2" and "7" offered in the row; other options are passed
// over.
void ReadFares(HtmlNode row, tag_CartShop& shop) {
  const HtmlNode freight = ByClass(row, "s-freight");
  for (HtmlNode option = Parse::FindTag(freight, "option", kHtmlSearchDepth); option;
       option = Parse::NextSiblingTag(option, "option")) {
    const std::string value = GetAttribute(option, "value");
    tstring* fare = value == "1" ? &shop.fare_1 : value == "2" ? &shop.fare_2 : value == "7" ? &shop.fare_7 : nullptr;
    if (fare) *fare = FareText(GetAttributeW(option, "data-fare"));
  }
}

}  // namespace

ResultCode CTaobaoHtmlParse::ParseCartIds(const std::string& page, std::list<tag_CartId>& ids) {
  const HtmlNode root = ParsePage(page);
  if (!root) return rc::kBadAnswer;
  HtmlNode enabled = nullptr;
  if (const ResultCode found = FindEnabledCart(root, enabled); found != rc::kOk) return found;
  std::vector<HtmlNode> rows;
  FindAllTags(enabled, "", "data-cartid", "", rows, kHtmlSearchDepth);
  for (const HtmlNode row : rows) {
    ids.push_back({GetAttributeW(row, "data-cartid"), GetAttributeW(row, "data-userid")});
  }
  return rc::kOk;
}

ResultCode CTaobaoHtmlParse::ParseCart(const std::string& page, std::list<tag_CartShop>& shops, tstring& grandTotal) {
  const HtmlNode root = ParsePage(page);
  if (!root) return rc::kBadAnswer;
  HtmlNode enabled = nullptr;
  if (const ResultCode found = FindEnabledCart(root, enabled); found != rc::kOk) return found;
  HtmlNode group = FindTag(enabled, "tbody", kHtmlSearchDepth);
  if (!group) return rc::kFail;
  // One "tbody" per shop; the first without a shop heading ends the shops.
  for (; group; group = NextSiblingTag(group, "tbody")) {
    const HtmlNode heading = ByClass(group, "shop");
    if (!heading) break;
    shops.push_back(ReadCartShop(group, heading));
  }
  grandTotal = GetInnerTextW(ById(FindTag(enabled, "tfoot", kHtmlSearchDepth), "J_Total"), kHtmlSearchDepth);
  return rc::kOk;
}

ResultCode CTaobaoHtmlParse::ParseConfirmOrder(const std::string& page, std::list<tag_CartShop>& shops,
                                               CParamMap& fields) {
  const HtmlNode root = ParsePage(page);
  if (!root) return rc::kBadAnswer;
  const HtmlNode form = ById(root, "J_Form");
  if (!form) return rc::kFail;
  CollectInputsW(form, fields);
  HtmlNode group = FindTag(form, "tbody", kHtmlSearchDepth);
  if (!group) return rc::kFail;
  // One "tbody" per shop, in the order of the cart; the first that names no shop of the cart ends
  // the reading.
  for (; group; group = NextSiblingTag(group, "tbody")) {
    const tstring name = GetAttributeW(ShopLink(ByClass(group, "shop")), "title");
    if (name.empty()) break;
    const auto shop = std::find_if(shops.begin(), shops.end(),
                                   [&](const tag_CartShop& candidate) { return candidate.shop_name == name; });
    if (shop == shops.end()) break;
    HtmlNode row = nullptr;
    if (OrderGroupCartId(group, row).empty()) continue;
    ReadFares(row, *shop);
  }
  return rc::kOk;
}

}  // namespace pelmora
