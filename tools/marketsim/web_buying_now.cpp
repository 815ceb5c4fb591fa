// Buy-now: the order page that the item page's buy form opens, and the order placed from it.
#include "tools/marketsim/gateway_request.h"
#include "tools/marketsim/shop.h"
#include "tools/marketsim/web_buying.h"
#include "tools/marketsim/web_buying_support.h"

namespace marketsim {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

}  // namespace

// Takes the buy form posted from the item page and checks, in order, the buyer's log-in, the item,
// the seller, the SKU and the quantity. It then stores a PendingBuyNow under a fresh 12-digit
// token and shows the order page. That token is all OnBuyNowOrder later needs to find this buy
// again.
void WebBuyingHost::OnBuyNowForm(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = BuyerOf(req);
  if (nick.empty()) {
    AnswerLoginPage(res);
    return;
  }
  const Fields fields = ParseFormPairs(req.body);
  Goods goods;
  // The hidden ids and the title must still match the item as it is now, so a page shown before
  // the item changed counts as expired. The title comes back in GBK and is decoded before it is
  // compared.
  if (!FindGoods(NumberOf(FormValue(fields, "item_id_num")), goods) ||
      FormValue(fields, "item_id") != ItemPageId(goods.numIid) ||
      FormValue(fields, "x_id") != ItemXId(goods.numIid) ||
      FromGbk(FormValue(fields, "title")) != goods.title) {
    AnswerErrorPage(res, "页面已过期，请返回宝贝页面重新购买");
    return;
  }
  if (goods.seller == nick) {
    AnswerErrorPage(res, "您不能购买自己出售的宝贝");
    return;
  }
  const std::string skuText = FormValue(fields, "skuId");
  const uint64_t skuId = NumberOf(skuText);
  // An item without SKUs must post an empty skuId, and an item with SKUs must post one of its own.
  // For example, "5" sent for a SKU-less item is refused, and so is an id that FindSku does not
  // know.
  if (goods.skus.empty() ? !skuText.empty() : goods.FindSku(skuId) == nullptr) {
    AnswerErrorPage(res, "请选择宝贝规格");
    return;
  }
  // NumberOf gives 0 for a missing or non-numeric quantity, so the lower bound refuses it.
  // StockOf(0) is the whole item's stock when there are no SKUs.
  const int64_t quantity = static_cast<int64_t>(NumberOf(FormValue(fields, "quantity")));
  if (quantity < 1 || quantity > goods.StockOf(skuId)) {
    AnswerErrorPage(res, "您购买的数量超过了库存");
    return;
  }

  // checkCode starts false and is set inside the lock, so the flag is read at the same moment the
  // entry is published.
  PendingBuyNow pending{nick, goods.numIid, skuId, quantity, false};
  // The same token is the form's _tb_token_ and the check-code picture's sessionID, which ties the
  // order post and its picture to this entry.
  const std::string token = NewToken(12);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    pending.checkCode = checkCodeRequired_;
    buyNows_[token] = pending;
  }
  AnswerBuyNowPage(req, res, token, pending, goods, "");
}

// Serves both the first showing of the order page and the redisplay after a wrong check code, when
// error is not empty. The pending buy is echoed in hidden inputs and the token is kept.
void WebBuyingHost::AnswerBuyNowPage(const httplib::Request& req, httplib::Response& res,
                                     const std::string& token, const PendingBuyNow& pending,
                                     const Goods& goods, const std::string& error) {
  // "0" marks postage paid by the seller. Otherwise "1", the post option, is written both as
  // _fma.b._0.sh and as _shipping_option, and OnBuyNowOrder requires the two to agree.
  const std::string postage = goods.sellerPaysPostage ? "0" : "1";
  std::string page = PageHead("确认购买信息") + "<div id=\"page\">\n";
  if (!error.empty())
    page += "<div class=\"page-error\"><h2>" + HtmlEscape(error) + "</h2></div>\n";
  page +=
      "<form id=\"J_OrderForm\" name=\"orderForm\" action=\"/auction/buy_now.htm\" "
      "method=\"post\">\n" +
      HiddenInput("_tb_token_", token) + HiddenInput("item_id_num", std::to_string(goods.numIid)) +
      HiddenInput("quantity", std::to_string(pending.quantity)) +
      HiddenInput("skuId", pending.skuId != 0 ? std::to_string(pending.skuId) : "") +
      HiddenInput("_fma.b._0.sh", postage) +
      (goods.sellerPaysPostage ? std::string() : HiddenInput("_shipping_option", postage)) +
      HiddenInput("isCheckCode", pending.checkCode ? "true" : "false") + "  <h3>" +
      HtmlEscape(goods.title) + "</h3>\n" + AddressChoices(shop_, pending.nick, "address");
  if (!goods.sellerPaysPostage) {
    page += "  <select name=\"postage\"><option value=\"1\">平邮 " + YuanText(goods.postCents) +
            "元</option><option value=\"2\">快递 " + YuanText(goods.expressCents) +
            "元</option><option value=\"7\">EMS " + YuanText(goods.emsCents) +
            "元</option></select>\n";
  }
  page +=
      "  <div class=\"option\">\n"
      "    <input type=\"checkbox\" name=\"anony\" value=\"true\" /><label>匿名购买</label>\n"
      "    <input type=\"checkbox\" name=\"pay_for_another\" value=\"true\" "
      "/><label>找人代付</label>\n"
      "  </div>\n";
  // The picture's sessionID is this token and t is a fresh random value, so each showing gets a
  // distinct URL; "&amp;" is needed because the URL sits inside an HTML attribute.
  if (pending.checkCode) {
    page +=
        "  <div class=\"checkcode\">\n    <label>验证码：</label><input type=\"text\" "
        "name=\"_fma.b._0.c\" "
        "class=\"text\" />\n    <img id=\"checkCodeImg\" src=\"" +
        BaseUrl(req, options_.checkCodeBaseUrl) + "/auction/checkcode?sessionID=" + token +
        "&amp;t=" + NewToken(8) + "\" alt=\"验证码\" />\n  </div>\n";
  }
  page +=
      "  <input type=\"submit\" value=\"确认无误，购买\" />\n</form>\n</div>\n</body>\n</html>\n";
  AnswerGbkPage(res, page);
}

