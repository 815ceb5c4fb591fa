// The cart of a web session: its page, adding and deleting rows, the order confirmation of its
// rows, the check-code test and the order placed per shop.
#include <algorithm>
#include <ctime>

#include "tools/marketsim/gateway_request.h"
#include "tools/marketsim/shop.h"
#include "tools/marketsim/web_buying.h"
#include "tools/marketsim/web_buying_support.h"

namespace marketsim {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// The rows of one shop in a cart, with the goods they are.
struct ShopRows {
  // Every shop-level value on the pages (seller id for the field key, shop title, postage fields)
  // is read from the goods of whichever row of that seller came first.
  WebBuyingHost::Goods shop;  // the first row's goods: seller, shop and postage
  std::vector<std::pair<CartRow, WebBuyingHost::Goods>> rows;

  // The shop's key in the order form's field names.
  std::string Key() const { return "s_" + std::to_string(shop.sellerId); }
  // Joins the group's cart ids with ",", e.g. rows 5 and 6 give "5,6". The order form's
  // orderInfoString carries this text per shop.
  std::string CartIds() const {
    std::string ids;
    for (const auto& row : rows) ids += (ids.empty() ? "" : ",") + std::to_string(row.first.cartId);
    return ids;
  }
};

// Wraps the members as a JavaScript assignment to TB.Detail.CartResult and converts the whole text
// to GBK, so every add-to-cart answer, good or bad, has the same shape.
std::string CartAnswer(const std::string& members) {
  return ToGbk("TB.Detail.CartResult = { " + members + " };");
}

// The message is inserted between quotes as given. The result is a failure answer the add page
// reads through the same TB.Detail.CartResult object.
std::string CartError(const std::string& message) {
  return CartAnswer("success: false, error: \"" + message + "\"");
}

// A list of cart ids as the pages write it: decimal ids joined by ",".
std::vector<uint64_t> CartIdList(const std::string& text) {
  // The loop runs while start <= size, so an empty text yields one entry and a trailing comma adds
  // one more, each parsed from an empty piece. "5,6," gives three entries; callers then fail to
  // find a row for the last one.
  std::vector<uint64_t> ids;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    ids.push_back(NumberOf(text.substr(start, end - start)));
    start = end + 1;
  }
  return ids;
}

// columns is the colspan of the heading cell, 6 on the cart page and 5 on the order confirmation,
// so the heading spans the whole table of each.
std::string ShopHeading(const WebBuyingHost::Goods& shop, int columns) {
  return "        <tr class=\"shop\">\n          <td colspan=\"" + std::to_string(columns) +
         "\">店铺：<a href=\"http://shop" + std::to_string(shop.sellerId) +
         ".taobao.localhost/\" title=\"" + HtmlEscape(shop.shopTitle) + "\" target=\"_blank\">" +
         HtmlEscape(shop.shopTitle) +
         "</a>\n            <span class=\"seller\">卖家：<a "
         "href=\"http://member.taobao.localhost/show.htm?nick=" +
         HtmlEscape(shop.seller) + "\">" + HtmlEscape(shop.seller) +
         "</a></span></td>\n        </tr>\n";
}

// A seller-paid shop gets plain text and no select, so its form posts no ":2|post" field;
// OnCartOrder then accepts only "0" for it. The option values 1, 2 and 7 are the ones FareCents
// maps, data-fare is in cents, and express is preselected.
std::string FareOptions(const WebBuyingHost::Goods& shop, const std::string& key) {
  if (shop.sellerPaysPostage) return "卖家承担运费";
  return "运送方式：\n          <select name=\"" + key +
         ":2|post\">\n            <option value=\"1\" data-fare=\"" +
         std::to_string(shop.postCents) + "\">平邮 " + YuanText(shop.postCents) +
         "元</option>\n            <option value=\"2\" data-fare=\"" +
         std::to_string(shop.expressCents) + "\" selected=\"selected\">快递 " +
         YuanText(shop.expressCents) + "元</option>\n            <option value=\"7\" data-fare=\"" +
         std::to_string(shop.emsCents) + "\">EMS " + YuanText(shop.emsCents) +
         "元</option>\n          </select>";
}

