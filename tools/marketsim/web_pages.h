#pragma once
// The marketplace's pages that the program opens in the desktop's browser, as the simulator plays
// them: the single sign-on entry "/member/loginByIm.do", which sends the browser on to the page
// named by its "url" parameter when that is a page of the simulated marketplace, and the pages
// themselves — the home page, the personal and seller-administration pages, the on-sale and sold
// lists, the shop design, the picture space, a supplier's distribution page, the postage list and
// the shop-category page — each a small page that says what it is — and the item page of every
// item the shop holds ("/item.htm?id=N", or "?item_num_id=N" as the publish form sends it, with
// the item's title; "not found" for any other id).
namespace marketsim {

class Server;
class Shop;

class WebPagesHost {
 public:
  // Registers the handlers; `cookieDomain` (".taobao.localhost") bounds where the sign-on may send
  // the browser. The host and the shop must outlive the server's serving.
  WebPagesHost(Server& server, Shop& shop, const char* cookieDomain = ".taobao.localhost");
  WebPagesHost(const WebPagesHost&) = delete;
  WebPagesHost& operator=(const WebPagesHost&) = delete;
};

}  // namespace marketsim
