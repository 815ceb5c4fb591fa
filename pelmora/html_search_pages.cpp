// The search result page (total and result rows) and the item page (its buy form).
#include <climits>

#include "pelmora/html_parse.h"
#include "pelmora/text_util.h"

namespace pelmora {
namespace {

// The rows sit close below the result list.
constexpr int kRowSearchDepth = 15;

using Parse = CTaobaoHtmlParse;

// The number formed by the text's leading decimal digits after an optional sign; 0 when it
// starts with no digit. A number too large for 32 bits stops at the limit.
int32_t LeadingNumber(const std::string& text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  long long value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    if (value <= INT_MAX) value = value * 10 + (text[pos] - '0');
  }
  if (negative) return value > INT_MAX ? INT_MIN : static_cast<int32_t>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int32_t>(value);
}

void ReadResultCount(HtmlNode root, int32_t& total) {
  const HtmlNode count = Parse::FindTagByAttr(root, "", "class", "result-count", kHtmlSearchDepth);
  const HtmlNode number = Parse::FindTag(count, "em", kHtmlSearchDepth);
  if (!number) return;
  const std::string text = Parse::GetInnerText(number, kHtmlSearchDepth);
  if (!text.empty()) total = LeadingNumber(text);
}

// The heading's link: the item id when it points at an item page, and the title.
void ReadHeading(HtmlNode heading, const std::string& itemPrefix, CTaobaoItemOfLimitPromotion& row) {
  const HtmlNode link = Parse::FindTag(heading, "a", kHtmlSearchDepth);
  if (!link) return;
  const std::string href = GetAttribute(link, "href");
  if (href.size() > itemPrefix.size() && href.starts_with(itemPrefix)) {
    row.item_id = AnsiToWString(std::string_view(href).substr(itemPrefix.size()));
  }
  tstring title = GetAttributeW(link, "title");
  if (!title.empty()) row.title = std::move(title);
}

void ReadPicture(HtmlNode box, CTaobaoItemOfLimitPromotion& row) {
  const HtmlNode picture = Parse::FindTag(box, "img", kHtmlSearchDepth);
  if (!picture) return;
  // Pictures below the fold carry their address in the lazy-loading attribute only.
  std::string address = GetAttribute(picture, "src");
  if (address.empty()) address = GetAttribute(picture, "data-lazyload-src");
  row.pic_url = AnsiToWString(address);
}

// The first N child tags of the node; nullptr for those it does not have.
template <size_t N>
void ChildTags(HtmlNode node, HtmlNode (&children)[N]) {
  HtmlNode child = FirstChildTag(node);
  for (HtmlNode& slot : children) {
    slot = child;
    child = Parse::NextTag(child);
  }
}

// The attribute list: the second and third entries are the attribute texts, the fourth holds the
// info texts and the ids of the auction and the seller. The first is not read.
void ReadAttributes(HtmlNode list, CTaobaoItemOfLimitPromotion& row) {
  HtmlNode entries[4];
  ChildTags(list, entries);
  if (entries[1]) row.attr_text = GetInnerTextW(entries[1], kHtmlSearchDepth);
  if (entries[2]) row.attr_direct_text = GetInnerTextW(entries[2], 1);
  if (!entries[3]) return;
  HtmlNode info[4];
  ChildTags(entries[3], info);
  if (info[0]) row.info_text = GetInnerTextW(info[0], kHtmlSearchDepth);
  if (info[1]) {
    // The detail follows a three-character label.
    const tstring detail = GetInnerTextW(info[1], kHtmlSearchDepth);
    if (detail.size() > 6) row.info_detail = detail.substr(3);
  }
  if (info[3]) {
    row.auction_id = GetAttributeW(info[3], "data-auctionid");
    row.user_id = GetAttributeW(info[3], "data-userid");
  }
}

void ReadLink(HtmlNode paragraph, CTaobaoItemOfLimitPromotion& row) {
  const HtmlNode link = Parse::FindTag(paragraph, "a", kHtmlSearchDepth);
  if (!link) return;
  row.link_url = GetAttributeW(link, "href");
  row.link_text = GetInnerTextW(link, kHtmlSearchDepth);
}

CTaobaoItemOfLimitPromotion ReadRow(HtmlNode rowNode, const std::string& itemPrefix) {
  CTaobaoItemOfLimitPromotion row;
  for (HtmlNode part = FirstChildTag(rowNode); part; part = Parse::NextTag(part)) {
    const std::string& name = part->data.tagName();
    if (name == "h3") {
      ReadHeading(part, itemPrefix, row);
    } else if (name == "div") {
      ReadPicture(part, row);
    } else if (name == "ul") {
      ReadAttributes(part, row);
    } else if (name == "p") {
      ReadLink(part, row);
    }
  }
  return row;
}

}  // namespace

ResultCode CTaobaoHtmlParse::ParseResultCount(const std::string& page, int32_t& total) {
  const HtmlNode root = ParsePage(page);
  if (!root) return rc::kBadAnswer;
  ReadResultCount(root, total);
  return rc::kOk;
}

ResultCode CTaobaoHtmlParse::ParseSearchResults(const std::string& page, tstring_view itemHost, int32_t& total,
                                                std::unique_ptr<std::list<CTaobaoItemOfLimitPromotion>>& items) {
  items.reset();
  const HtmlNode root = ParsePage(page);
  if (!root) return rc::kBadAnswer;
  ReadResultCount(root, total);

  const HtmlNode content = FindTagByAttr(root, "", "id", "list:content", kHtmlSearchDepth);
  if (!content) return rc::kPageNotExpected;
  auto list = std::make_unique<std::list<CTaobaoItemOfLimitPromotion>>();
  const std::string itemPrefix = "http://" + WideToCodePage(itemHost, platform::kSystemCodePage) + "/item.htm?id=";
  // Every tag after the first row is a row as well, whatever its class.
  for (HtmlNode rowNode = FindTagByAttr(content, "", "class", "list-item", kRowSearchDepth); rowNode;
       rowNode = NextTag(rowNode)) {
    CTaobaoItemOfLimitPromotion row = ReadRow(rowNode, itemPrefix);
    if (!row.title.empty()) list->push_back(std::move(row));
  }
  items = std::move(list);
  return rc::kOk;
}

ResultCode CTaobaoHtmlParse::ParseBidForm(const std::string& page, CParamMap& fields, int32_t& skuFlag) {
  const HtmlNode root = ParsePage(page);
  if (!root) return rc::kBadAnswer;
  const HtmlNode form = FindTagByAttr(root, "", "name", "bidForm", kHtmlSearchDepth);
  if (!form) return rc::kPageNotExpected;
  CollectInputsW(form, fields);
  skuFlag = FindTagByAttr(root, "", "class", "prop clearfix", kHtmlSearchDepth) ? 1 : 0;
  return rc::kOk;
}

}  // namespace pelmora