// The cart's rows grouped by shop, shops and rows in the cart's order; rows whose goods are no
// longer sold are left out.
std::vector<ShopRows> ShopsOf(const std::vector<CartRow>& rows,
                              const std::vector<WebBuyingHost::Goods>& goods) {
  // Shops are matched by seller nick, and both searches are linear, so the cost grows with rows
  // times goods.
  std::vector<ShopRows> shops;
  for (const CartRow& row : rows) {
    const auto item = std::find_if(goods.begin(), goods.end(), [&](const WebBuyingHost::Goods& g) {
      return g.numIid == row.numIid;
    });
    if (item == goods.end()) continue;
    auto shop = std::find_if(shops.begin(), shops.end(),
                             [&](const ShopRows& s) { return s.shop.seller == item->seller; });
    if (shop == shops.end()) {
      // push_back may reallocate and invalidate the earlier iterator, so it is reset to the new
      // last element before the row is appended.
      shops.push_back(ShopRows{*item, {}});
      shop = shops.end() - 1;
    }
    shop->rows.emplace_back(row, *item);
  }
  return shops;
}

}  // namespace

// Without a buyer the log-in page is answered. Otherwise the member's cart is rendered grouped by
// shop, with every row checked and a total that leaves out postage.
void WebBuyingHost::OnCartPage(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = BuyerOf(req);
  if (nick.empty()) {
    AnswerLoginPage(res);
    return;
  }
  // Rows whose item is no longer among AllGoods vanish from the page, though they stay in the
  // cart.
  const std::vector<ShopRows> shops = ShopsOf(CartOf(nick), AllGoods());
  std::string page =
      PageHead("我的购物车") +
      "<div id=\"page\">\n<div id=\"content\">\n  <h2 class=\"cart-title\">我的购物车</h2>\n";
  if (shops.empty()) {
    page +=
        "  <div id=\"empty\" class=\"cart-empty\">\n    "
        "<p>您的购物车里还是空的，赶紧行动吧！</p>\n  </div>\n";
  } else {
    int64_t totalCents = 0;
    page +=
        "  <div id=\"cart\" class=\"cart\">\n    <table id=\"J_CartEnable\" class=\"cart-table\">\n"
        "      <thead>\n        <tr><th "
        "class=\"s-chk\">全选</th><th>宝贝</th><th>折扣</th><th>单价(元)</th>"
        "<th>数量</th><th>小计(元)</th></tr>\n      </thead>\n";
    for (const ShopRows& shop : shops) {
      page += "      <tbody>\n" + ShopHeading(shop.shop, 6);
      for (const auto& [row, goods] : shop.rows) {
        // Row subtotal is the unit price in cents times the quantity; the footer total sums these
        // over every shop and never adds fare.
        const int64_t rowCents = goods.UnitCents() * row.quantity;
        totalCents += rowCents;
        page +=
            "        <tr class=\"item\" data-cartid=\"" + std::to_string(row.cartId) +
            "\" data-userid=\"" + std::to_string(goods.sellerId) +
            "\">\n"
            "          <td class=\"s-chk\"><input type=\"checkbox\" name=\"items[]\" value=\"" +
            std::to_string(row.cartId) +
            "\" checked=\"checked\" /></td>\n"
            "          <td class=\"s-title\"><a href=\"" +
            BaseUrl(req, options_.itemBaseUrl) + "/item.htm?id=" + std::to_string(goods.numIid) +
            "\" target=\"_blank\"><img class=\"itempic\" src=\"" + HtmlEscape(goods.picUrl) +
            "\" alt=\"\" /> " + HtmlEscape(goods.title) +
            "</a></td>\n"
            "          <td class=\"s-agio\">" +
            (goods.OnPromotion() ? DiscountText(goods.discountTenths) + " 折" : std::string()) +
            "</td>\n"
            "          <td class=\"s-price\"><em>" +
            YuanText(goods.UnitCents()) +
            "</em></td>\n"
            "          <td class=\"s-amount\"><input type=\"text\" class=\"text-amount\" value=\"" +
            std::to_string(row.quantity) +
            "\" /></td>\n"
            "          <td class=\"s-total\"><em>" +
            YuanText(rowCents) + "</em></td>\n        </tr>\n";
      }
      page += "      </tbody>\n";
    }
    page +=
        "      <tfoot>\n        <tr><td colspan=\"6\">合计（不含运费）：<strong "
        "id=\"J_Total\">￥ " +
        YuanText(totalCents) +
        "</strong> <a id=\"J_Go\" href=\"#\">结 算</a></td></tr>\n      </tfoot>\n    </table>\n  "
        "</div>\n";
  }
  page += "</div>\n</div>\n</body>\n</html>\n";
  AnswerGbkPage(res, page);
}

