#pragma once
// The marketplace's pages that the program opens in the desktop's browser, as the simulator plays
// them: the single sign-on entry "/member/loginByIm.do", which sends the browser on to the page
// named by its "url" parameter when that is a page of the simulated marketplace, and the pages
// themselves — the home page, the personal and seller-administration pages, the on-sale and sold
// lists, the shop design, the picture space and a supplier's distribution page — each a small
// page that says what it is.
namespace marketsim {

class Server;

class WebPagesHost {
 public:
  // Registers the handlers; `cookieDomain` (".taobao.localhost") bounds where the sign-on may send
  // the browser. The host must outlive the server's serving.
  explicit WebPagesHost(Server& server, const char* cookieDomain = ".taobao.localhost");
  WebPagesHost(const WebPagesHost&) = delete;
  WebPagesHost& operator=(const WebPagesHost&) = delete;
};

}  // namespace marketsim
