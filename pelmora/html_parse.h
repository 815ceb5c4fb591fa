#pragma once
// The reader of the marketplace's web pages. A page arrives as the byte text of an HTTP answer in
// the system code page; it is parsed as it is into htmlcxx's element tree, searched there, and what
// is taken out is converted to wide text only at the end. Attribute values and texts are used as
// the page has them: no entity decoding happens here.
//
// One parser object lives on the stack of one flow step and reads one page; the nodes it hands out
// belong to its tree and live as long as the object (or until it parses the next page).
#include <htmlcxx/html/ParserDom.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pelmora/cart_records.h"
#include "pelmora/param_map.h"
#include "shared/result_codes.h"
#include "shared/service_records.h"
#include "shared/tstring.h"

namespace pelmora {

// A node of the parsed page, or nullptr for "nothing". A node is a tag, a text or a comment; only
// a tag has children. Tag names are compared exactly, as the library gives them.
using HtmlNode = tree_node_<htmlcxx::HTML::Node>*;

// Form fields as the page holds them (system-code-page bytes), in byte order.
using HtmlByteFields = std::map<std::string, std::string>;

// How deep the page readers search below the page's root.
inline constexpr int kHtmlSearchDepth = 1024;

// ---- Attributes and siblings --------------------------------------------------------------------

// The attribute's byte text, parsing the tag's attributes on first use; empty when the node is not
// a tag or lacks the attribute.
std::string GetAttribute(HtmlNode node, const std::string& name);
// GetAttribute converted from the system code page.
tstring GetAttributeW(HtmlNode node, const std::string& name);
// The value from the attributes already parsed for the node (no parsing here), else empty.
std::string FindAttributeValue(HtmlNode node, const std::string& name);
// The first child that is a tag.
HtmlNode FirstChildTag(HtmlNode node);

// ---- Texts and fields in wide text --------------------------------------------------------------

// CTaobaoHtmlParse::GetInnerText converted from the system code page.
tstring GetInnerTextW(HtmlNode node, int depth);
// CTaobaoHtmlParse::CollectInputs into a fresh map, then every pair converted from the system
// code page and added to `fields`; a name already there keeps its value.
void CollectInputsW(HtmlNode start, CParamMap& fields);

// ---- The pay address ----------------------------------------------------------------------------

// Reads the trade ids and the payment account from the address the marketplace sends the buyer to
// after an order: "tradeList=" must come before "sign_account_no="; the ids between them (less the
// "&" before the second mark) are split at every "%3B" and appended to result.trade_ids, the text
// after "sign_account_no=" is the account. 0x80000000 (result unchanged) when the marks are
// missing or out of order.
ResultCode ParsePayUrl(tstring_view payUrl, TaobaoWebBuyResult& result);

class CTaobaoHtmlParse : public htmlcxx::HTML::ParserDom {
 public:
  CTaobaoHtmlParse() = default;
  virtual ~CTaobaoHtmlParse();
  CTaobaoHtmlParse(const CTaobaoHtmlParse&) = delete;
  CTaobaoHtmlParse& operator=(const CTaobaoHtmlParse&) = delete;

  // Parses the page into a fresh tree (the previous one is dropped) and gives its root, a tag
  // without a name above everything on the page; nullptr for an empty page.
  HtmlNode ParsePage(const std::string& page);

  // The text of the marketplace's error box ("page-error"), set by ParseOrderForm and
  // ParseOrderResult when their page lacks the order form or result and shows the box.
  const tstring& PageErrorText() const { return pageError_; }

  // ---- Tree searches ----
  // Each looks at the start node itself first and then, while `depth` allows, at its children in
  // order (depth - 1 for each level below). A node that is not a tag never matches and is never
  // descended into.

  // The first tag named `name`.
  static HtmlNode FindTag(HtmlNode start, const std::string& name, int depth);
  // With a non-empty attribute name: the first tag, whatever its name, whose attribute equals
  // `value` exactly. With an empty attribute name: FindTag.
  static HtmlNode FindTagByAttr(HtmlNode start, const std::string& name, const std::string& attribute,
                                const std::string& value, int depth);
  // With a non-empty attribute name: the first tag, whatever its name, that carries the attribute
  // with any value. With an empty attribute name: FindTag.
  static HtmlNode FindTagWithAttr(HtmlNode start, const std::string& name, const std::string& attribute, int depth);
  // Appends every match in document order, the children of a match searched as well. With a
  // non-empty attribute name a tag matches when it carries the attribute and `value` is empty or
  // equal to it; with an empty attribute name when its name is `name`.
  static void FindAllTags(HtmlNode start, const std::string& name, const std::string& attribute,
                          const std::string& value, std::vector<HtmlNode>& found, int depth);

