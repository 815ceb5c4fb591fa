#pragma once
// What the seller's web pages of the simulator share (the publish pages, the shop-window pages
// and the logistics trace): whose web session a request stands for, the marketplace's clock, and
// pages in the system code page (GB18030/GBK), as the marketplace writes them.
#include <httplib.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/marketsim/gateway_clock.h"

namespace marketsim {

// The nick of the live web session that a request's "Cookie:" header stands for; empty when it
// stands for none.
using WebSessionLookup = std::function<std::string(std::string_view cookieHeader)>;

struct SellerPageOptions {
  // Null: every request counts as the seeded seller's, logged in or not.
  WebSessionLookup webSessionNick;
  // Null: the system clock.
  GatewayClock clock;
};

// The nick a request acts for under the options; empty when it carries no live web session.
std::string RequestNick(const SellerPageOptions& options, const httplib::Request& request);
// The marketplace's time now, "YYYY-MM-DD hh:mm:ss".
std::string NowText(const SellerPageOptions& options);

// UTF-8 to the system code page and back.
std::string ToGbk(std::string_view utf8);
std::string FromGbk(std::string_view bytes);
// Quotes a UTF-8 text for an HTML attribute value or text.
std::string HtmlEscape(std::string_view utf8);
// A hidden form input, its value quoted (UTF-8), on a line of its own.
std::string HiddenInput(const std::string& name, const std::string& value);
// The first value of a field among a form's name and value pairs; empty when absent.
std::string FormValue(const std::vector<std::pair<std::string, std::string>>& pairs,
                      std::string_view name);
// The value of one cookie in a "Cookie:" header ("a=1; b=2" or "a=1;b=2"); empty when absent.
std::string CookieValue(std::string_view header, std::string_view name);

// Answers a page written in UTF-8 as a GBK page.
void AnswerGbkPage(httplib::Response& response, std::string_view utf8Html);
// The page a request without a live web session gets in place of the seller's page.
void AnswerLoginPage(httplib::Response& response);

}  // namespace marketsim
