#pragma once
// The buyer's web pages as the simulator plays them, over the goods of the seeded shop and of a
// second shop ("优品数码旗舰店", whose postage the seller pays):
//  - search ("/search", items on a time-limited promotion, "s" and "n" for the page), the
//    promotion text ("/limit_promotion_item.htm") and the item page
//    ("/auction/item_detail.htm?item_id=…|item_num_id=…") with its buy form "bidForm", which
//    also sets the cookie "t";
//  - the log-in indicator ("/auction/buy.htm?…&var=login_indicator");
//  - buy-now: the order page ("/auction/buy_now.jhtml", form "J_OrderForm") and the order
//    ("/auction/buy_now.htm");
//  - the cart, one per web session ("/auction/cart/my_cart.htm"), adding
//    ("/auction/cart/add_cart_item.htm") and deleting rows
//    ("/auction/cart/batch_del_cart_items.htm"), the order confirmation
//    ("/auction/order/confirm_order_info.htm", form "J_Form"), the check-code test
//    ("/auction/order/check_code.htm") and the order ("/auction/order/confirm_order.htm");
//  - the checkout check-code picture ("/auction/checkcode?sessionID=…"), which the log-in host
//    hands on (the log-in's own picture has no "sessionID").
// A placed order answers the page that sends the buyer to the pay address with the new trade
// ids; the host records every order it takes. Pages are GBK, shaped like the marketplace's.
#include <httplib.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "tools/marketsim/shop_records.h"
#include "tools/marketsim/web_seller_session.h"

namespace marketsim {

class Server;
class Shop;

struct BuyingOptions {
  // Whose web session a request stands for; null: every request is the seeded buyer's.
  WebSessionLookup webSessionNick;
  // scheme://host[:port] of the item pages the search rows link to, of the checkout check-code
  // pictures and of the pay page; empty: the host the request was sent to.
  std::string itemBaseUrl;
  std::string checkCodeBaseUrl;
  std::string payBaseUrl;
  // The domain of the cookie "t" the item page sets.
  std::string cookieDomain = ".taobao.localhost";
};

// One row of a cart.
struct CartRow {
  uint64_t cartId = 0;
  uint64_t numIid = 0;
  uint64_t skuId = 0;  // 0 for an item without SKUs
  int64_t quantity = 0;
};

// One item of a taken order.
struct OrderLine {
  uint64_t numIid = 0;
  uint64_t skuId = 0;
  int64_t quantity = 0;
  std::string price;
};

// An order the simulator took: one trade, the goods of one shop.
struct TakenOrder {
  uint64_t tradeId = 0;
  std::string via;  // "buy_now" or "cart"
  std::string buyer;
  std::string seller;
  std::vector<OrderLine> lines;
  std::string postage;  // "0" (the seller pays), "1", "2" or "7"
  std::string fare;     // yuan, empty when the seller pays
  std::string memo;
  std::string addressId;  // of a kept address; empty for a new one
  std::string receiverName;
  std::string mobile;
  std::string province;
  std::string city;
  std::string area;
  std::string street;
  std::string postCode;
  bool anonymous = false;
  bool payForAnother = false;
};

class WebBuyingHost {
 public:
  // The second shop's seller and its goods' first id.
  static constexpr std::string_view kOtherSellerNick = "优品数码旗舰店";
  static constexpr uint64_t kOtherFirstItemId = 15999000001;

  // Registers the handlers. The host and the shop must outlive the server's serving.
  WebBuyingHost(Server& server, Shop& shop, BuyingOptions options = {});
  WebBuyingHost(const WebBuyingHost&) = delete;
  WebBuyingHost& operator=(const WebBuyingHost&) = delete;

  // Serves a checkout check-code picture (the log-in host hands these on).
  void OnCheckCode(const httplib::Request& req, httplib::Response& res);

  // Whether the order pages ask for a check code from now on.
  void SetCheckCodeRequired(bool required);
  // The code of the last checkout picture served; empty before the first.
  std::string LastCheckCode() const;
  int CheckCodePicturesServed() const;

  // The orders taken so far, in order.
  std::vector<TakenOrder> Orders() const;
  // The rows of the member's cart, in the order they were added.
  std::vector<CartRow> CartOf(const std::string& nick) const;
  // Puts goods into the member's cart as the add page would (no checks); the new row's id.
  uint64_t PutInCart(const std::string& nick, uint64_t numIid, uint64_t skuId, int64_t quantity);
  // The id the item page's buy form carries as "item_id", and its "x_id".
  static std::string ItemPageId(uint64_t numIid);
  static std::string ItemXId(uint64_t numIid);

