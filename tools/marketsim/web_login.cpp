/*
 * Serves the marketplace's web log-in for accounts added with AddAccount: it hands out session
 * cookies and answers the pages that need a live session. OnLogin passes the parsed form to
 * Decide. Decide checks the time stamp, the account's settings, a one-use picture code and an MD5
 * ticket, and on success records a random token in webSessions_. OnQuickMenu, OnContainer and
 * OnLogout find the nick through the cookie2 token in that same map, and SignOn opens a session
 * from a signed nick and time instead of a form. One mutex guards the accounts, the sessions, the
 * current code and the random generator, so NewTokenLocked is for callers that already hold it.
 */
#include "tools/marketsim/web_login.h"

#include <openssl/evp.h>

#include <cctype>
#include <ctime>
#include <utility>

#include "platform/codepage.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/shop_sessions.h"
#include "tools/marketsim/web_login_picture.h"
#include "tools/marketsim/web_login_tls.h"
#include "tools/marketsim/web_seller_session.h"

namespace marketsim {
namespace {

// cookie2 carries the session token that WebSessionNick looks up. _tb_token_ is a fresh form token
// set beside it.
constexpr char kSessionCookie[] = "cookie2";
constexpr char kTokenCookie[] = "_tb_token_";
constexpr char kLoginPageType[] = "text/html; charset=GBK";

// UTF-8 to GB936 by way of UTF-16. The pages are sent this way, and the password is hashed this
// way when the ticket is built.
std::string ToPage(std::string_view utf8) {
  return platform::Utf16ToGb936(platform::Utf8ToUtf16(utf8));
}

std::string FromPage(std::string_view bytes) {
  return platform::Utf16ToUtf8(platform::Gb936ToUtf16(bytes));
}

// Checked with the TLS library's MD5, not the plug-in's own.
std::string Md5Hex(std::string_view bytes) {
  // Lowercase hex of the digest, two characters per byte, so 32 characters for MD5.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0F]);
  }
  return hex;
}

int LoginHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '+' becomes a space and a %XX escape becomes its byte; a bad or cut-off escape is kept as it
// stands. For example, "a%2Bb+c" gives "a+b c".
std::string LoginFormDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && LoginHexDigit(text[i + 1]) >= 0 &&
               LoginHexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(LoginHexDigit(text[i + 1]) * 16 + LoginHexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Name to value; a name stands before the first "=" of its piece, so "version==4.6.0.4" gives
// the value "=4.6.0.4".
std::map<std::string, std::string> ParseForm(std::string_view body) {
  std::map<std::string, std::string> form;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view piece = body.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      form[LoginFormDecode(piece)];
    } else {
      form[LoginFormDecode(piece.substr(0, eq))] = LoginFormDecode(piece.substr(eq + 1));
    }
  }
  return form;
}

std::string FormField(const std::map<std::string, std::string>& form, const std::string& name) {
  auto it = form.find(name);
  return it != form.end() ? it->second : std::string();
}

// Lengths must match, then letters are compared ignoring ASCII case, so a typed "ab12" equals
// "AB12".
bool CheckCodeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Seconds since 1970 of a log-in time stamp: milliseconds whose last three digits are zero.
bool ReadTimeStamp(std::string_view stamp, long long& seconds) {
  if (stamp.size() < 4 || stamp.size() > 16 || stamp.substr(stamp.size() - 3) != "000")
    return false;
  seconds = 0;
  for (char c : stamp.substr(0, stamp.size() - 3)) {
    if (c < '0' || c > '9') return false;
    seconds = seconds * 10 + (c - '0');
  }
  return true;
}

}  // namespace

WebLoginHost::WebLoginHost(Server& server, SessionStore& sessions, WebLoginOptions options)
    : sessions_(sessions), options_(std::move(options)) {
  using httplib::Request;
  using httplib::Response;
  // The paths are regular expressions, hence the escaped dots.
  server.RegisterHandler("POST", "/member/loginByCl\\.do",
                         [this](const Request& req, Response& res) { OnLogin(req, res); });
  server.RegisterHandler("GET", "/member/logout\\.jhtml",
                         [this](const Request& req, Response& res) { OnLogout(req, res); });
  server.RegisterHandler("GET", "/json/quick_menu_data\\.htm",
                         [this](const Request& req, Response& res) { OnQuickMenu(req, res); });
  server.RegisterHandler("POST", "/container",
                         [this](const Request& req, Response& res) { OnContainer(req, res); });
  server.RegisterHandler("GET", "/auction/checkcode",
                         [this](const Request& req, Response& res) { OnCheckCode(req, res); });
}