  // Adds the name and value of every "input" below start (no depth limit), in document order, a
  // name already in the map keeping its value. Radio buttons are left out, and so are check boxes
  // whose value is other than "true"; an input needs both a "name" and a "value" attribute. The
  // children of an input are not visited.
  static void CollectInputs(HtmlNode start, HtmlByteFields& fields);

  // A tag's texts down to `depth` levels, joined, with every tab, line feed, vertical tab, carriage
  // return and blank removed (form feed stays); empty for depth 0. A text node gives its raw text
  // whatever the depth, a comment nothing. Depth 1 gives only a tag's direct texts.
  static std::string GetInnerText(HtmlNode node, int depth);

  // The next sibling that is a tag / a tag named `name`.
  static HtmlNode NextTag(HtmlNode node);
  static HtmlNode NextSiblingTag(HtmlNode node, const std::string& name);

  // ---- Page readers ----
  // Each parses the page into this object's tree and searches it from the root. An empty page
  // gives 0x81010101 (ParseCheckCodeImage: an empty text). Fields go into the caller's map with
  // CollectInputsW, so names already there keep their values.

  // Publish form page: the fields of the element with "id" "J_MainForm"; 0x80000000 without it.
  ResultCode ParseMainForm(const std::string& page, CParamMap& fields);
  // Publish category page: the fields of the element with "class" "category-filter"; 0x80000000
  // without it.
  ResultCode ParseCategoryFilter(const std::string& page, CParamMap& fields);

  // Buy-now order page: the "src" of the element with "id" "checkCodeImg", empty without it.
  tstring ParseCheckCodeImage(const std::string& page);

  // Search result page: the number at the start of the first "em" in the element with "class"
  // "result-count"; without it (or with an empty text) `total` is left as it is. Result 0.
  ResultCode ParseResultCount(const std::string& page, int32_t& total);
  // Search result page: the total as ParseResultCount, then the rows of the element with "id"
  // "list:content" as a new list (rows without a title are dropped). 0x89020201 and no list when
  // the page has no result list. `itemHost` ("host" or "host:port") names the item pages whose
  // links carry the item id.
  ResultCode ParseSearchResults(const std::string& page, tstring_view itemHost, int32_t& total,
                                std::unique_ptr<std::list<CTaobaoItemOfLimitPromotion>>& items);

  // Item page: the fields of the element with "name" "bidForm", and the SKU flag (1 when the page
  // offers sale-property choices, an element with "class" "prop clearfix"). 0x89020201 without
  // the form, the flag then unchanged.
  ResultCode ParseBidForm(const std::string& page, CParamMap& fields, int32_t& skuFlag);

  // Cart page: one entry per element of the enabled part of the cart that carries "data-cartid".
  // 0x89020201 not a cart page; 0x89020202 neither a cart nor the empty-cart notice; 0x89020203
  // the cart is empty.
  ResultCode ParseCartIds(const std::string& page, std::list<tag_CartId>& ids);
  // Cart page: the shops with their items appended to `shops`, and the grand total. The codes of
  // ParseCartIds, and 0x80000000 when the enabled part of the cart has no "tbody".
  ResultCode ParseCart(const std::string& page, std::list<tag_CartShop>& shops, tstring& grandTotal);

  // Buy-now order page: the fields of the element with "id" "J_OrderForm". 0x80000000 without it,
  // the page's error box then read into PageErrorText().
  ResultCode ParseOrderForm(const std::string& page, CParamMap& fields);
  // Cart order page: the fields of the element with "id" "J_Form", and the fares of the postage
  // options "1", "2" and "7" for each shop of `shops` that the page names. 0x80000000 without the
  // form or without a "tbody" in it.
  ResultCode ParseConfirmOrder(const std::string& page, std::list<tag_CartShop>& shops, CParamMap& fields);
  // Page after placing an order: 0 when the element with "id" "Content" says the order is being
  // processed; the pay address, when its script names one, into `payUrl` (left as it is
  // otherwise). 0x80000000 otherwise; without "Content" the page's error box is read into
  // PageErrorText().
  ResultCode ParseOrderResult(const std::string& page, tstring& payUrl);

 private:
  // The root of the parsed page; nullptr before the first page.
  HtmlNode Root() const;
  // Reads the error box of a page that lacks what the reader looked for.
  void TakePageError(HtmlNode root);
  // Moves every node of the tree up to the level below the root. The library frees a tree level by
  // level with recursion, so a page of many unclosed tags (which nest) would exhaust the stack when
  // the tree is dropped; a flat tree is freed at a depth of two.
  void FlattenTree();

  tstring pageError_;
};

}  // namespace pelmora
