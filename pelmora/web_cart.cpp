// The cart: its rows, deleting them, and adding an item. Ids and values that go into an address
// or a body are percent-encoded; ordinary ids of digits and letters go as they are.
#include <string_view>

#include "pelmora/html_parse.h"
#include "pelmora/last_error.h"
#include "pelmora/text_util.h"
#include "pelmora/web_service.h"
#include "shared/http/http_session.h"

namespace {

constexpr char16_t kCartPath[] = u"/auction/cart/my_cart.htm";
constexpr char16_t kDeletePath[] =
    u"/auction/cart/batch_del_cart_items.htm?_input_charset=utf-8&t=";
constexpr char16_t kDeleteHeaders[] =
    u"Accept: */*\r\nAccept-Language: zh-cn\r\nx-requested-with: XMLHttpRequest\r\n"
    u"Content-Type: application/x-www-form-urlencoded; charset=UTF-8";
constexpr char16_t kAddHeaders[] = u"Accept: */*\r\nAccept-Language: zh-CN";

}  // namespace

ResultCode CTaobaoWebService::GetCartPage(std::string& page, AbortHandle abort,
                                          std::vector<tstring>* redirects) {
  return WebRequest(Settings().buy, u"GET", kCartPath, CHttpSession::kGetHeaders, nullptr, {},
                    false, page, abort, kCartPath, redirects);
}

ResultCode CTaobaoWebService::GetCartIds(std::list<pelmora::tag_CartId>& ids, AbortHandle abort,
                                         std::vector<tstring>* redirects) {
  std::string page;
  const ResultCode sent = GetCartPage(page, abort, redirects);
  if (sent != rc::kOk) return sent;
  pelmora::CTaobaoHtmlParse parser;
  return parser.ParseCartIds(page, ids);
}

ResultCode CTaobaoWebService::ClearCartItems(AbortHandle abort) {
  std::list<pelmora::tag_CartId> ids;
  // The cart page may send the browser on (to the log-in page, when the web session is gone);
  // where it went stays the session's last redirect address for the caller to look at.
  std::vector<tstring> redirects;
  const ResultCode read = GetCartIds(ids, abort, &redirects);
  if (read == rc::kCartEmpty) return rc::kOk;
  if (read != rc::kOk) return read;
  if (ids.empty()) return rc::kOk;
  return DeleteCartItems(ids, abort);
}

ResultCode CTaobaoWebService::DeleteCartItems(const std::list<pelmora::tag_CartId>& ids,
                                              AbortHandle abort) {
  tstring body;
  for (const pelmora::tag_CartId& id : ids) {
    if (!body.empty()) body += u'&';
    body += u"cart_ids=" + pelmora::UrlEncodeAnsi(id.cart_id);
  }
  const tstring path = kDeletePath + pelmora::MakeTimeStamp();
  std::string answer;
  const ResultCode sent = WebRequest(Settings().buy, u"POST", path.c_str(), kDeleteHeaders, nullptr,
                                     pelmora::WideToCodePage(body, platform::kSystemCodePage),
                                     false, answer, abort, kCartPath);
  if (sent != rc::kOk) return sent;
  return answer.starts_with("ok") ? rc::kOk : rc::kCartRefused;
}

ResultCode CTaobaoWebService::AddCartItem(tstring_view itemId, tstring_view itemNumId,
                                          tstring_view skuId, int32_t quantity, AbortHandle abort) {
  const tstring amount = pelmora::DecimalText(quantity);
  pelmora::CParamMap form;
  int32_t skuFlag = 0;
  const ResultCode itemPage = GetItemPage(form, skuFlag, itemId, itemNumId, abort);
  if (itemPage != rc::kOk) return itemPage;
  const bool soldBySku = skuFlag == 1;
  if (soldBySku && skuId.empty()) return rc::kCartRefused;

  // The cookie "t" of the marketplace's home page vouches that the request comes from its pages.
  CHttpSession* session = webSession();
  const tstring cookieT = session != nullptr ? session->GetStoredCookieT() : tstring();
  const tstring numId = pelmora::UrlEncodeAnsi(form.Get(u"item_id_num"));
  const tstring outer =
      soldBySku ? pelmora::UrlEncodeAnsi(skuId) + u"&outer_id_type=2" : numId + u"&outer_id_type=1";
  const tstring path = u"/auction/cart/add_cart_item.htm?item_id=" + numId +
                       u"&bankfrom=&outer_id=" + outer + u"&quantity=" + amount + u"&x_id=" +
                       pelmora::UrlEncodeAnsi(form.Get(u"x_id")) + u"&nekot=" +
                       pelmora::MakeTimeStamp() + u"&ct=" + pelmora::UrlEncodeAnsi(cookieT);
  std::string answer;
  const ResultCode sent = WebRequest(Settings().buy, u"GET", path.c_str(), kAddHeaders, nullptr, {},
                                     false, answer, abort);
  if (sent != rc::kOk) return sent;
  pelmora::RemoveBlanks(answer);
  if (answer.find("TB.Detail.CartResult={") == std::string::npos) return rc::kCartAddNoResult;
  if (answer.find("error") != std::string::npos) {
    SetThreadLastErrorText(pelmora::AnsiToWString(answer));
    return rc::kCartAddError;
  }
  return rc::kOk;
}
