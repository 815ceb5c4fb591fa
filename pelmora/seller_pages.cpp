// The shop-window posts and the logistics trace query.
#include "pelmora/seller_pages.h"

#include <string>

#include "pelmora/text_util.h"
#include "pelmora/web_service.h"

namespace {

constexpr char16_t kRecommendPath[] = u"/auction/goods/goods_excellent_item.jhtml";
constexpr char16_t kRecommendReferer[] = u"/auction/goods/goods_excellent_item.jhtml?tab=3";
constexpr char16_t kUnrecommendPath[] = u"/auction/goods/goods_recommend_item.jhtml";
constexpr char16_t kUnrecommendReferer[] = u"/auction/goods/goods_recommend_item.htm";
constexpr char16_t kShopWindowHeaders[] =
    u"Accept: */*\r\nCache-Control: no-cache\r\nAccept-Language: zh-cn\r\n"
    u"Content-Type: application/x-www-form-urlencoded";
constexpr char16_t kTraceHeaders[] =
    u"Accept: */*\r\nCache-Control: no-cache\r\nAccept-Language: zh-cn\r\n"
    u"Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
    u"x-requested-with: XMLHttpRequest";

tstring WithIds(tstring body, const std::list<tstring>& ids) {
  // An id is a number and stays as it is; anything else in one is encoded, so that it cannot
  // add fields of its own to the form.
  for (const tstring& id : ids) body += u"&productID=" + pelmora::UrlEncodeAnsi(id);
  return body;
}

// The seller's pages take their forms in the system code page. Their posts carry no cookie line
// of their own (the session's store carries the web session) and capture neither cookies nor
// redirects.
std::string SellerPageBody(tstring_view body) {
  return pelmora::WideToCodePage(body, platform::kSystemCodePage);
}

}  // namespace

namespace pelmora {

tstring BuildRecommendBody(const std::list<tstring>& ids) {
  return WithIds(u"tab=3&action=goods%2Fgoods_item_action&event_submit_do_recommend=anything"
                 u"&event_submit_do_unrecommend=",
                 ids);
}

tstring BuildUnrecommendBody(const std::list<tstring>& ids) {
  return WithIds(u"productTitle=&action=goods%2Fgoods_item_action&event_submit_do_recommend="
                 u"&event_submit_do_unrecommend=anything",
                 ids);
}

tstring LogisticsTracePath(tstring_view tradeId) {
  return u"/user/json_trace_query.do?source=queryTrailInfo&taobaoTradeId=" +
         UrlEncodeAnsi(tradeId);
}

}  // namespace pelmora

ResultCode CTaobaoWebService::PostRecommendItems(AbortHandle abort,
                                                 const std::list<tstring>& ids) {
  std::string answer;  // not read: a refusal shows only on the page
  return WebRequest(Settings().seller, u"POST", kRecommendPath, kShopWindowHeaders, nullptr,
                    SellerPageBody(pelmora::BuildRecommendBody(ids)), false, answer, abort,
                    kRecommendReferer);
}

ResultCode CTaobaoWebService::PostUnrecommendItems(AbortHandle abort,
                                                   const std::list<tstring>& ids) {
  std::string answer;  // not read: a refusal shows only on the page
  return WebRequest(Settings().seller, u"POST", kUnrecommendPath, kShopWindowHeaders, nullptr,
                    SellerPageBody(pelmora::BuildUnrecommendBody(ids)), false, answer, abort,
                    kUnrecommendReferer);
}

ResultCode CTaobaoWebService::QueryLogisticsTrace(AbortHandle abort, tstring_view tradeId,
                                                  tstring& text) {
  std::string answer;
  const ResultCode result =
      WebRequest(Settings().logistics, u"POST", pelmora::LogisticsTracePath(tradeId).c_str(),
                 kTraceHeaders, nullptr, {}, false, answer, abort);
  if (result != rc::kOk) return result;
  text = pelmora::AnsiToWString(answer);
  return rc::kOk;
}