// Adding checks, in order: a logged-in buyer, the "ct" parameter against the cookie "t", the item,
// its "x_id", that the buyer is not the seller, the chosen SKU and the stock. Only then is a row
// added.
void WebBuyingHost::OnAddToCart(const httplib::Request& req, httplib::Response& res) {
  constexpr char kType[] = "text/javascript; charset=GBK";
  const std::string nick = BuyerOf(req);
  if (nick.empty()) {
    AnswerLoginPage(res);
    return;
  }
  // The item page sets cookie "t"; a missing cookie or a "ct" that differs is treated as a stale
  // page.
  const std::string t = CookieValue(req.get_header_value("Cookie"), "t");
  if (t.empty() || req.get_param_value("ct") != t) {
    res.set_content(CartError("请求已失效，请刷新页面后重试"), kType);
    return;
  }
  Goods goods;
  if (!FindGoods(NumberOf(req.get_param_value("item_id")), goods)) {
    res.set_content(CartError("宝贝不存在或已下架"), kType);
    return;
  }
  // x_id must equal ItemXId of the found item, so an item id posted without the matching page
  // value is refused.
  if (req.get_param_value("x_id") != ItemXId(goods.numIid)) {
    res.set_content(CartError("页面已过期，请刷新页面后重试"), kType);
    return;
  }
  if (goods.seller == nick) {
    res.set_content(CartError("您不能购买自己出售的宝贝"), kType);
    return;
  }
  const std::string outer = req.get_param_value("outer_id");
  const std::string type = req.get_param_value("outer_id_type");
  uint64_t skuId = 0;
  bool chosen = false;
  // outer_id_type "2" means outer_id is a SKU id of this item. "1" means outer_id is the item's
  // own number and is accepted only for an item without SKUs. Any other type leaves chosen false.
  if (type == "2") {
    skuId = NumberOf(outer);
    chosen = goods.FindSku(skuId) != nullptr;
  } else if (type == "1") {
    chosen = goods.skus.empty() && NumberOf(outer) == goods.numIid;
  }
  if (!chosen) {
    res.set_content(CartError("请选择宝贝规格"), kType);
    return;
  }
  // The upper bound is StockOf, which is 0 for an unknown SKU or for skuId 0 on an item with SKUs.
  // Such a request fails here even if it passed the choice check.
  const int64_t quantity = static_cast<int64_t>(NumberOf(req.get_param_value("quantity")));
  if (quantity < 1 || quantity > goods.StockOf(skuId)) {
    res.set_content(CartError("宝贝库存不足"), kType);
    return;
  }
  // Each accepted add makes a new row, even for goods already in the cart. count is the number of
  // rows afterwards, not the sum of quantities.
  const uint64_t cartId = PutInCart(nick, goods.numIid, skuId, quantity);
  res.set_content(CartAnswer("success: true, cartId: \"" + std::to_string(cartId) +
                             "\", count: " + std::to_string(CartOf(nick).size())),
                  kType);
}

// Deletion is all or nothing: every posted "cart_ids" value must name a row of this buyer's cart.
// The plain-text answer is "ok" or a GBK "fail|" message.
void WebBuyingHost::OnDeleteFromCart(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = BuyerOf(req);
  if (nick.empty()) {
    AnswerLoginPage(res);
    return;
  }
  std::vector<uint64_t> ids;
  // The body may repeat "cart_ids"; each occurrence is collected, and duplicates are harmless
  // since they name the same row.
  for (const auto& [name, value] : ParseFormPairs(req.body)) {
    if (name == "cart_ids") ids.push_back(NumberOf(value));
  }
  bool removed = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // operator[] creates an empty cart entry for a member who had none; the checks below then fail
    // and nothing is removed.
    std::vector<CartRow>& rows = carts_[nick];
    const auto inCart = [&](uint64_t id) {
      return std::any_of(rows.begin(), rows.end(),
                         [&](const CartRow& row) { return row.cartId == id; });
    };
    // An empty id list fails too, because std::all_of over nothing would otherwise report success.
    if (!ids.empty() && std::all_of(ids.begin(), ids.end(), inCart)) {
      std::erase_if(rows, [&](const CartRow& row) {
        return std::count(ids.begin(), ids.end(), row.cartId) > 0;
      });
      removed = true;
    }
  }
  res.set_content(removed ? std::string("ok") : ToGbk("fail|购物车中没有这些宝贝"),
                  "text/plain; charset=GBK");
}

