// The buyer's pages: registration, whose web session a request stands for, the checkout
// check-code pictures, carts and taken orders, and the page that follows a placed order.
#include "tools/marketsim/web_buying.h"

#include <utility>

#include "tools/marketsim/server.h"
#include "tools/marketsim/shop.h"
#include "tools/marketsim/web_buying_support.h"
#include "tools/marketsim/web_login_picture.h"

namespace marketsim {

namespace {

// The seeded buyer, whom every request stands for when no web session lookup is given.
constexpr char kSeededBuyer[] = "买家小王";

}  // namespace

// Opens every page through the body tag and escapes the title; the meta tag declares GBK, and
// callers append the closing tags.
std::string PageHead(std::string_view title) {
  return "<!DOCTYPE html>\n<html>\n<head>\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\" />\n<title>" +
         HtmlEscape(title) + " - 淘宝网</title>\n</head>\n<body>\n";
}

// The heading shows the escaped message, and the back link relies on browser history rather than a
// known URL.
void AnswerErrorPage(httplib::Response& res, std::string_view message) {
  AnswerGbkPage(res, PageHead("出错了") + "<div id=\"page\">\n<div class=\"page-error\">\n<h2>" +
                         HtmlEscape(message) +
                         "</h2>\n</div>\n<p class=\"back\"><a href=\"javascript:history.back();\">"
                         "返回上一页</a></p>\n</div>\n</body>\n</html>\n");
}

// Only the nick's own addresses appear, and only the first is checked, so the form sends one by
// default; a nick with no addresses gets an empty div.
std::string AddressChoices(const Shop& shop, const std::string& nick,
                           const std::string& fieldName) {
  std::string html = "  <div class=\"address\">\n";
  shop.With([&](const ShopData& data) {
    bool first = true;
    for (const ShippingAddress& kept : data.addresses) {
      if (kept.nick != nick) continue;
      html += "    <input type=\"radio\" name=\"" + fieldName + "\" value=\"" +
              std::to_string(kept.addressId) + "\"" + (first ? " checked=\"checked\"" : "") +
              " /><label>" +
              HtmlEscape(kept.state + " " + kept.city + " " + kept.district + " " + kept.address +
                         " (" + kept.receiverName + ")") +
              "</label>\n";
      first = false;
    }
  });
  return html + "  </div>\n";
}

// Returns 0 for empty text, any non-digit (a sign too) or more than 19 digits, so 0 also means no
// valid number. Nineteen digits cannot overflow: 9999999999999999999 is below 2^64, about 1.8e19.
uint64_t NumberOf(std::string_view text) {
  if (text.empty() || text.size() > 19) return 0;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

// Each handler captures this, so the host must outlive serving; the on helper turns a
// member-function pointer into a server handler. otherGoods_ is taken from the shop once, here.
WebBuyingHost::WebBuyingHost(Server& server, Shop& shop, BuyingOptions options)
    : shop_(shop), options_(std::move(options)), otherGoods_(OtherShopGoods(shop)) {
  using Page = void (WebBuyingHost::*)(const httplib::Request&, httplib::Response&);
  const auto on = [&](const char* method, const char* pattern, Page page) {
    server.RegisterHandler(method, pattern,
                           [this, page](const httplib::Request& req, httplib::Response& res) {
                             (this->*page)(req, res);
                           });
  };
  on("GET", "/search", &WebBuyingHost::OnSearch);
  on("GET", "/limit_promotion_item\\.htm", &WebBuyingHost::OnPromotion);
  on("GET", "/auction/item_detail\\.htm", &WebBuyingHost::OnItemPage);
  on("GET", "/auction/buy\\.htm", &WebBuyingHost::OnLoginIndicator);
  on("POST", "/auction/buy_now\\.jhtml", &WebBuyingHost::OnBuyNowForm);
  on("POST", "/auction/buy_now\\.htm", &WebBuyingHost::OnBuyNowOrder);
  on("GET", "/auction/cart/my_cart\\.htm", &WebBuyingHost::OnCartPage);
  on("GET", "/auction/cart/add_cart_item\\.htm", &WebBuyingHost::OnAddToCart);
  on("POST", "/auction/cart/batch_del_cart_items\\.htm", &WebBuyingHost::OnDeleteFromCart);
  on("GET", "/auction/order/confirm_order_info\\.htm", &WebBuyingHost::OnConfirmOrder);
  on("GET", "/auction/order/check_code\\.htm", &WebBuyingHost::OnCheckCodeTest);
  on("POST", "/auction/order/confirm_order\\.htm", &WebBuyingHost::OnCartOrder);
}

std::string WebBuyingHost::BuyerOf(const httplib::Request& req) const {
  if (!options_.webSessionNick) return kSeededBuyer;
  // Otherwise the raw Cookie header, empty when absent, goes to the hook, and whatever nick it
  // answers is used as is.
  return options_.webSessionNick(req.get_header_value("Cookie"));
}

std::string WebBuyingHost::BaseUrl(const httplib::Request& req, const std::string& option) {
  return option.empty() ? "http://" + req.get_header_value("Host") : option;
}

// Digits come from the shared generator under the mutex, so concurrent handlers do not race on
// random_ here.
std::string WebBuyingHost::NewToken(size_t hexDigits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::lock_guard<std::mutex> guard(mutex_);
  std::string token;
  for (size_t i = 0; i < hexDigits; ++i) token.push_back(kHex[random_() % 16]);
  return token;
}

void WebBuyingHost::SetCheckCodeRequired(bool required) {
  std::lock_guard<std::mutex> guard(mutex_);
  checkCodeRequired_ = required;
}

std::string WebBuyingHost::LastCheckCode() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return lastCheckCode_;
}

int WebBuyingHost::CheckCodePicturesServed() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return picturesServed_;
}