  struct Goods;  // one item as the buyer's pages show it (web_buying_goods.cpp)

 private:
  // A buy-now order page handed out and not yet ordered.
  struct PendingBuyNow {
    std::string nick;
    uint64_t numIid = 0;
    uint64_t skuId = 0;
    int64_t quantity = 0;
    bool checkCode = false;
  };
  // An order confirmation handed out and not yet ordered.
  struct PendingCheckout {
    std::string nick;
    std::vector<uint64_t> cartIds;
    std::string cartIdText;  // as the form carries it
    std::string sid;
    std::string gmtCreate;
    bool checkCode = false;
    std::string checkCodeToken;  // what the check-code test answered for the right code
  };
  // web_buying_pages.cpp
  void OnSearch(const httplib::Request& req, httplib::Response& res);
  void OnPromotion(const httplib::Request& req, httplib::Response& res);
  void OnItemPage(const httplib::Request& req, httplib::Response& res);
  void OnLoginIndicator(const httplib::Request& req, httplib::Response& res);
  // web_buying_now.cpp
  void OnBuyNowForm(const httplib::Request& req, httplib::Response& res);
  void OnBuyNowOrder(const httplib::Request& req, httplib::Response& res);
  // The order page of a pending buy-now, with an error box when the error is not empty.
  void AnswerBuyNowPage(const httplib::Request& req, httplib::Response& res,
                        const std::string& token, const PendingBuyNow& pending, const Goods& goods,
                        const std::string& error);
  // web_buying_cart.cpp
  void OnCartPage(const httplib::Request& req, httplib::Response& res);
  void OnAddToCart(const httplib::Request& req, httplib::Response& res);
  void OnDeleteFromCart(const httplib::Request& req, httplib::Response& res);
  void OnConfirmOrder(const httplib::Request& req, httplib::Response& res);
  void OnCheckCodeTest(const httplib::Request& req, httplib::Response& res);
  void OnCartOrder(const httplib::Request& req, httplib::Response& res);

  // web_buying_goods.cpp
  // The second shop's items, their pictures kept in the shop's picture store.
  static std::vector<Item> OtherShopGoods(Shop& shop);
  // Every item on sale, the seeded shop's first; each with its shop's title.
  std::vector<Goods> AllGoods() const;
  bool FindGoods(uint64_t numIid, Goods& goods) const;
  // By the item page's "item_id" (its page id or its number) or its "item_num_id".
  bool FindGoodsByPageId(const std::string& itemId, Goods& goods) const;

  // web_buying.cpp
  std::string BuyerOf(const httplib::Request& req) const;
  // The address the request was sent to, "http://host[:port]", or the option when it is set.
  static std::string BaseUrl(const httplib::Request& req, const std::string& option);
  std::string NewToken(size_t hexDigits);
  // Whether the code is the one the last picture of the session showed; the code serves one
  // attempt, right or wrong.
  bool TakeCheckCode(const std::string& sessionId, const std::string& typed);
  // Records the orders (new trade ids, in order) and answers the page that sends the buyer to
  // the pay address.
  void AnswerPlaced(std::vector<TakenOrder> orders, const httplib::Request& req,
                    httplib::Response& res);
  // The address the buyer gave: a kept one of theirs by id, or a new one ("-1"/"0" with the
  // new address's fields); false when neither is complete.
  bool ReadAddress(const std::string& nick, const std::string& addressId, TakenOrder& order) const;

  Shop& shop_;
  const BuyingOptions options_;
  std::vector<Item> otherGoods_;  // the second shop's items

  mutable std::mutex mutex_;
  bool checkCodeRequired_ = false;
  std::map<std::string, std::string> checkCodes_;  // session id → the code last shown
  std::string lastCheckCode_;
  int picturesServed_ = 0;
  std::map<std::string, std::vector<CartRow>> carts_;  // by nick
  uint64_t nextCartId_ = 2309881;
  uint64_t nextTradeId_ = 104567001;
  std::map<std::string, PendingBuyNow> buyNows_;      // by the order form's token
  std::map<std::string, PendingCheckout> checkouts_;  // by "encrypterString"
  std::vector<TakenOrder> orders_;
  std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace marketsim
