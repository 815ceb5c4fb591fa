#include "tools/marketsim/web_pages.h"

#include <string>
#include <string_view>

#include "tools/marketsim/server.h"
#include "tools/marketsim/shop.h"
#include "tools/marketsim/web_buying_support.h"
#include "tools/marketsim/web_seller_session.h"

namespace marketsim {

namespace {

constexpr char kUtf8PageType[] = "text/html; charset=utf-8";

struct Page {
  const char* pattern;  // the path, as a regular expression
  const char* title;
};

constexpr Page kPages[] = {
    {"/", "淘宝网首页"},
    {"/my_taobao\\.htm", "我的淘宝"},
    {"/seller_admin\\.htm", "店铺管理平台"},
    {"/auction/goods/goods_on_sale\\.htm", "出售中的宝贝"},
    {"/trade/itemlist/list_sold_items\\.htm", "已卖出的宝贝"},
    {"/shop/design\\.htm", "店铺装修"},
    {"/picture/pictureIndex\\.htm", "图片空间"},
    {"/shop_home\\.htm", "供应商分销平台"},
    {"/mytaobao/postage/list_postages\\.htm", "运费模板"},
    {"/seller_admin-404\\.htm", "店铺分类管理"},
};

std::string PageText(std::string_view title) {
  std::string text = "<html><head><meta charset=\"utf-8\"><title>";
  text += HtmlEscape(title);
  text += "</title></head><body><h1>";
  text += HtmlEscape(title);
  text += "</h1><p>模拟淘宝网页面</p></body></html>";
  return text;
}

// The host of an http(s) address, without its port; empty for anything else.
std::string HostOf(std::string_view url) {
  size_t start = 0;
  if (url.substr(0, 7) == "http://") start = 7;
  else if (url.substr(0, 8) == "https://") start = 8;
  else return {};
  const size_t end = url.find_first_of(":/?#", start);
  return std::string(url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

WebPagesHost::WebPagesHost(Server& server, Shop& shop, const char* cookieDomain) {
  const std::string domain = cookieDomain;
  server.RegisterHandler("GET", "/member/loginByIm\\.do", [domain](const httplib::Request& req, httplib::Response& res) {
    const std::string target = req.get_param_value("url");
    const std::string host = HostOf(target);
    // Only pages of the simulated marketplace: the sign-on never sends a browser elsewhere.
    if (host.empty() || !EndsWith("." + host, domain)) {
      res.status = 400;
      res.set_content(PageText("无效的登录请求"), kUtf8PageType);
      return;
    }
    res.set_redirect(target);
  });
  for (const Page& page : kPages) {
    const std::string title = page.title;
    server.RegisterHandler("GET", page.pattern, [title](const httplib::Request&, httplib::Response& res) {
      res.set_content(PageText(title), kUtf8PageType);
    });
  }
  // Every item the marketplace holds, whatever its state: the seller opens the pages of goods in
  // stock as well as of goods on sale.
  server.RegisterHandler("GET", "/item\\.htm", [&shop](const httplib::Request& req, httplib::Response& res) {
    // The publish form sends the seller on to "?item_num_id=N"; the program's own links use "id".
    const uint64_t numIid = NumberOf(req.has_param("id") ? req.get_param_value("id")
                                                          : req.get_param_value("item_num_id"));
    const std::string title = shop.With([numIid](ShopData& data) {
      const Item* item = numIid != 0 ? data.FindItem(numIid) : nullptr;
      return item ? item->title : std::string();
    });
    if (title.empty()) {
      res.status = 404;
      res.set_content(PageText("宝贝不存在"), kUtf8PageType);
      return;
    }
    res.set_content(PageText(title), kUtf8PageType);
  });
}

}  // namespace marketsim
