#pragma once
// The seller's own pages as the simulator plays them:
//  - the shop-window posts ("/auction/goods/goods_excellent_item.jhtml" puts the listed items
//    into the shop window while places are free, "/auction/goods/goods_recommend_item.jhtml"
//    takes them out), each answering a GBK page that says what it did;
//  - the logistics trace ("/user/json_trace_query.do?...&taobaoTradeId=<tid>"), a JSON text in
//    GBK for a trade of the session's member that has been shipped, else a JSON refusal.
// Only the seller's own items change; other ids are passed over.
#include <httplib.h>

#include <string>

#include "tools/marketsim/web_seller_session.h"

namespace marketsim {

class Server;
class Shop;

class WebSellerHost {
 public:
  // Registers the handlers. The host and the shop must outlive the server's serving.
  WebSellerHost(Server& server, Shop& shop, SellerPageOptions options = {});
  WebSellerHost(const WebSellerHost&) = delete;
  WebSellerHost& operator=(const WebSellerHost&) = delete;

 private:
  void OnShopWindow(const httplib::Request& req, bool into, httplib::Response& res);
  void OnTrace(const httplib::Request& req, httplib::Response& res);

  Shop& shop_;
  const SellerPageOptions options_;
};

}  // namespace marketsim