// Builds the order confirmation for the cart ids in "cartId". A pending checkout is stored under a
// fresh encrypterString, and its sid, gmtCreate and cartId text are repeated in the form so
// OnCheckCodeTest and OnCartOrder can match them.
void WebBuyingHost::OnConfirmOrder(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = BuyerOf(req);
  if (nick.empty()) {
    AnswerLoginPage(res);
    return;
  }
  const std::vector<uint64_t> ids = CartIdList(req.get_param_value("cartId"));
  const std::vector<CartRow> cart = CartOf(nick);
  std::vector<CartRow> rows;
  // One id missing from the cart empties the selection, so the whole request falls to the error
  // page instead of confirming a subset.
  for (const uint64_t id : ids) {
    const auto row =
        std::find_if(cart.begin(), cart.end(), [&](const CartRow& r) { return r.cartId == id; });
    if (row == cart.end()) {
      rows.clear();
      break;
    }
    rows.push_back(*row);
  }
  const std::vector<ShopRows> shops = ShopsOf(rows, AllGoods());
  // Empty also when every selected row's goods have left sale, because ShopsOf drops such rows.
  if (shops.empty()) {
    AnswerErrorPage(res, "请选择要结算的宝贝");
    return;
  }

  PendingCheckout checkout;
  checkout.nick = nick;
  checkout.cartIds = ids;
  // cartIdText is rebuilt from the parsed numbers, so it is this normalised text, not the raw
  // parameter, that later posts must repeat exactly.
  for (const uint64_t id : ids)
    checkout.cartIdText += (checkout.cartIdText.empty() ? "" : ",") + std::to_string(id);
  checkout.sid = NewToken(6);
  // The encrypterString keys checkouts_ and is also the sessionID of the check-code picture. The
  // check code shown for it is therefore the one TakeCheckCode tests later.
  const std::string encrypter = NewToken(12);
  std::string orderInfo;
  // orderInfoString is the shop entries joined by ":". For a seller id 100 with rows 5 and 6 that
  // gives "s_100:2:5,6".
  for (const ShopRows& shop : shops)
    orderInfo += (orderInfo.empty() ? "" : ":") + shop.Key() + ":2:" + shop.CartIds();
  {
    // For example, time 1700000000 s and a random draw ending in 123 give gmtCreate
    // "1700000000123". The check-code flag is fixed here, so a later SetCheckCodeRequired does not
    // change this checkout.
    std::lock_guard<std::mutex> guard(mutex_);
    // When the checkout began, in milliseconds.
    checkout.gmtCreate = std::to_string(static_cast<long long>(std::time(nullptr)) * 1000 +
                                        static_cast<long long>(random_() % 1000));
    checkout.checkCode = checkCodeRequired_;
    checkouts_[encrypter] = checkout;
  }

  int64_t totalCents = 0;
  std::string page =
      PageHead("确认订单信息") +
      "<div id=\"page\">\n<form id=\"J_Form\" name=\"J_Form\" "
      "action=\"/auction/order/confirm_order.htm\" "
      "method=\"post\">\n" +
      HiddenInput("_tb_token_", NewToken(10)) + HiddenInput("orderInfoString", orderInfo) +
      HiddenInput("isCheckCode", checkout.checkCode ? "true" : "false") +
      HiddenInput("encrypterString", encrypter) + HiddenInput("sid", checkout.sid) +
      HiddenInput("gmtCreate", checkout.gmtCreate) + HiddenInput("cartId", checkout.cartIdText) +
      HiddenInput("divisionCode", req.get_param_value("divisionCode")) +
      "  <input type=\"checkbox\" name=\"pay_for_another\" value=\"true\" "
      "/><label>找人代付</label>\n" +
      AddressChoices(shop_, nick, "addressId") + "  <table class=\"order-table\">\n";
  // Only the first row of each shop carries the fare choice. Each shop has one memo field named
  // with its key, the same names OnCartOrder reads per shop.
  for (const ShopRows& shop : shops) {
    page += "    <tbody>\n" + ShopHeading(shop.shop, 5);
    bool first = true;
    for (const auto& [row, goods] : shop.rows) {
      totalCents += goods.UnitCents() * row.quantity;
      page += "      <tr class=\"item\" data-cartid=\"" + std::to_string(row.cartId) +
              "\">\n"
              "        <td class=\"s-title\">" +
              HtmlEscape(goods.title) +
              "</td>\n"
              "        <td class=\"s-price\">" +
              YuanText(goods.UnitCents()) +
              "</td>\n"
              "        <td class=\"s-amount\">" +
              std::to_string(row.quantity) +
              "</td>\n"
              "        <td class=\"s-freight\">" +
              (first ? FareOptions(shop.shop, shop.Key()) : std::string()) + "</td>\n      </tr>\n";
      first = false;
    }
    page += "      <tr class=\"memo\"><td colspan=\"5\">给卖家留言：<textarea name=\"" +
            shop.Key() + ":2|memo\"></textarea></td></tr>\n    </tbody>\n";
  }
  page +=
      "  </table>\n  <div class=\"order-total\">实付款（不含运费）：<strong id=\"J_ActualFee\">" +
      YuanText(totalCents) + "</strong></div>\n";
  // The picture and its text box appear only when this checkout needs a check code. The posted
  // "checkCode" itself comes from the hidden field added below.
  if (checkout.checkCode) {
    page +=
        "  <div class=\"checkcode\"><label>验证码：</label><input type=\"text\" class=\"text\" />"
        "<img id=\"J_CheckCodeImg\" src=\"" +
        BaseUrl(req, options_.checkCodeBaseUrl) + "/auction/checkcode?sessionID=" + encrypter +
        "\" /></div>\n";
  }
  page +=
      HiddenInput("checkCode", "") +
      "  <input type=\"submit\" value=\"确认无误，购买\" />\n</form>\n</div>\n</body>\n</html>\n";
  AnswerGbkPage(res, page);
}

