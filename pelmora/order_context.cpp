/*
 * Checks out a cart through the marketplace's web pages. ReadCart parses the cart page into shops
 * and a grand total. PrepareOrder joins the cart ids to fetch the order confirmation page, parses
 * its form into fields_, overwrites the delivery fields and gives each shop its order key.
 * SubmitOrder writes the check code and each shop's postage choice into that same form and posts
 * it. fields_ and shops are the state shared between these calls, so SubmitOrder posts whatever
 * PrepareOrder last left in fields_.
 */
#include "pelmora/order_context.h"

#include <algorithm>

#include "pelmora/html_parse.h"
#include "pelmora/text_util.h"
#include "pelmora/top_host.h"
#include "pelmora/web_service.h"
#include "shared/http/http_session.h"

namespace {

constexpr char16_t kConfirmPath[] = u"/auction/order/confirm_order.htm";
constexpr char16_t kConfirmInfoPath[] =
    u"/auction/order/confirm_order_info.htm?use_cod=false&divisionCode=";
constexpr char16_t kCheckCodeTestPath[] =
    u"/auction/order/check_code.htm?isCheckCode=true&encrypterString=";
constexpr char16_t kConfirmHeaders[] = u"Accept: */*\r\nAccept-Language: zh-CN";
constexpr char16_t kCheckCodeTestHeaders[] =
    u"Accept: */*\r\nAccept-Language: zh-cn\r\nx-requested-with: XMLHttpRequest";

tstring Encoded(tstring_view value) { return pelmora::UrlEncodeAnsi(value); }

// The "rnd" of the check-code test: the creation time with its last three digits made 999.
tstring CheckCodeRound(tstring_view gmtCreate) {
  // Example: "1300000000123" becomes "1300000000999"; a text shorter than three characters gives
  // just "999".
  constexpr size_t kReplaced = 3;
  const tstring_view kept = gmtCreate.size() >= kReplaced
                                ? gmtCreate.substr(0, gmtCreate.size() - kReplaced)
                                : tstring_view();
  return tstring(kept) + u"999";
}

}  // namespace

namespace pelmora {

void SplitOrderInfo(tstring_view text, std::list<tstring>& keys) {
  constexpr tstring_view kMark = u":2:";
  // Example: in "k1:2:xx:k2:2:yy" the marks are at 2 and 10, giving "k1" from the start and then
  // "k2" from the colon at 7. Each search resumes four characters after the previous mark.
  for (size_t at = text.find(kMark); at != tstring_view::npos; at = text.find(kMark, at + 4)) {
    // The at == 0 test keeps at - 1 from wrapping round.
    const size_t colon = at == 0 ? tstring_view::npos : text.rfind(u':', at - 1);
    const size_t start = colon == tstring_view::npos ? 0 : colon + 1;
    keys.emplace_back(text.substr(start, at - start));
  }
}

}  // namespace pelmora

void COrderContext::ShowCheckCodePicture(const std::string* bytes) {
  // The view points into the caller's string without copying, so the string must stay alive and
  // unchanged while the picture is shown.
  check_code_picture = bytes != nullptr ? bytes->data() : nullptr;
  check_code_picture_size = bytes != nullptr ? static_cast<int32_t>(bytes->size()) : 0;
}

ResultCode COrderContext::ReadCart(AbortHandle abort) {
  std::string page;
  const ResultCode sent = client().GetCartPage(page, abort);
  if (sent != rc::kOk) return sent;
  pelmora::CTaobaoHtmlParse parser;
  const ResultCode read = parser.ParseCart(page, shops, grand_total);
  // An empty cart becomes success with no shops; PrepareOrder turns that back into kCartEmpty
  // itself.
  return read == rc::kCartEmpty ? rc::kOk : read;
}

