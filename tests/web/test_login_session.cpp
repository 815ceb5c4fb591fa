// Keeping the web session alive (quick-menu check, then a new key from the container) and
// ending it (log-out page, the marketplace cookies and the service's session texts).
#include <gtest/gtest.h>

#include "tests/web/test_login_support.h"

namespace logintest {
namespace {

using marketsim::CannedAnswer;

// One cookie's value in a "Cookie:" header value; empty when it is not there.
std::string CookieOf(const std::string& header, const std::string& name) {
  // Each ';'-separated piece is trimmed of leading spaces and must begin with exactly "name=", so
  // asking for "cookie2" never matches "xcookie2=". Example: for "a=1; cookie2=zz" the second
  // piece becomes "cookie2=zz" and "zz" comes back. A cookie with an empty value gives the same
  // empty result as one that is absent.
  size_t start = 0;
  while (start < header.size()) {
    size_t end = header.find(';', start);
    if (end == std::string::npos) end = header.size();
    std::string piece = header.substr(start, end - start);
    // start moves past the ';' before the piece is trimmed, so after the last piece it reaches
    // size() + 1 and the loop ends.
    start = end + 1;
    piece.erase(0, piece.find_first_not_of(' '));
    if (piece.compare(0, name.size() + 1, name + "=") == 0) return piece.substr(name.size() + 1);
  }
  return {};
}

TEST_F(WebLoginTest, RefreshSessionTakesANewKeyWithTheRenewedCookies) {
  LoginSeller();
  const tstring firstKey = service.SessionKey();
  // Clearing after the log-in leaves only what the refresh itself sends, which is why exactly one
  // quick-menu and one container request are expected.
  sim.ClearRequests();

  ASSERT_EQ(Hex(service.RefreshSession(nullptr)), Hex(rc::kOk));
  EXPECT_NE(service.SessionKey(), firstKey);
  EXPECT_EQ(sessions().NickOf(U8(service.SessionKey())), kSeller);

  const auto menu = RequestsTo("/json/quick_menu_data.htm");
  const auto container = RequestsTo("/container");
  ASSERT_EQ(menu.size(), 1u);
  ASSERT_EQ(container.size(), 1u);
  EXPECT_EQ(menu[0].method, "GET");
  EXPECT_EQ(menu[0].Header("Accept-Language"), "zh-cn");
  // The quick-menu answer renewed the form token; the container saw the renewed line.
  const std::string before = CookieOf(menu[0].Header("Cookie"), "_tb_token_");
  const std::string after = CookieOf(container[0].Header("Cookie"), "_tb_token_");
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  EXPECT_NE(before, after);
  EXPECT_EQ(CookieOf(menu[0].Header("Cookie"), "cookie2"),
            CookieOf(container[0].Header("Cookie"), "cookie2"));
  EXPECT_EQ("Cookie: " + container[0].Header("Cookie"), U8(service.CookieLine()));
}

// The cases show a case-sensitive match on "quickMenu" starting at index 1. "[quickMenu" passes
// whatever the first character is. "quickMenu:[]" fails because the word starts at index 0,
// "{quickMen" is cut short, and "{QuickMenu" differs in case. A failed check keeps the old key.
TEST_F(WebLoginTest, RefreshSessionPassesOnlyForQuickMenuFromTheSecondCharacter) {
  struct Case {
    const char* answer;
    ResultCode expected;
  };
  const Case cases[] = {
      {"{quickMenu:[{name:\"x\"}]}", rc::kOk},
      {"[quickMenu", rc::kOk},
      {"quickMenu:[]", rc::kFail},
      {"{quickMen", rc::kFail},
      {"{QuickMenu:[]}", rc::kFail},
      {"", rc::kFail},
  };
  LoginSeller();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const tstring keyBefore = service.SessionKey();
    sim.Script("/json/quick_menu_data.htm", CannedAnswer::Page(c.answer));
    EXPECT_EQ(Hex(service.RefreshSession(nullptr)), Hex(c.expected));
    if (c.expected == rc::kOk) {
      EXPECT_NE(service.SessionKey(), keyBefore);
    } else {
      EXPECT_EQ(service.SessionKey(), keyBefore);
    }
  }
}

TEST_F(WebLoginTest, RefreshSessionFailsBeforeTheFirstLogInAndAfterLogOut) {
  // With no web session, the refresh gives plain kFail rather than a network code.
  EXPECT_EQ(Hex(service.RefreshSession(nullptr)), Hex(rc::kFail));
  LoginSeller();
  ASSERT_EQ(Hex(service.Logout(0, nullptr)), Hex(rc::kOk));
  EXPECT_EQ(Hex(service.RefreshSession(nullptr)), Hex(rc::kFail));
  EXPECT_EQ(service.SessionKey(), u"");
}

// Both sides are checked: the host's live web sessions drop from 1 to 0, and on the client the
// cookie jar and the four session texts are all emptied.
TEST_F(WebLoginTest, LogoutEndsTheWebSessionAndForgetsTheSession) {
  LoginSeller();
  ASSERT_NE(JarText(), "");
  ASSERT_EQ(login->LiveWebSessions(), 1u);

  EXPECT_EQ(Hex(service.Logout(0, nullptr)), Hex(rc::kOk));
  const auto logout = RequestsTo("/member/logout.jhtml");
  ASSERT_EQ(logout.size(), 1u);
  EXPECT_EQ(logout[0].method, "GET");
  EXPECT_EQ(logout[0].target, "/member/logout.jhtml?f=top");
  EXPECT_EQ(logout[0].Header("Accept"), "*/*");
  EXPECT_EQ(logout[0].Header("Accept-Language"), "zh-cn");
  // The page got the web session's cookies from the transport's own store.
  EXPECT_NE(logout[0].Header("Cookie").find("cookie2="), std::string::npos);
  EXPECT_EQ(login->LiveWebSessions(), 0u);

  EXPECT_EQ(JarText(), "");
  EXPECT_EQ(service.SessionKey(), u"");
  EXPECT_EQ(service.CookieLine(), u"");
  EXPECT_EQ(service.Nick(), u"");
  EXPECT_EQ(service.Credential(), u"");
}

TEST_F(WebLoginTest, LogoutForgetsTheCookiesEvenWhenThePageFails) {
  LoginSeller();
  // The log-in host is moved to a closed port after the log-in, so only the log-out page fails to
  // connect. Its error is returned, yet the jar and session texts are still cleared.
  settings.login = T("http://login.taobao.localhost:" + std::to_string(ClosedPort()));
  EXPECT_EQ(Hex(service.Logout(0, nullptr)), Hex(rc::kConnectFailed));
  EXPECT_EQ(JarText(), "");
  EXPECT_EQ(service.SessionKey(), u"");
  EXPECT_EQ(service.Nick(), u"");
}

}  // namespace
}  // namespace logintest