// The same check-code handler, served over the secure server as well.
void WebLoginHost::ServeCheckCode(SecureServer& secure) {
  secure.Get("/auction/checkcode",
             [this](const httplib::Request& req, httplib::Response& res) { OnCheckCode(req, res); });
}

// Once set, picture requests that carry sessionID, like the buy-now order page's, go to this
// handler, and the log-in code is left alone.
void WebLoginHost::PassCheckoutPictures(
    std::function<void(const httplib::Request&, httplib::Response&)> handler) {
  checkoutPictures_ = std::move(handler);
}

void WebLoginHost::AddAccount(WebAccount account) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The name is copied first because account is moved into the map's value. An account with the
  // same user replaces the old one.
  std::string user = account.user;
  accounts_[std::move(user)] = Account{std::move(account)};
}

std::string WebLoginHost::CurrentCheckCode() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return currentCode_;
}

int WebLoginHost::CheckCodePicturesServed() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return picturesServed_;
}

size_t WebLoginHost::LiveWebSessions() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return webSessions_.size();
}

// Ends every web session, so each later cookie lookup finds no nick until someone logs in again.
void WebLoginHost::DropWebSessions() {
  std::lock_guard<std::mutex> guard(mutex_);
  webSessions_.clear();
}

// Both cookies are set only when Decide returned a token; otherwise the page carries just the
// verdict's message.
void WebLoginHost::OnLogin(const httplib::Request& req, httplib::Response& res) {
  const Verdict verdict = Decide(ParseForm(req.body));
  if (!verdict.token.empty()) {
    res.headers.emplace("Set-Cookie", CookieHeaderLine(kSessionCookie, verdict.token));
    res.headers.emplace("Set-Cookie", CookieHeaderLine(kTokenCookie, NewToken(12)));
  }
  res.set_content(ToPage(verdict.text), kLoginPageType);
}

// A missing or unknown cookie erases nothing, and the answer is the same either way.
void WebLoginHost::OnLogout(const httplib::Request& req, httplib::Response& res) {
  const std::string token = CookieValue(req.get_header_value("Cookie"), kSessionCookie);
  {
    std::lock_guard<std::mutex> guard(mutex_);
    webSessions_.erase(token);
  }
  res.set_content(ToPage("<html><body>您已退出登录</body></html>"), kLoginPageType);
}

// The data of a live web session is an object whose first member is quickMenu. The answer
// renews the form token, as the marketplace's pages do.
void WebLoginHost::OnQuickMenu(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = WebSessionNick(req.get_header_value("Cookie"));
  if (nick.empty()) {
    res.set_content("{login:false}", kLoginPageType);
    return;
  }
  res.headers.emplace("Set-Cookie", CookieHeaderLine(kTokenCookie, NewToken(12)));
  res.set_content(
      ToPage("{quickMenu:[{name:\"已卖出的宝贝\"},{name:\"出售中的宝贝\"}],nick:\"" + nick + "\"}"),
      kLoginPageType);
}

// Needs a live session and a tid of exactly "26". The key comes from SessionStore for the nick and
// is signed with its own MD5, while top_appkey and top_parameters are sent empty.
void WebLoginHost::OnContainer(const httplib::Request& req, httplib::Response& res) {
  const std::string nick = WebSessionNick(req.get_header_value("Cookie"));
  if (nick.empty() || FormField(ParseForm(req.body), "tid") != "26") {
    res.set_content(ToPage("<html><body>登录超时，请重新登录</body></html>"), kLoginPageType);
    return;
  }
  const std::string key = sessions_.Issue(nick);
  res.set_content(
      "top_appkey=&top_session=" + key + "&top_sign=" + Md5Hex(key) + "&top_parameters=",
      kLoginPageType);
}

// Without a checkout handler, each picture draws a new code from 1000 to 9999 and replaces
// currentCode_, so only the newest picture's code is accepted.
void WebLoginHost::OnCheckCode(const httplib::Request& req, httplib::Response& res) {
  if (checkoutPictures_ && req.has_param("sessionID")) {
    checkoutPictures_(req, res);
    return;
  }
  std::string code;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    code = std::to_string(1000 + random_() % 9000);
    currentCode_ = code;
    ++picturesServed_;
  }
  res.set_content(CheckCodePicture(code), "image/jpeg");
}

