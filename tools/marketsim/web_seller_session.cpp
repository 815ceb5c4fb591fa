/*
 * Helpers shared by the seller pages: finding whose session a request stands for, the
 * marketplace's time as text, code-page conversion, HTML escaping, form and cookie lookups, and
 * GBK page answers. They keep no state of their own. Only RequestNick and NowText read the
 * options, and code-page conversion goes through UTF-16 using the platform routines.
 */
#include "tools/marketsim/web_seller_session.h"

#include "platform/codepage.h"
#include "tools/marketsim/shop.h"

namespace marketsim {

std::string RequestNick(const SellerPageOptions& options, const httplib::Request& request) {
  // Without a lookup every request acts for Shop::kSellerNick, cookie or not. With one, a request
  // without a Cookie header hands the lookup an empty text.
  if (!options.webSessionNick) return std::string(Shop::kSellerNick);
  return options.webSessionNick(request.get_header_value("Cookie"));
}

std::string NowText(const SellerPageOptions& options) {
  // A set clock replaces SystemSeconds, so every page stamps the same time source.
  return MarketTimeText(options.clock ? options.clock() : SystemSeconds());
}

std::string ToGbk(std::string_view utf8) {
  // Both directions pass through UTF-16, with code page 936 standing for GBK.
  return platform::Utf16ToGb936(platform::Utf8ToUtf16(utf8));
}

std::string FromGbk(std::string_view bytes) {
  return platform::Utf16ToUtf8(platform::Gb936ToUtf16(bytes));
}

// The single quote is left as it is, so the result suits double-quoted attributes such as
// HiddenInput's.
std::string HtmlEscape(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string HiddenInput(const std::string& name, const std::string& value) {
  return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + HtmlEscape(value) + "\">\n";
}

std::string FormValue(const std::vector<std::pair<std::string, std::string>>& pairs,
                      std::string_view name) {
  // The first pair with the name wins; later duplicates are ignored.
  for (const auto& [n, v] : pairs) {
    if (n == name) return v;
  }
  return std::string();
}

std::string CookieValue(std::string_view header, std::string_view name) {
  size_t start = 0;
  while (start < header.size()) {
    size_t end = header.find(';', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view piece = header.substr(start, end - start);
    // The cursor moves past the semicolon before the piece is trimmed. Only leading spaces are
    // dropped and the name must match exactly, case included. "a=1; b=2" asked for "b" gives "2",
    // but a piece "b =2" would not match.
    start = end + 1;
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    const size_t eq = piece.find('=');
    if (eq != std::string_view::npos && piece.substr(0, eq) == name) {
      return std::string(piece.substr(eq + 1));
    }
  }
  return std::string();
}

void AnswerGbkPage(httplib::Response& response, std::string_view utf8Html) {
  response.set_content(ToGbk(utf8Html), "text/html; charset=GBK");
}

void AnswerLoginPage(httplib::Response& response) {
  AnswerGbkPage(response,
                "<html><head><title>会员登录</title></head><body>"
                "<div class=\"login-box\">您还没有登录，请先登录后再操作。</div></body></html>");
}

}  // namespace marketsim