// The pending entry is copied out under the lock so the rest of the method runs without it. An
// unknown token leaves pending default-built, with an empty nick that cannot equal the logged-in
// one, so it gets the expired answer.
void WebBuyingHost::OnBuyNowOrder(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = BuyerOf(req);
  if (nick.empty()) {
    AnswerLoginPage(res);
    return;
  }
  const Fields fields = ParseFormPairs(req.body);
  const std::string token = FormValue(fields, "_tb_token_");
  PendingBuyNow pending;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = buyNows_.find(token);
    if (found != buyNows_.end()) pending = found->second;
  }
  Goods goods;
  if (pending.nick != nick || !FindGoods(pending.numIid, goods)) {
    AnswerErrorPage(res, "订单已提交或页面已过期");
    return;
  }
  // A wrong code shows the same page again with the same token, and the pending entry stays in
  // place for the next try.
  if (pending.checkCode && !TakeCheckCode(token, FormValue(fields, "_fma.b._0.c"))) {
    AnswerBuyNowPage(req, res, token, pending, goods, "验证码错误，请重新输入");
    return;
  }

  TakenOrder order;
  order.via = "buy_now";
  order.buyer = nick;
  order.seller = goods.seller;
  // The unit price comes from the goods as found now, so a promotion that changed after the page
  // was shown sets the price.
  order.lines.push_back(
      OrderLine{goods.numIid, pending.skuId, pending.quantity, YuanText(goods.UnitCents())});
  const std::string postage = FormValue(fields, "_fma.b._0.sh");
  const int64_t fare = goods.FareCents(postage);
  // Seller-paid items need option "0". Buyer-paid items need a known option (FareCents not -1) and
  // a matching _shipping_option. For example, sh "2" with _shipping_option "1" is refused.
  const bool postageSound = goods.sellerPaysPostage
                                ? postage == "0"
                                : fare >= 0 && FormValue(fields, "_shipping_option") == postage;
  order.postage = postage;
  if (!goods.sellerPaysPostage && fare >= 0) order.fare = YuanText(fare);
  order.receiverName = FromGbk(FormValue(fields, "_fma.b._0.deli"));
  order.street = FromGbk(FormValue(fields, "_fma.b._0.de"));
  order.mobile = FromGbk(FormValue(fields, "_fma.b._0.d"));
  order.postCode = FromGbk(FormValue(fields, "_fma.b._0.po"));
  order.province = FromGbk(FormValue(fields, "n_prov"));
  order.city = FromGbk(FormValue(fields, "n_city"));
  order.area = FromGbk(FormValue(fields, "n_area"));
  order.anonymous = FormValue(fields, "anony") == "true";
  order.payForAnother = FormValue(fields, "pay_for_another") == "true";
  if (!postageSound) {
    AnswerErrorPage(res, "请选择运送方式");
    return;
  }
  if (!ReadAddress(nick, FormValue(fields, "address"), order)) {
    AnswerErrorPage(res, "请填写完整的收货地址");
    return;
  }
  {
    // The erase decides who wins: of two posts carrying the same token, only the one that removes
    // the entry goes on. The other finds nothing to erase, empties its lines and falls into the
    // expired answer below.
    std::lock_guard<std::mutex> guard(mutex_);
    // Another post of the same page may have placed it meanwhile.
    if (buyNows_.erase(token) == 0) {
      order.lines.clear();
    }
  }
  if (order.lines.empty()) {
    AnswerErrorPage(res, "订单已提交或页面已过期");
    return;
  }
  AnswerPlaced({order}, req, res);
}

}  // namespace marketsim
