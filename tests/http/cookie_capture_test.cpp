// Cookies on the wire: Set-Cookie of the final answer into the jar (with the answering host),
// the jar's line sent as it is, the session's own store for requests without a line, and the
// stored cookie "t" of the home page.
#include <gtest/gtest.h>

#include <string>

#include "tests/http/http_test_support.h"

namespace {

using httptest::Hex;
using httptest::T;
using httptest::U8;
using marketsim::CannedAnswer;

class CookieCaptureTest : public httptest::SimulatorTest {
 protected:
  void SetUp() override {
    SimulatorTest::SetUp();
    session.SetTaobaoDomain(u".shop.localhost");
  }

  static CannedAnswer LoginAnswer() {
    return CannedAnswer::Page("welcome")
        .WithHeader("Set-Cookie", "_tb_token_=e3b; Domain=.shop.localhost; Path=/")
        .WithHeader("Set-Cookie", "cookie2=1f2e; domain=.shop.localhost; HttpOnly")
        .WithHeader("Set-Cookie", "planted=1; Domain=.other.localhost")
        .WithHeader("Set-Cookie", "hostonly=2; Path=/");
  }

  ResultCode GetFrom(const std::string& base, const std::string& path, const char16_t* cookieLine,
                     bool captureCookies) {
    const tstring url = T(base + path);
    return session.Get(url.c_str(), cookieLine, answer, nullptr, captureCookies);
  }

  std::string answer;
};

TEST_F(CookieCaptureTest, SetCookieOfTheAnswerReachesTheJarForItsHost) {
  struct Case {
    std::string base;
    bool capture;
    const char* expected;
  };
  const Case cases[] = {
      {NamedBase("login.shop.localhost"), true, "_tb_token_=e3b;cookie2=1f2e"},
      // An answer from a host outside the domain cannot set the domain's cookies.
      {sim.BaseUrl(), true, ""},
      {NamedBase("login.shop.localhost"), false, ""},
  };
  for (const Case& c : cases) {
    session.RemoveTaobaoGroup();
    sim.Script("/member/login.jhtml", LoginAnswer());
    ASSERT_EQ(GetFrom(c.base, "/member/login.jhtml", nullptr, c.capture), rc::kOk);
    EXPECT_EQ(U8(session.GetTaobaoCookieText()), c.expected) << c.base << " capture " << c.capture;
  }
}

TEST_F(CookieCaptureTest, OnlyTheFinalAnswerOfARedirectChainIsCaptured) {
  const std::string base = NamedBase("login.shop.localhost");
  sim.Script("/hop", CannedAnswer::Redirect("/land").WithHeader("Set-Cookie", "hop=1; Domain=.shop.localhost"));
  sim.Script("/land", CannedAnswer::Page("landed").WithHeader("Set-Cookie", "land=2; Domain=.shop.localhost"));
  ASSERT_EQ(GetFrom(base, "/hop", nullptr, true), rc::kOk);
  EXPECT_EQ(answer, "landed");
  EXPECT_EQ(U8(session.GetTaobaoCookieText()), "land=2");
}

TEST_F(CookieCaptureTest, JarLineIsSentVerbatimAndAlone) {
  const std::string base = NamedBase("login.shop.localhost");
  sim.Script("/member/login.jhtml", LoginAnswer());
  ASSERT_EQ(GetFrom(base, "/member/login.jhtml", nullptr, true), rc::kOk);
  const tstring line = u"Cookie: " + session.GetTaobaoCookieText();
  const tstring host = T("container.shop.localhost:" + std::to_string(sim.port()));
  ASSERT_EQ(session.Post(nullptr, u"tid=26", host.c_str(), u"/container?", nullptr, line.c_str(), answer, nullptr,
                         false),
            rc::kOk);
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The session's own store holds "hostonly" and the domain cookies too; none of it is added.
  EXPECT_EQ(requests[1].HeaderCount("Cookie"), 1u);
  EXPECT_EQ(requests[1].Header("Cookie"), "_tb_token_=e3b;cookie2=1f2e");
  EXPECT_EQ(requests[1].body, "tid=26");
}

TEST_F(CookieCaptureTest, RequestWithACookieLineNeitherReadsNorWritesTheOwnStore) {
  sim.Script("/set", CannedAnswer::Page("").WithHeader("Set-Cookie", "s=1; Path=/"));
  sim.Script("/with-line", CannedAnswer::Page("").WithHeader("Set-Cookie", "leak=1; Path=/"));
  ASSERT_EQ(Fetch("/set", answer), rc::kOk);
  ASSERT_EQ(Fetch("/check", answer), rc::kOk);
  ASSERT_EQ(session.Get(Url("/with-line").c_str(), u"Cookie: x=9", answer, nullptr, false), rc::kOk);
  ASSERT_EQ(Fetch("/check", answer), rc::kOk);

  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].Header("Cookie"), "s=1");  // the own store serves requests without a line
  EXPECT_EQ(requests[2].HeaderCount("Cookie"), 1u);
  EXPECT_EQ(requests[2].Header("Cookie"), "x=9");
  EXPECT_EQ(requests[3].Header("Cookie"), "s=1");  // "leak" was not stored
}

TEST_F(CookieCaptureTest, StoredCookieTOfTheHomePage) {
  struct Case {
    const char* setter;  // host that answers with the cookie
    const char* setCookie;
    const char* expected;
  };
  const Case cases[] = {
      {"login.shop.localhost", "t=9f8e7d; Domain=.shop.localhost; Path=/", "9f8e7d"},
      {"www.shop.localhost", "t=hostonly; Path=/", "hostonly"},
      // Cookies of another site, or of a path below the home page, are not the home page's.
      {"www.other.localhost", "t=foreign; Path=/", ""},
      {"www.shop.localhost", "t=deep; Path=/member", ""},
      {"www.shop.localhost", "cna=1; Path=/", ""},
  };
  for (const Case& c : cases) {
    CHttpSession fresh{httptest::ShortTimeouts()};
    HttpOptions options = fresh.options();
    options.homePageUrl = T(NamedBase("www.shop.localhost") + "/");
    fresh.Configure(options);
    sim.Script("/set", CannedAnswer::Page("").WithHeader("Set-Cookie", c.setCookie));
    const tstring url = T(NamedBase(c.setter) + "/set");
    ASSERT_EQ(fresh.Get(url.c_str(), nullptr, answer, nullptr, false), rc::kOk);
    EXPECT_EQ(U8(fresh.GetStoredCookieT()), c.expected) << c.setter << " " << c.setCookie;
  }
}

TEST_F(CookieCaptureTest, StoredCookieTWithoutHomePageIsEmpty) {
  sim.Script("/set", CannedAnswer::Page("").WithHeader("Set-Cookie", "t=1; Path=/"));
  ASSERT_EQ(Fetch("/set", answer), rc::kOk);
  EXPECT_EQ(U8(session.GetStoredCookieT()), "");
}

}  // namespace