ResultCode COrderContext::PrepareOrder(const tag_CartOrderRequest& request, AbortHandle abort) {
  const ResultCode cart = ReadCart(abort);
  if (cart != rc::kOk) return cart;

  tstring cartIds;
  // Every item's cart id is URL-encoded and comma-joined into one list, which is used in both the
  // path and the referer.
  for (const tag_CartShop& shop : shops) {
    for (const tag_CartItem& item : shop.items) {
      if (!cartIds.empty()) cartIds += u',';
      cartIds += Encoded(item.cart_id);
    }
  }
  // Nothing to order: the marketplace would only answer with an error page.
  if (cartIds.empty()) return rc::kCartEmpty;

  const tstring path = kConfirmInfoPath + Encoded(request.n_prov) + u"&cartId=" + cartIds + u"&t=" +
                       pelmora::MakeTimeStamp();
  const tstring referer = tstring(kConfirmPath) + u"?cart_id=" + cartIds;
  std::string page;
  const ResultCode sent = BuyHostRequest(u"GET", path, kConfirmHeaders, {}, page, abort, referer);
  if (sent != rc::kOk) return sent;
  pelmora::CTaobaoHtmlParse parser;
  const ResultCode read = parser.ParseConfirmOrder(page, shops, fields_);
  if (read != rc::kOk) return read;

  fields_.Erase(u"pay_for_another");
  // divisionCode takes the area here, while the confirm-info path's divisionCode carried the
  // province.
  fields_.Set(u"addressId",
              pelmora::IsNewAddress(request.address_id) ? tstring_view(u"0")
                                                        : tstring_view(request.address_id),
              true);
  fields_.Set(u"n_prov", request.n_prov, true);
  fields_.Set(u"n_city", request.n_city, true);
  fields_.Set(u"n_area", request.n_area, true);
  fields_.Set(u"deliverAddr", request.street_address, true);
  fields_.Set(u"deliverName", request.receiver_name, true);
  fields_.Set(u"postCode", request.post_code, true);
  fields_.Set(u"deliverMobile", request.receiver_mobile, true);
  fields_.Set(u"divisionCode", request.n_area, true);

  std::list<tstring> keys;
  pelmora::SplitOrderInfo(fields_.Get(u"orderInfoString"), keys);
  // Keys pair with shops by position; surplus keys are dropped, and surplus shops keep whatever
  // order_key they had.
  auto key = keys.begin();
  for (auto shop = shops.begin(); shop != shops.end() && key != keys.end(); ++shop, ++key) {
    shop->order_key = *key;
  }

  // Only the exact text "true" asks for a code; the picture address is the configured checkout
  // host's origin with the encrypter string as sessionID.
  if (fields_.Get(u"isCheckCode") != u"true") return rc::kOk;
  const tstring encrypter = fields_.Get(u"encrypterString");
  if (encrypter.empty()) return rc::kCheckCodeNoPicture;
  SetCheckCodePictureUrl(pelmora::ParseHostSetting(client().Settings().checkoutCheckcode).Origin() +
                         u"/auction/checkcode?sessionID=" + Encoded(encrypter));
  return rc::kCheckCodeRequired;
}

tstring COrderContext::VerifyCheckCode(AbortHandle abort) {
  const tstring gmtCreate = fields_.Get(u"gmtCreate");
  const tstring path = kCheckCodeTestPath + Encoded(fields_.Get(u"encrypterString")) + u"&sid=" +
                       Encoded(fields_.Get(u"sid")) + u"&gmtCreate=" + Encoded(gmtCreate) +
                       u"&cartId=" + Encoded(fields_.Get(u"cartId")) + u"&checkCode=" +
                       Encoded(fields_.Get(u"checkCode")) + u"&rnd=" +
                       Encoded(CheckCodeRound(gmtCreate));
  std::string answer;
  // A failed request yields an empty text, which SubmitOrder still writes as newCheckCode.
  if (BuyHostRequest(u"GET", path, kCheckCodeTestHeaders, {}, answer, abort) != rc::kOk) return {};
  return pelmora::AnsiToWString(answer);
}

void COrderContext::WriteShopChoices(const tag_OrderChoice& choice) {
  for (const tag_CartShop& shop : shops) {
    // A shop the order info named no key for has no fields of its own in the form.
    if (shop.order_key.empty()) continue;
    const tstring& key = shop.order_key;
    // A shop with none of the three fares gets kPostageNone, and its memo and anony fields are
    // left as the page gave them.
    if (shop.fare_1.empty() && shop.fare_2.empty() && shop.fare_7.empty()) {
      fields_.Set(key + u":2|post", pelmora::kPostageNone, true);
      continue;
    }
    const auto chosen =
        std::find_if(choice.shops.begin(), choice.shops.end(),
                     [&](const tag_OrderChoice::shop_choice& c) { return c.shop_key == key; });
    if (chosen != choice.shops.end()) {
      fields_.Set(key + u":2|post", chosen->postage_option, true);
      fields_.Set(key + u":2|memo", chosen->memo, true);
    } else {
      fields_.Set(key + u":2|post", pelmora::kPostageExpress, true);
      fields_.Set(key + u":2|memo", u"", true);
    }
    fields_.Erase(key + u":2|anony");
  }
}

ResultCode COrderContext::SubmitOrder(std::unique_ptr<TaobaoWebBuyResult>& result,
                                      AbortHandle abort, const tag_OrderChoice& choice) {
  // When MayPostOrder is false, the form goes to PlaceOrder without the check code or the shop
  // choices.
  if (MayPostOrder()) {
    // checkCode must be set before VerifyCheckCode, which reads it back from fields_.
    if (fields_.Get(u"isCheckCode") == u"true" && !choice.check_code.empty()) {
      fields_.Set(u"checkCode", choice.check_code, true);
      fields_.Set(u"newCheckCode", VerifyCheckCode(abort), true);
    }
    WriteShopChoices(choice);
  }
  return PlaceOrder(kConfirmPath, fields_, result, abort);
}
