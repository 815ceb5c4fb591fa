// The shop-window posts and the logistics trace query.
#include "pelmora/seller_pages.h"

#include <string>

#include "pelmora/text_util.h"
#include "pelmora/top_host.h"
#include "pelmora/web_service.h"
#include "shared/http/http_session.h"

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

namespace {

// One post of the seller's pages: no cookie line of its own (the session's store carries the
// web session), no Set-Cookie capture, no redirect capture. An empty referrer path sends none.
ResultCode PostSellerPage(CHttpSession* session, tstring_view hostSetting, tstring_view path,
                          const char16_t* headers, tstring_view refererPath, tstring_view body,
                          std::string& answer, AbortHandle abort) {
  if (session == nullptr) return rc::kConnectFailed;
  const pelmora::HostSetting host = pelmora::ParseHostSetting(hostSetting);
  const tstring referer = refererPath.empty() ? tstring()
                                              : (host.secure ? u"https://" : u"http://") +
                                                    host.host + tstring(refererPath);
  const std::string bytes = pelmora::WideToCodePage(body, platform::kSystemCodePage);
  const tstring pathText(path);
  return session->Request(nullptr, headers, host.host.c_str(), u"POST", pathText.c_str(),
                          referer.empty() ? nullptr : referer.c_str(), bytes.data(),
                          static_cast<uint32_t>(bytes.size()), answer, abort, host.secure, false,
                          false);
}

}  // namespace

ResultCode CTaobaoWebService::PostRecommendItems(AbortHandle abort,
                                                 const std::list<tstring>& ids) {
  std::string answer;  // not read: a refusal shows only on the page
  return PostSellerPage(webSession(), Settings().seller, kRecommendPath, kShopWindowHeaders,
                        kRecommendReferer, pelmora::BuildRecommendBody(ids), answer, abort);
}

ResultCode CTaobaoWebService::PostUnrecommendItems(AbortHandle abort,
                                                   const std::list<tstring>& ids) {
  std::string answer;  // not read: a refusal shows only on the page
  return PostSellerPage(webSession(), Settings().seller, kUnrecommendPath, kShopWindowHeaders,
                        kUnrecommendReferer, pelmora::BuildUnrecommendBody(ids), answer, abort);
}

ResultCode CTaobaoWebService::QueryLogisticsTrace(AbortHandle abort, tstring_view tradeId,
                                                  tstring& text) {
  std::string answer;
  const ResultCode result =
      PostSellerPage(webSession(), Settings().logistics, pelmora::LogisticsTracePath(tradeId),
                     kTraceHeaders, u"", u"", answer, abort);
  if (result != rc::kOk) return result;
  text = pelmora::AnsiToWString(answer);
  return rc::kOk;
}
