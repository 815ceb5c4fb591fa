// The cookie jar: Set-Cookie parsing, the Domain check against the answering host, groups per
// domain and the marketplace domain's cookie text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/http/cookie_jar.h"
#include "tests/http/http_test_support.h"

namespace {

using httptest::T;
using httptest::U8;

// Lets a test look at the groups the jar built.
class InspectableJar : public CCookieJar {
 public:
  std::vector<std::string> GroupDomains() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> domains;
    for (const tag_CookieGroup& g : groups_) domains.push_back(U8(g.domain));
    return domains;
  }
  std::string DefaultGroupText() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::string text;
    for (const tag_CookieEntry& c : defaultGroup_.cookies) text += U8(c.name) + "=" + U8(c.value) + ";";
    return text;
  }
};

struct ParseCase {
  const char* label;
  const char* text;
  bool found;
  const char* name;
  const char* value;
  const char* domain;
  const char* path;
  const char* expires;
};

class ParseSetCookieTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseSetCookieTest, SplitsCookieAndAttributes) {
  const ParseCase& c = GetParam();
  tag_CookieEntry cookie;
  EXPECT_EQ(CCookieJar::ParseSetCookie(T(c.text), cookie), c.found);
  if (!c.found) return;
  EXPECT_EQ(U8(cookie.name), c.name);
  EXPECT_EQ(U8(cookie.value), c.value);
  EXPECT_EQ(U8(cookie.domain), c.domain);
  EXPECT_EQ(U8(cookie.path), c.path);
  EXPECT_EQ(U8(cookie.expires), c.expires);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseSetCookieTest,
    ::testing::Values(
        ParseCase{"AllAttributes", "cookie2=1f2e; Path=/; Domain=.taobao.com; Expires=Wed, 01-Jan-2031 00:00:00 GMT", true,
                  "cookie2", "1f2e", ".taobao.com", "/", "Wed, 01-Jan-2031 00:00:00 GMT"},
        // A blank before the attribute and a capital letter in it: still the path; the name
        // keeps its case.
        ParseCase{"AttributeNameWithoutCase", "MyName=v; PATH=/x", true, "MyName", "v", "", "/x", ""},
        // A later name keeps its blank as it stands.
        ParseCase{"AttributeNameWithoutBlanks", " P ath=/y; Tok=1", true, " Tok", "1", "", "/y", ""},
        // Attributes only: no cookie.
        ParseCase{"AttributesOnly", "path=/; domain=.taobao.com", false, "", "", "", "", ""},
        ParseCase{"Empty", "", false, "", "", "", "", ""},
        // Flags without "=" and pieces that begin with "=" are dropped.
        ParseCase{"FlagsAndNamelessPieces", "secure;=junk;a=b; HttpOnly", true, "a", "b", "", "", ""},
        // Empty pieces are skipped.
        ParseCase{"EmptyPiece", "a=b;;path=/z", true, "a", "b", "", "/z", ""},
        // The first pair is the cookie; later unknown pairs never rename it.
        ParseCase{"FirstPairIsTheCookie", "sid=9; Max-Age=3600; SameSite=Lax; other=2", true, "sid", "9", "", "", ""},
        ParseCase{"EmptyValue", "a=; path=/", true, "a", "", "", "/", ""},
        ParseCase{"ValueWithEquals", "a=b=c", true, "a", "b=c", "", "", ""},
        // Values stand as they are; only the attribute name is normalised.
        ParseCase{"ValueAsItStands", "k= v ; domain=.x.com", true, "k", " v ", ".x.com", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

struct AddCase {
  const char* label;
  const char* text;
  const char* host;
  int result;
};

class AddSetCookieTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddSetCookieTest, AcceptsDomainOnlyForTheAnsweringHost) {
  const AddCase& c = GetParam();
  CCookieJar jar;
  EXPECT_EQ(jar.AddSetCookie(T(c.text), T(c.host)), c.result) << c.text << " from " << c.host;
  // Nothing refused may reach the marketplace domain's text.
  if (c.result != 0) {
    EXPECT_EQ(U8(jar.GetTaobaoCookieText()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AddSetCookieTest,
    ::testing::Values(AddCase{"NoDomain", "a=1", "www.taobao.com", 1},
                      AddCase{"SubdomainHost", "a=1; domain=.taobao.com", "www.taobao.com", 0},
                      AddCase{"DomainItself", "a=1; domain=.taobao.com", "taobao.com", 0},
                      AddCase{"HostWithoutCase", "a=1; domain=.taobao.com", "login.WWW.TaoBao.COM", 0},
                      AddCase{"OtherHost", "a=1; Domain=.taobao.com", "evil.example", -1},
                      AddCase{"SuffixWithoutDot", "a=1; Domain=.taobao.com", "nottaobao.com", -1},
                      AddCase{"DomainInsideOtherHost", "a=1; Domain=.taobao.com", "taobao.com.evil.example", -1},
                      AddCase{"DotOnly", "a=1; Domain=.", "taobao.com", -1},
                      AddCase{"NoHost", "a=1; Domain=.taobao.com", "", -1},
                      AddCase{"NoCookie", "path=/; domain=.taobao.com", "www.taobao.com", -1},
                      AddCase{"EmptyText", "", "www.taobao.com", -1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CookieJarTest, CookieOfAKnownNameIsReplacedInPlace) {
  CCookieJar jar;
  const tstring host = u"login.taobao.com";
  jar.AddSetCookie(u"a=1; domain=.taobao.com", host);
  jar.AddSetCookie(u"b=2; domain=.taobao.com", host);
  jar.AddSetCookie(u"a=3; domain=.taobao.com; path=/x", host);
  // Names are compared with case: "A" is another cookie.
  jar.AddSetCookie(u"A=4; domain=.taobao.com", host);
  EXPECT_EQ(U8(jar.GetTaobaoCookieText()), "a=3;b=2;A=4");
}

TEST(CookieJarTest, EachDomainHasItsOwnGroup) {
  InspectableJar jar;
  jar.AddSetCookie(u"t=1; domain=.taobao.com", u"www.taobao.com");
  jar.AddSetCookie(u"p=2; domain=.alipay.com", u"www.alipay.com");
  jar.AddSetCookie(u"q=3; domain=shop.example", u"shop.example");
  jar.AddSetCookie(u"u=4; domain=.taobao.com", u"login.taobao.com");
  jar.AddSetCookie(u"plain=5", u"www.taobao.com");
  EXPECT_EQ(jar.GroupDomains(), (std::vector<std::string>{".taobao.com", ".alipay.com", "shop.example"}));
  EXPECT_EQ(U8(jar.GetTaobaoCookieText()), "t=1;u=4");
  // Cookies without a domain are kept apart and never sent.
  EXPECT_EQ(jar.DefaultGroupText(), "plain=5;");
}

TEST(CookieJarTest, GroupsCompareTheirDomainWithCase) {
  CCookieJar jar;
  // The host matches without case, but the group is named as the cookie spelled it.
  EXPECT_EQ(jar.AddSetCookie(u"a=1; domain=.TAOBAO.com", u"www.taobao.com"), 0);
  EXPECT_EQ(U8(jar.GetTaobaoCookieText()), "");
}

TEST(CookieJarTest, RemovedGroupComesBackOnlyWithANewCookie) {
  CCookieJar jar;
  jar.AddSetCookie(u"a=1; domain=.taobao.com", u"www.taobao.com");
  jar.RemoveTaobaoGroup();
  EXPECT_EQ(U8(jar.GetTaobaoCookieText()), "");
  jar.AddSetCookie(u"c=3; domain=.taobao.com", u"www.taobao.com");
  EXPECT_EQ(U8(jar.GetTaobaoCookieText()), "c=3");
}

TEST(CookieJarTest, MarketplaceDomainIsASetting) {
  CCookieJar jar;
  EXPECT_EQ(U8(jar.TaobaoDomain()), ".taobao.com");
  jar.SetTaobaoDomain(u".shop.localhost");
  jar.AddSetCookie(u"a=1; domain=.taobao.com", u"www.taobao.com");
  jar.AddSetCookie(u"b=2; domain=.shop.localhost", u"www.shop.localhost");
  EXPECT_EQ(U8(jar.GetTaobaoCookieText()), "b=2");
  jar.RemoveTaobaoGroup();
  jar.SetTaobaoDomain(u".taobao.com");
  EXPECT_EQ(U8(jar.GetTaobaoCookieText()), "a=1");
}

}  // namespace