std::vector<TakenOrder> WebBuyingHost::Orders() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return orders_;
}

// Uses find, not operator[], so asking about an unknown nick leaves carts_ unchanged and returns
// an empty copy.
std::vector<CartRow> WebBuyingHost::CartOf(const std::string& nick) const {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto cart = carts_.find(nick);
  return cart != carts_.end() ? cart->second : std::vector<CartRow>();
}

// A row with the same item and sku absorbs the quantity and keeps its cartId; otherwise a row is
// appended. Cart ids come from one counter shared by all nicks.
uint64_t WebBuyingHost::PutInCart(const std::string& nick, uint64_t numIid, uint64_t skuId,
                                  int64_t quantity) {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<CartRow>& rows = carts_[nick];
  for (CartRow& row : rows) {
    if (row.numIid == numIid && row.skuId == skuId) {
      row.quantity += quantity;
      return row.cartId;
    }
  }
  rows.push_back(CartRow{nextCartId_++, numIid, skuId, quantity});
  return rows.back().cartId;
}

// Each picture gets a new code from 1000 to 9999, stored under the request's sessionID parameter
// and replacing any earlier one for it; it also feeds LastCheckCode and CheckCodePicturesServed.
// The picture is drawn after the lock is released.
void WebBuyingHost::OnCheckCode(const httplib::Request& req, httplib::Response& res) {
  std::string code;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    code = std::to_string(1000 + random_() % 9000);
    checkCodes_[req.get_param_value("sessionID")] = code;
    lastCheckCode_ = code;
    ++picturesServed_;
  }
  res.set_content(CheckCodePicture(code), "image/jpeg");
}

// The stored code is blanked before comparing, so each picture's code can be taken once: a second
// try with the right digits fails until a new picture is served.
bool WebBuyingHost::TakeCheckCode(const std::string& sessionId, const std::string& typed) {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto shown = checkCodes_.find(sessionId);
  if (shown == checkCodes_.end()) return false;
  const std::string expected = std::exchange(shown->second, std::string());
  return !expected.empty() && typed == expected;
}

// -1 or 0 means a typed-in address already in order, accepted only with receiver, street and area
// filled. Any other id must name a kept address of this nick, whose fields are copied into order;
// text that NumberOf rejects becomes 0 and matches only an address with id 0.
bool WebBuyingHost::ReadAddress(const std::string& nick, const std::string& addressId,
                                TakenOrder& order) const {
  if (addressId == "-1" || addressId == "0") {
    order.addressId.clear();
    return !order.receiverName.empty() && !order.street.empty() && !order.area.empty();
  }
  const uint64_t id = NumberOf(addressId);
  return shop_.With([&](const ShopData& data) {
    for (const ShippingAddress& kept : data.addresses) {
      if (kept.addressId != id || kept.nick != nick) continue;
      order.addressId = addressId;
      order.receiverName = kept.receiverName;
      order.mobile = kept.mobile;
      order.province = kept.state;
      order.city = kept.city;
      order.area = kept.district;
      order.street = kept.address;
      order.postCode = kept.zip;
      return true;
    }
    return false;
  });
}

void WebBuyingHost::AnswerPlaced(std::vector<TakenOrder> orders, const httplib::Request& req,
                                 httplib::Response& res) {
  const std::string buyer = orders.empty() ? std::string() : orders.front().buyer;
  // The account comes from the first order's buyer: their alipayNo, else "2088" followed by
  // userId, else a fixed default when the buyer is unknown or there are no orders.
  std::string account = shop_.With([&](const ShopData& data) {
    const Member* member = data.FindMember(buyer);
    if (member == nullptr) return std::string("20880000000000");
    if (!member->alipayNo.empty()) return member->alipayNo;
    return "2088" + std::to_string(member->userId);
  });
  std::string tradeList;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Trade ids are numbered in order under the lock and joined with an encoded semicolon, so ids
    // 7 and 8 give tradeList "7%3B8%3B".
    for (TakenOrder& order : orders) {
      order.tradeId = nextTradeId_++;
      tradeList += std::to_string(order.tradeId) + "%3B";
      orders_.push_back(order);
    }
  }
  const std::string payUrl = BaseUrl(req, options_.payBaseUrl) +
                             "/trade/batch_payment.htm?tradeList=" + tradeList +
                             "&sign_account_no=" + account;
  // The page's script moves the browser to payUrl after 100 ms.
  AnswerGbkPage(res,
                PageHead("正在处理") +
                    "<div id=\"Content\">\n  <center>\n    正在处理中，请稍候 ...\n  </center>\n"
                    "  <script type=\"text/javascript\">\n    setTimeout(function () {\n"
                    "      window.location = \"" +
                    payUrl + "\";\n    }, 100);\n  </script>\n</div>\n</body>\n</html>\n");
}

}  // namespace marketsim
