/*
 * Answers the program's single sign-on and its picture-space list. OnSignOn checks the request's
 * fields and hands the nick, time and token to WebLoginHost::SignOn; when cookies come back, it
 * sets them and redirects to the target. OnPictureList finds the member through RequestNick and,
 * inside shop_.With, lists that member's pictures as tba:spaceImage links on a GBK page.
 */
#include "tools/marketsim/web_picture_space.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/marketsim/server.h"
#include "tools/marketsim/shop.h"
#include "tools/marketsim/web_login.h"

namespace marketsim {
namespace {

constexpr char kSignOnPath[] = "/member/loginByIm\\.do";
constexpr char kPictureListPath[] = "/auction/publish/tba_pic_list\\.htm";
constexpr std::string_view kUidPrefix = "cntaobao";

// Every byte but the unreserved ones as "%XX", so ":" and "/" too.
std::string PercentEncode(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(c);
    } else {
      // Four bytes hold the '%', two hex digits and the terminating NUL; b is unsigned, so bytes
      // at or above 0x80 print as exactly two digits.
      char escaped[4];
      std::snprintf(escaped, sizeof(escaped), "%%%02X", b);
      out += escaped;
    }
  }
  return out;
}

// rfind from position 0 can only match at the start, so this is a prefix test.
bool IsWebAddress(std::string_view url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

WebPictureSpaceHost::WebPictureSpaceHost(Server& server, Shop& shop, WebLoginHost& login, SellerPageOptions options)
    : shop_(shop), login_(login), options_(std::move(options)) {
  server.RegisterHandler("GET", kSignOnPath,
                         [this](const httplib::Request& req, httplib::Response& res) { OnSignOn(req, res); });
  server.RegisterHandler("GET", kPictureListPath,
                         [this](const httplib::Request& req, httplib::Response& res) { OnPictureList(req, res); });
}

void WebPictureSpaceHost::OnSignOn(const httplib::Request& req, httplib::Response& res) {
  const std::string uid = req.get_param_value("uid");
  // The target comes percent-encoded from its bytes in the system code page.
  const std::string target = FromGbk(req.get_param_value("url"));
  std::vector<std::string> cookies;
  // A uid of "cntaobaoalice" gives the nick "alice"; SignOn is reached only when the prefix, the
  // act and the target's scheme all pass.
  if (uid.rfind(kUidPrefix, 0) == 0 && req.get_param_value("act") == "SignIn" && IsWebAddress(target)) {
    cookies = login_.SignOn(std::string_view(uid).substr(kUidPrefix.size()), req.get_param_value("time"),
                            req.get_param_value("token"));
  }
  // Empty both when the checks above fail and when SignOn refuses the token, and both cases get
  // the log-in page.
  if (cookies.empty()) {
    AnswerLoginPage(res);
    return;
  }
  // Headers form a multimap, so each cookie goes out as its own Set-Cookie line.
  for (const std::string& cookie : cookies) res.headers.emplace("Set-Cookie", cookie);
  res.set_redirect(target);
}

void WebPictureSpaceHost::OnPictureList(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = RequestNick(options_, req);
  if (nick.empty()) {
    AnswerLoginPage(res);
    return;
  }
  std::string page = "<html><head><title>图片空间</title></head><body><h3>" + HtmlEscape(nick) +
                     " 的图片空间</h3><p><a id=\"close\" href=\"tba:windowclose\">关闭</a></p><ul>";
  shop_.With([&](const ShopData& data) {
    for (const Picture& picture : data.pictures) {
      // Only the signed-in member's pictures that are not deleted are listed; with none, the page
      // still carries its close link.
      if (picture.nick != nick || picture.deleted) continue;
      const std::string address = data.SpacePictureUrl(picture.key);
      page += "<li><a class=\"pick\" href=\"tba:spaceImage=" + PercentEncode(address) + "\"><img src=\"" +
              HtmlEscape(address) + "\" width=\"80\" height=\"80\" alt=\"" + HtmlEscape(picture.title) + "\"></a>" +
              HtmlEscape(picture.title) + "</li>";
    }
  });
  AnswerGbkPage(res, page + "</ul></body></html>");
}

}  // namespace marketsim
