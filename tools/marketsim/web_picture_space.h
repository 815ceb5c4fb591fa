#pragma once
// The picture space as the seller's program browses it, in the simulator:
//  - the single sign-on "/member/loginByIm.do?...&url=<target>" of the log-in host: with a token
//    that the member's credential gives, it opens a web session and redirects to the target;
//  - the picture list page "/auction/publish/tba_pic_list.htm", for a live web session: the
//    member's pictures, each a link "tba:spaceImage=<percent-encoded address>" that answers the
//    program with the picture's address, and a link "tba:windowclose" that closes it.
#include <httplib.h>

#include "tools/marketsim/web_seller_session.h"

namespace marketsim {

class Server;
class Shop;
class WebLoginHost;

class WebPictureSpaceHost {
 public:
  // Registers the handlers. The hosts and the shop must outlive the server's serving.
  WebPictureSpaceHost(Server& server, Shop& shop, WebLoginHost& login, SellerPageOptions options = {});
  WebPictureSpaceHost(const WebPictureSpaceHost&) = delete;
  WebPictureSpaceHost& operator=(const WebPictureSpaceHost&) = delete;

 private:
  void OnSignOn(const httplib::Request& req, httplib::Response& res);
  void OnPictureList(const httplib::Request& req, httplib::Response& res);

  Shop& shop_;
  WebLoginHost& login_;
  const SellerPageOptions options_;
};

}  // namespace marketsim