// The checks run in a fixed order: time stamp, account, protection, refusal, picture code, then
// ticket. The first that fails names the answer, and only the ticket check changes codeRequired.
WebLoginHost::Verdict WebLoginHost::Decide(const std::map<std::string, std::string>& form) {
  const std::string stamp = FormField(form, "timestamp");
  long long seconds = 0;
  const long long now = static_cast<long long>(std::time(nullptr));
  // The stamp must fall within timeStampToleranceSeconds on either side of the server's clock.
  if (!ReadTimeStamp(stamp, seconds) || seconds < now - options_.timeStampToleranceSeconds ||
      seconds > now + options_.timeStampToleranceSeconds) {
    return Verdict{std::string(login_answer::kStale), {}};
  }
  const std::string user = FromPage(FormField(form, "TPL_username"));

  std::lock_guard<std::mutex> guard(mutex_);
  auto found = accounts_.find(user);
  if (found == accounts_.end()) return Verdict{std::string(login_answer::kNoSuchUser), {}};
  Account& account = found->second;
  if (account.settings.loginProtected) return Verdict{std::string(login_answer::kProtected), {}};
  if (!account.settings.refusal.empty()) return Verdict{account.settings.refusal, {}};

  // codeRequired is set by a wrong password, so the attempt after one must carry a picture code.
  // If no picture was drawn since the last attempt, expected is empty and any typed code is wrong.
  if (account.settings.needsCheckCode || account.codeRequired) {
    // A picture's code serves one attempt, right or wrong.
    const std::string expected = std::exchange(currentCode_, std::string());
    const std::string typed = FormField(form, "TPL_checkcode");
    if (typed.empty()) return Verdict{std::string(login_answer::kCheckCodeNeeded), {}};
    if (expected.empty() || !CheckCodeEquals(typed, expected)) {
      return Verdict{std::string(login_answer::kWrongCheckCode), {}};
    }
  }

  const std::string password = ToPage(account.settings.password);
  // ticket = md5hex(stamp as posted + md5hex(loginConstant + GB936 password)). A mismatch makes
  // the next attempt need a picture code.
  const std::string ticket = Md5Hex(stamp + Md5Hex(options_.loginConstant + password));
  if (FormField(form, "ticket") != ticket) {
    account.codeRequired = true;
    return Verdict{std::string(login_answer::kWrongPassword), {}};
  }
  account.codeRequired = false;
  // The Locked form is used because the mutex is already held here.
  std::string token = NewTokenLocked(32);
  webSessions_[token] = user;
  return Verdict{"ok|" + user, std::move(token)};
}

// time is in seconds, and "000" is appended so ReadTimeStamp's millisecond rules apply. The token
// must be md5hex(a fixed prefix + nick + time + md5hex(md5hex(loginConstant + GB936 password))).
// The result is the two Set-Cookie lines, or empty on any failure.
std::vector<std::string> WebLoginHost::SignOn(std::string_view nick, std::string_view time,
                                              std::string_view token) {
  long long seconds = 0;
  const long long now = static_cast<long long>(std::time(nullptr));
  if (!ReadTimeStamp(std::string(time) + "000", seconds) || seconds < now - options_.timeStampToleranceSeconds ||
      seconds > now + options_.timeStampToleranceSeconds) {
    return {};
  }
  std::lock_guard<std::mutex> guard(mutex_);
  auto found = accounts_.find(std::string(nick));
  if (found == accounts_.end()) return {};
  const std::string credential = Md5Hex(Md5Hex(options_.loginConstant + ToPage(found->second.settings.password)));
  if (token != Md5Hex("cntaobao" + std::string(nick) + std::string(time) + credential)) return {};
  std::string session = NewTokenLocked(32);
  webSessions_[session] = found->first;
  return {CookieHeaderLine(kSessionCookie, session), CookieHeaderLine(kTokenCookie, NewTokenLocked(12))};
}

std::string WebLoginHost::NewToken(size_t hexDigits) {
  std::lock_guard<std::mutex> guard(mutex_);
  return NewTokenLocked(hexDigits);
}

std::string WebLoginHost::NewTokenLocked(size_t hexDigits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  // Each digit is random_() % 16, giving hexDigits lowercase hex characters.
  for (size_t i = 0; i < hexDigits; ++i) token.push_back(kHex[random_() % 16]);
  return token;
}

// A missing or unknown cookie gives an empty nick, which every caller treats as not logged in.
std::string WebLoginHost::WebSessionNick(std::string_view cookieHeader) const {
  const std::string token = CookieValue(cookieHeader, kSessionCookie);
  std::lock_guard<std::mutex> guard(mutex_);
  auto found = webSessions_.find(token);
  return found != webSessions_.end() ? found->second : std::string();
}

// Every cookie gets the configured domain and path "/", so it reaches all of this host's pages.
std::string WebLoginHost::CookieHeaderLine(std::string_view name, std::string_view value) const {
  return std::string(name) + "=" + std::string(value) + "; Domain=" + options_.cookieDomain +
         "; Path=/";
}

}  // namespace marketsim
