#pragma once
// The marketplace's web log-in as the simulator plays it: the log-in post, checked against the
// member's password through the one-time ticket; the check-code picture and the code it shows;
// the web session that the log-in's cookies stand for; the log-out; the quick-menu data that
// only a live web session gets; and the session container, which turns a live web session into
// an open-platform session key from the gateway's session store.
//
// Answers are in the system code page (GB18030/GBK), as the marketplace's pages are.
#include <httplib.h>

#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace marketsim {

class Server;
class SecureServer;
class SessionStore;

struct WebAccount {
  std::string user;             // UTF-8
  std::string password;         // UTF-8, exactly as the ticket must be made from it
  bool needsCheckCode = false;  // every log-in of this member asks for a check code
  bool loginProtected = false;  // web log-in protection is on: every web log-in is refused
  std::string refusal;          // UTF-8; when set, every log-in is refused with this text
};

struct WebLoginOptions {
  // The same value as the shipped plug-in settings.
  std::string loginConstant = "simulator-login-constant";
  std::string cookieDomain = ".taobao.localhost";
  // How far the log-in's time stamp may be from the simulator's clock.
  int timeStampToleranceSeconds = 600;
};

// The texts of the refusals, as the log-in host answers them (UTF-8).
namespace login_answer {
inline constexpr std::string_view kWrongPassword = "fail|3501-您输入的密码和账户名不匹配";
inline constexpr std::string_view kNoSuchUser = "fail|5-该账户名不存在";
inline constexpr std::string_view kCheckCodeNeeded = "fail|3425-请输入验证码";
inline constexpr std::string_view kWrongCheckCode = "fail|1000-验证码错误，请重新输入";
inline constexpr std::string_view kProtected = "fail|3526-该账户已开启登录保护";
inline constexpr std::string_view kStale = "fail|11-登录请求已过期，请重新登录";
}  // namespace login_answer

class WebLoginHost {
 public:
  // Registers the log-in, log-out, quick-menu, session-container and check-code handlers on the
  // server. The host must outlive the servers' serving (stop them first).
  WebLoginHost(Server& server, SessionStore& sessions, WebLoginOptions options = {});
  WebLoginHost(const WebLoginHost&) = delete;
  WebLoginHost& operator=(const WebLoginHost&) = delete;

  // Serves the check-code picture on the secure server too; call before it starts.
  void ServeCheckCode(SecureServer& secure);
  // The checkout's check-code pictures share the log-in picture's path and are told apart by
  // their "sessionID": those go to this handler. Set before the servers serve.
  void PassCheckoutPictures(std::function<void(const httplib::Request&, httplib::Response&)> handler);

  // Adds a member or replaces the one of the same user name.
  void AddAccount(WebAccount account);

  // The code of the last picture served, until a log-in attempt uses it up; empty when none.
  std::string CurrentCheckCode() const;
  int CheckCodePicturesServed() const;
  size_t LiveWebSessions() const;
  // Forgets every web session, as a marketplace that timed them out would: their cookies then
  // stand for nobody.
  void DropWebSessions();

  // The nick of the web session the request's cookies stand for; empty when none is live.
  std::string WebSessionNick(std::string_view cookieHeader) const;

  // The single sign-on of a member's program: the token must be the MD5 of "cntaobao", the nick,
  // the time text and the member's credential, within the time tolerance. Opens a web session
  // for the member and returns the "Set-Cookie:" values that carry it; none when refused.
  std::vector<std::string> SignOn(std::string_view nick, std::string_view time, std::string_view token);

 private:
  struct Account {
    WebAccount settings;
    bool codeRequired = false;  // since a refused password, until the next accepted log-in
  };
  struct Verdict {
    std::string text;   // UTF-8
    std::string token;  // of the new web session; empty for a refusal
  };

  void OnLogin(const httplib::Request& req, httplib::Response& res);
  void OnLogout(const httplib::Request& req, httplib::Response& res);
  void OnQuickMenu(const httplib::Request& req, httplib::Response& res);
  void OnContainer(const httplib::Request& req, httplib::Response& res);
  void OnCheckCode(const httplib::Request& req, httplib::Response& res);

  Verdict Decide(const std::map<std::string, std::string>& form);
  std::string NewToken(size_t hexDigits);
  std::string NewTokenLocked(size_t hexDigits);  // with mutex_ held
  std::string CookieHeaderLine(std::string_view name, std::string_view value) const;

  SessionStore& sessions_;
  const WebLoginOptions options_;
  std::function<void(const httplib::Request&, httplib::Response&)> checkoutPictures_;

  mutable std::mutex mutex_;
  std::map<std::string, Account> accounts_;         // by user name
  std::map<std::string, std::string> webSessions_;  // session cookie → nick
  std::string currentCode_;
  int picturesServed_ = 0;
  std::mt19937_64 random_{std::random_device{}()};
};

}  // namespace marketsim
