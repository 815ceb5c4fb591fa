// The buyer's read-only pages: the search restricted to items on a time-limited promotion, the
// promotion text of one item, the item page with its buy form, and the log-in indicator that
// tells whether the web session may buy.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "pelmora/html_parse.h"
#include "pelmora/text_util.h"
#include "pelmora/top_host.h"
#include "pelmora/web_service.h"

// Ids and values that the caller or a page gives are percent-encoded wherever they go into an
// address: an ordinary id of digits and letters goes as it is, while anything that could end the
// value or add a field of its own is encoded.

namespace {

constexpr char16_t kSearchFixedTail[] = u"&limitPromotion=true&style=list&tab=all";
constexpr int32_t kDefaultPageSize = 40;

// The text between "='" and the "';" after it, the answer's blanks removed first; empty when
// either mark is missing.
std::string QuotedAssignment(std::string answer) {
  pelmora::RemoveBlanks(answer);
  const size_t open = answer.find("='");
  if (open == std::string::npos) return {};
  const size_t start = open + 2;
  const size_t close = answer.find("';", start);
  if (close == std::string::npos) return {};
  return answer.substr(start, close - start);
}

}  // namespace

namespace pelmora {

tstring BuildSearchQuery(tag_WebSearchQuery& query) {
  CParamMap fields;
  fields.Set(u"q", query.q, true);
  fields.Set(u"ex_q", query.ex_q, true);
  fields.Set(u"sort", query.sort, true);
  fields.Set(u"loc", query.loc, true);
  fields.Set(u"cat", query.cat, true);
  if (query.page >= 1) {
    fields.SetInt(u"jumpto", query.page, true);
    if (query.page_size == 0) query.page_size = kDefaultPageSize;
  }
  if (query.page_size > 0) {
    if (query.page < 1) query.page = 1;
    // The offset of the page's first row; a page too far out for 32 bits stops at the limit.
    const long long start = static_cast<long long>(query.page_size) * (query.page - 1);
    fields.Set(u"s", DecimalText(std::min<long long>(start, INT32_MAX)), true);
    fields.SetInt(u"n", query.page_size, true);
  }
  if (query.uniq == 1) fields.Set(u"uniq", u"true", true);
  return fields.BuildQuery() + kSearchFixedTail;
}

}  // namespace pelmora

ResultCode CTaobaoWebService::WebSearch(
    int32_t& total, std::unique_ptr<std::list<CTaobaoItemOfLimitPromotion>>& items,
    tag_WebSearchQuery& query, AbortHandle abort) {
  items.reset();
  const tstring path = u"/search?" + pelmora::BuildSearchQuery(query);
  std::string page;
  const ResultCode sent = WebGet(Settings().search, path.c_str(), page, abort);
  if (sent != rc::kOk) return sent;
  pelmora::CTaobaoHtmlParse parser;
  if (query.page_size < 0) return parser.ParseResultCount(page, total);
  return parser.ParseSearchResults(page, pelmora::ParseHostSetting(Settings().item).host, total,
                                   items);
}

ResultCode CTaobaoWebService::QueryLimitPromotion(tstring& text, AbortHandle abort,
                                                  tstring_view auctionId, tstring_view userId) {
  const tstring path = u"/limit_promotion_item.htm?auctionId=" + pelmora::UrlEncodeAnsi(auctionId) +
                       u"&userId=" + pelmora::UrlEncodeAnsi(userId);
  std::string answer;
  const ResultCode sent = WebGet(Settings().promotion, path.c_str(), answer, abort);
  if (sent != rc::kOk) return sent;
  text = pelmora::AnsiToWString(QuotedAssignment(std::move(answer)));
  return rc::kOk;
}

ResultCode CTaobaoWebService::GetItemPage(pelmora::CParamMap& form, int32_t& skuFlag,
                                          tstring_view itemId, tstring_view itemNumId,
                                          AbortHandle abort) {
  tstring path = u"/auction/item_detail.htm?";
  if (!itemId.empty()) {
    path += u"item_id=" + pelmora::UrlEncodeAnsi(itemId);
  } else if (!itemNumId.empty()) {
    path += u"item_num_id=" + pelmora::UrlEncodeAnsi(itemNumId);
  }
  std::string page;
  const ResultCode sent = WebGet(Settings().item, path.c_str(), page, abort);
  if (sent != rc::kOk) return sent;
  pelmora::CTaobaoHtmlParse parser;
  return parser.ParseBidForm(page, form, skuFlag);
}

ResultCode CTaobaoWebService::CheckLoginIndicator(AbortHandle abort, tstring_view itemId,
                                                  tstring_view itemNumId) {
  pelmora::CParamMap form;
  int32_t skuFlag = 0;
  const ResultCode itemPage = GetItemPage(form, skuFlag, itemId, itemNumId, abort);
  if (itemPage != rc::kOk) return itemPage;

  const tstring path = u"/auction/buy.htm?from=itemDetail&x_id=" +
                       pelmora::UrlEncodeAnsi(form.Get(u"x_id")) + u"&item_id=" +
                       pelmora::UrlEncodeAnsi(form.Get(u"item_id")) + u"&var=login_indicator";
  std::string answer;
  const ResultCode sent = WebGet(Settings().buy, path.c_str(), answer, abort);
  if (sent != rc::kOk) return sent;
  pelmora::RemoveBlanks(answer);
  if (answer.find("login_indicator={") == std::string::npos) return rc::kPageNotRecognised;
  ResultCode result = rc::kOk;
  if (answer.find("hasLoggedIn:false") != std::string::npos) result |= 1;
  if (answer.find("success:false") != std::string::npos) result |= 2;
  return result;
}
