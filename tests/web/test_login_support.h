#pragma once
// What the web log-in tests share: the simulator with its log-in host and secure check-code
// host, a service object pointed at them, members with known passwords, and small helpers that
// read addresses and bodies back (with the TLS library's MD5, independent of the plug-in's).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pelmora/service.h"
#include "pelmora/settings.h"
#include "tests/test_text.h"
#include "tools/marketsim/gateway.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/shop_sessions.h"
#include "tools/marketsim/web_login.h"
#include "tools/marketsim/web_login_tls.h"

namespace logintest {

using test_text::T;
using test_text::U8;
// UTF-8 to the system code page and back.
std::string Gbk(std::string_view utf8);
std::string FromGbk(std::string_view bytes);
using test_text::Hex;
std::string Md5Hex(std::string_view bytes);
std::string PercentDecode(std::string_view text);
// name=value pieces of a query or form, in order, names and values percent-decoded.
std::vector<std::pair<std::string, std::string>> SplitForm(std::string_view text);

// The members the simulator knows (UTF-8). The seller is the gateway's seeded seller.
inline constexpr char kSeller[] = "测试卖家";
inline constexpr char kSellerPassword[] = "s3ller-pass";
inline constexpr char kCodeUser[] = "code_user";  // every log-in asks for a check code
inline constexpr char kCodeUserPassword[] = "codepass";
inline constexpr char kProtectedUser[] = "guarded_user";
inline constexpr char kFrozenUser[] = "frozen_user";
inline constexpr char kFrozenText[] = "fail|4001-该账户已被冻结";
inline constexpr char kLoginConstant[] = "simulator-login-constant";

// A member of the log-in host with nothing but a password.
marketsim::WebAccount Member(const std::string& user, const std::string& password);

// The credential the plug-in must keep for a password: MD5 of the inner digest.
std::string ExpectedCredential(std::string_view passwordUtf8);

class WebLoginTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // "http://<kind>.taobao.localhost:<port>" of the plain simulator.
  std::string Named(const std::string& kind) const;
  // A port on 127.0.0.1 where nothing listens.
  static int ClosedPort();

  // Slot 13 with the given texts (UTF-8).
  ResultCode LoginWithCode(const std::string& user, const std::string& password,
                           const std::string& code = "");
  void LoginSeller();

  std::vector<marketsim::RecordedRequest> RequestsTo(const std::string& path) const;
  // The marketplace cookies the plug-in's jar holds.
  std::string JarText() const;
  tstring LastErrorText();

  // The gateway's session store, from which the session container hands out keys.
  marketsim::SessionStore& sessions() { return gateway->shop().sessions(); }

  marketsim::Server sim;
  marketsim::SecureServer secure{MARKETSIM_TLS_CERT_FILE, MARKETSIM_TLS_KEY_FILE};
  std::unique_ptr<marketsim::Gateway> gateway;
  std::unique_ptr<marketsim::WebLoginHost> login;
  PelmoraSettings settings;
  CTBService service;
};

}  // namespace logintest