// Answers the check-code test with a fresh 16-digit token when the checkout's sid, gmtCreate and
// cartId all match and the code is right, else "false". Either way the checkout's stored token is
// replaced, so a wrong attempt clears an earlier good one.
void WebBuyingHost::OnCheckCodeTest(const httplib::Request& req, httplib::Response& res) {
  const std::string encrypter = req.get_param_value("encrypterString");
  bool known = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = checkouts_.find(encrypter);
    known = found != checkouts_.end() && found->second.sid == req.get_param_value("sid") &&
            found->second.gmtCreate == req.get_param_value("gmtCreate") &&
            found->second.cartIdText == req.get_param_value("cartId");
  }
  // TakeCheckCode is called only for a known checkout and spends the picture's code whether or not
  // it matches. A second guess needs a new picture.
  const bool right = known && TakeCheckCode(encrypter, req.get_param_value("checkCode"));
  // The stored token is written even when empty, which is how a failed test clears it; an unknown
  // encrypterString updates nothing.
  const std::string token = right ? NewToken(16) : std::string();
  {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = checkouts_.find(encrypter);
    if (found != checkouts_.end()) found->second.checkCodeToken = token;
  }
  res.set_content(right ? token : std::string("false"), "text/plain; charset=GBK");
}

// Places the cart checkout: the pending checkout is matched, the check-code token checked, the
// cart rows re-read, the address and per-shop fare taken, and one TakenOrder made per shop. The
// checkout and the ordered rows are removed together under the lock.
void WebBuyingHost::OnCartOrder(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = BuyerOf(req);
  if (nick.empty()) {
    AnswerLoginPage(res);
    return;
  }
  const Fields fields = ParseFormPairs(req.body);
  const std::string encrypter = FormValue(fields, "encrypterString");
  PendingCheckout checkout;
  bool pending = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = checkouts_.find(encrypter);
    if (found != checkouts_.end()) {
      // The copy keeps the token for this post's check while the stored one is cleared. A repeated
      // post with the same token then fails the check-code test below.
      checkout = found->second;
      pending = true;
      // A check code's test answer serves one order post.
      found->second.checkCodeToken.clear();
    }
  }
  // The same stale-page message answers an unknown checkout, another member's checkout and any
  // mismatch of cartId, sid or gmtCreate.
  if (!pending || checkout.nick != nick || FormValue(fields, "cartId") != checkout.cartIdText ||
      FormValue(fields, "sid") != checkout.sid ||
      FormValue(fields, "gmtCreate") != checkout.gmtCreate) {
    AnswerErrorPage(res, "订单已提交或页面已过期");
    return;
  }
  // With a check code required, the post must carry the test's token as "newCheckCode" and a
  // non-empty "checkCode"; the code itself was already tested by OnCheckCodeTest.
  if (checkout.checkCode && (checkout.checkCodeToken.empty() ||
                             FormValue(fields, "newCheckCode") != checkout.checkCodeToken ||
                             FormValue(fields, "checkCode").empty())) {
    AnswerErrorPage(res, "验证码错误，请重新输入");
    return;
  }

  const std::vector<CartRow> cart = CartOf(nick);
  std::vector<CartRow> rows;
  for (const uint64_t id : checkout.cartIds) {
    const auto row =
        std::find_if(cart.begin(), cart.end(), [&](const CartRow& r) { return r.cartId == id; });
    if (row != cart.end()) rows.push_back(*row);
  }
  const std::vector<ShopRows> shops = ShopsOf(rows, AllGoods());
  // If any row was deleted since the confirmation, the counts differ and the buyer must start
  // again.
  if (rows.size() != checkout.cartIds.size() || shops.empty()) {
    AnswerErrorPage(res, "购物车中的宝贝已经变化，请重新结算");
    return;
  }

  // The new-address fields are decoded from GBK in any case. ReadAddress then either takes the
  // kept address named by addressId or requires these fields to be complete.
  TakenOrder address;
  address.receiverName = FromGbk(FormValue(fields, "deliverName"));
  address.mobile = FromGbk(FormValue(fields, "deliverMobile"));
  address.province = FromGbk(FormValue(fields, "n_prov"));
  address.city = FromGbk(FormValue(fields, "n_city"));
  address.area = FromGbk(FormValue(fields, "n_area"));
  address.street = FromGbk(FormValue(fields, "deliverAddr"));
  address.postCode = FromGbk(FormValue(fields, "postCode"));
  if (!ReadAddress(nick, FormValue(fields, "addressId"), address)) {
    AnswerErrorPage(res, "请填写完整的收货地址");
    return;
  }
  // Each shop gets its own order sharing the address and the pay-for-another choice. Anonymity,
  // postage and memo come from that shop's key-prefixed fields.
  std::vector<TakenOrder> orders;
  for (const ShopRows& shop : shops) {
    TakenOrder order = address;
    order.via = "cart";
    order.buyer = nick;
    order.seller = shop.shop.seller;
    order.payForAnother = FormValue(fields, "pay_for_another") == "true";
    order.anonymous = FormValue(fields, shop.Key() + ":2|anony") == "true";
    order.postage = FormValue(fields, shop.Key() + ":2|post");
    order.memo = FromGbk(FormValue(fields, shop.Key() + ":2|memo"));
    const int64_t fare = shop.shop.FareCents(order.postage);
    // A seller-paid shop accepts only postage "0" and its order keeps fare empty. Other shops need
    // "1", "2" or "7", since FareCents gives -1 for anything else; "2" gives the express fee.
    if (shop.shop.sellerPaysPostage ? order.postage != "0" : fare < 0) {
      AnswerErrorPage(res, "请选择运送方式");
      return;
    }
    if (!shop.shop.sellerPaysPostage) order.fare = YuanText(fare);
    for (const auto& [row, goods] : shop.rows) {
      order.lines.push_back(
          OrderLine{goods.numIid, row.skuId, row.quantity, YuanText(goods.UnitCents())});
    }
    orders.push_back(std::move(order));
  }
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Another post of the same page may have placed it meanwhile.
    if (checkouts_.erase(encrypter) == 0) orders.clear();
    // When the checkout was already gone, orders is empty and the predicate keeps every row. The
    // cart is emptied only by the post that actually erased the checkout.
    std::erase_if(carts_[nick], [&](const CartRow& row) {
      return !orders.empty() &&
             std::count(checkout.cartIds.begin(), checkout.cartIds.end(), row.cartId) > 0;
    });
  }
  // Losing the race to another post of the same page ends here, with no order recorded and the
  // cart untouched.
  if (orders.empty()) {
    AnswerErrorPage(res, "订单已提交或页面已过期");
    return;
  }
  AnswerPlaced(std::move(orders), req, res);
}

}  // namespace marketsim
