/*
 * Opens a buy-now order and then places it. OpenOrder must run first: it reads the item page's buy
 * form, posts it to the buy host and keeps the order form that comes back in fields_, filled with
 * the caller's delivery and postage choices. When that page asks for a check code, it also sets
 * the picture address. SubmitOrder then adds the typed code and posts the same fields through the
 * shared PlaceOrder.
 */
#include "pelmora/buy_now_form.h"

#include "pelmora/html_parse.h"
#include "pelmora/text_util.h"
#include "pelmora/web_service.h"
#include "shared/http/http_session.h"

namespace {

constexpr char16_t kOpenOrderPath[] = u"/auction/buy_now.jhtml";
constexpr char16_t kPlaceOrderPath[] = u"/auction/buy_now.htm";

}  // namespace

ResultCode CBuyNowForm::OpenOrder(const tag_BuyNowRequest& request, AbortHandle abort) {
  pelmora::CParamMap bid;
  int32_t soldBySku = 0;
  const ResultCode itemPage = client().GetItemPage(bid, soldBySku, {}, request.item_num_id, abort);
  if (itemPage != rc::kOk) return itemPage;
  // The quantity is set only above 1; for 1 or less, the buy form keeps the value the item page
  // gave.
  if (request.quantity > 1) bid.SetInt(u"quantity", request.quantity, true);
  // An item that must be bought by SKU but has no SKU id is refused here, before anything is
  // posted.
  if (soldBySku == 1 && request.sku_id.empty()) return rc::kCartRefused;
  if (!request.sku_id.empty()) bid.Set(u"skuId", request.sku_id, true);

  std::string page;
  const ResultCode sent = BuyHostRequest(u"POST", kOpenOrderPath, CHttpSession::kFormHeaders,
                                         bid.BuildQuery(), page, abort);
  if (sent != rc::kOk) return sent;
  pelmora::CTaobaoHtmlParse parser;
  const ResultCode read = parser.ParseOrderForm(page, fields_);
  if (read != rc::kOk) return read;

  // Neither an anonymous purchase nor one paid by somebody else.
  fields_.Erase(u"anony");
  fields_.Erase(u"pay_for_another");
  // The postage field "0" means the seller pays, so nothing is chosen. Any other value is replaced
  // by the caller's option, or by "2" (express) when the caller names none.
  if (fields_.Get(u"_fma.b._0.sh") != pelmora::kPostageNone) {
    const tstring_view shipping = request.shipping_option.empty()
                                      ? tstring_view(pelmora::kPostageExpress)
                                      : tstring_view(request.shipping_option);
    fields_.Set(u"_fma.b._0.sh", shipping, true);
    fields_.Set(u"_shipping_option", shipping, true);
  }
  // An empty or "0" address id sends "-1", which asks for a new delivery address.
  fields_.Set(u"address",
              pelmora::IsNewAddress(request.address_id) ? tstring_view(u"-1")
                                                        : tstring_view(request.address_id),
              true);
  fields_.Set(u"_fma.b._0.po", request.post_code, true);
  fields_.Set(u"_fma.b._0.d", request.form_d, true);
  fields_.Set(u"_fma.b._0.de", request.form_de, true);
  fields_.Set(u"_fma.b._0.deli", request.form_deli, true);
  fields_.Set(u"n_prov", request.n_prov, true);
  fields_.Set(u"n_city", request.n_city, true);
  fields_.Set(u"n_area", request.n_area, true);
  fields_.Set(u"_fma.b._0.di", request.n_area, true);

  // Any value but "true" means no check code is needed, and the order can be placed at once.
  if (fields_.Get(u"isCheckCode") != u"true") return rc::kOk;
  SetCheckCodePictureUrl(
      pelmora::ResolveCheckCodeAddress(parser.ParseCheckCodeImage(page), client().Settings().buy));
  // An empty address means the page named no picture, or named one with a scheme that is refused.
  return CheckCodePictureUrl().empty() ? rc::kCheckCodeNoPicture : rc::kCheckCodeRequired;
}

ResultCode CBuyNowForm::SubmitOrder(std::unique_ptr<TaobaoWebBuyResult>& result, AbortHandle abort,
                                    tstring_view checkCode) {
  // The code is set only while the form may still be posted. After a placed or unknown post,
  // PlaceOrder answers without posting.
  if (!checkCode.empty() && MayPostOrder()) fields_.Set(u"_fma.b._0.c", checkCode, true);
  return PlaceOrder(kPlaceOrderPath, fields_, result, abort);
}
