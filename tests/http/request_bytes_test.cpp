// The exact bytes the session sends: request line, fixed headers, the caller's header text,
// cookie line, referer and body, captured by a bare TCP listener.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/http/http_test_support.h"

namespace {

using httptest::T;

// The User-Agent line sent on every request; each expected byte string puts it right after the
// Host line.
constexpr char kUserAgentLine[] = "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";

// Fixture around a bare listener that records the raw bytes of each connection and always answers
// with a fixed HTTP/1.0 reply.
class RequestBytesTest : public ::testing::Test {
 protected:
  // Asserting here stops the test before any request if the listener cannot start.
  void SetUp() override { ASSERT_TRUE(raw.Start()); }

  // Built at run time, since the listener's port is chosen when it starts.
  std::string HostLine() const { return "Host: " + raw.HostAndPort() + "\r\n"; }
  tstring Host() const { return T(raw.HostAndPort()); }

  // Waits up to 2000 ms for one connection and returns the bytes of the first one. With nothing
  // captured it returns an empty string, so the comparison fails instead of reading past an empty
  // list.
  std::string Captured() {
    EXPECT_TRUE(raw.WaitForConnections(1, 2000));
    const auto captured = raw.Captured();
    return captured.empty() ? std::string() : captured.front();
  }

  // Content-Length 2 matches the two-byte body "ok" that each test expects as `answer`.
  marketsim::RawCaptureServer raw{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"};
  CHttpSession session{httptest::ShortTimeouts()};
  std::string answer;
};

// The percent escapes in the query go into the request line exactly as given. The fixed headers
// follow in a set order, and a GET carries no Content-Length.
TEST_F(RequestBytesTest, GetSendsTheFixedHeadersAndNoOthers) {
  const tstring url = T("http://" + raw.HostAndPort() + "/list.htm?q=%C4%E3&page=2");
  ASSERT_EQ(session.Get(url.c_str(), nullptr, answer, nullptr, false), rc::kOk);
  EXPECT_EQ(answer, "ok");
  EXPECT_EQ(Captured(), "GET /list.htm?q=%C4%E3&page=2 HTTP/1.0\r\n" + HostLine() + kUserAgentLine +
                            "Accept: */*\r\n"
                            "Accept-Language: zh-cn\r\n"
                            "Pragma: no-cache\r\n"
                            "\r\n");
}

TEST_F(RequestBytesTest, GetWithCookieLineSendsThatLine) {
  const tstring url = T("http://" + raw.HostAndPort() + "/");
  ASSERT_EQ(session.Get(url.c_str(), u"Cookie: cookie2=1f2e;_tb_token_=e3b", answer, nullptr, false), rc::kOk);
  EXPECT_EQ(Captured(), "GET / HTTP/1.0\r\n" + HostLine() + kUserAgentLine +
                            "Accept: */*\r\n"
                            "Accept-Language: zh-cn\r\n"
                            "Cookie: cookie2=1f2e;_tb_token_=e3b\r\n"
                            "Pragma: no-cache\r\n"
                            "\r\n");
}

TEST_F(RequestBytesTest, PostSendsFormHeadersRefererAndTheBodyInTheSystemCodePage) {
  // "标题" in code page 936 is B1 EA CC E2.
  ASSERT_EQ(session.Post(nullptr, u"title=标题&num=1", Host().c_str(), u"/router/rest?",
                         u"http://www.taobao.com/", nullptr, answer, nullptr, false),
            rc::kOk);
  EXPECT_EQ(answer, "ok");
  // Content-Length counts converted bytes: 6 for "title=", 4 for the two characters and 6 for
  // "&num=1" give 16, where UTF-8 would have given 18.
  EXPECT_EQ(Captured(), "POST /router/rest? HTTP/1.0\r\n" + HostLine() + kUserAgentLine +
                            "Referer: http://www.taobao.com/\r\n"
                            "Accept: */*\r\n"
                            "Accept-Language: zh-cn\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: 16\r\n"
                            "\r\n"
                            "title=\xB1\xEA\xCC\xE2&num=1");
}

// Caller header text replaces the default Accept lines. Its trailing CRLF is not doubled, the
// cookie line follows it, and Content-Length 6 is the length of "tid=26".
TEST_F(RequestBytesTest, PostWithCookieLineAndOwnHeaders) {
  ASSERT_EQ(session.Post(u"Accept: text/xml\r\nX-Requested-With: XMLHttpRequest\r\n", u"tid=26",
                         Host().c_str(), u"/container?", nullptr, u"Cookie: _tb_token_=e3b;cookie2=1f2e",
                         answer, nullptr, false),
            rc::kOk);
  // Exactly the caller's headers: no Content-Type that the caller did not give, no Pragma for
  // a POST, no Expect.
  EXPECT_EQ(Captured(), "POST /container? HTTP/1.0\r\n" + HostLine() + kUserAgentLine +
                            "Accept: text/xml\r\n"
                            "X-Requested-With: XMLHttpRequest\r\n"
                            "Cookie: _tb_token_=e3b;cookie2=1f2e\r\n"
                            "Content-Length: 6\r\n"
                            "\r\n"
                            "tid=26");
}

TEST_F(RequestBytesTest, RequestWithRefererAndEmptyPost) {
  ASSERT_EQ(session.Request(nullptr, CHttpSession::kGetHeaders, Host().c_str(), u"POST", u"/empty",
                            u"http://item.taobao.com/item.htm?id=1", nullptr, 0, answer, nullptr, false,
                            false, false),
            rc::kOk);
  EXPECT_EQ(Captured(), "POST /empty HTTP/1.0\r\n" + HostLine() + kUserAgentLine +
                            "Referer: http://item.taobao.com/item.htm?id=1\r\n"
                            "Accept: */*\r\n"
                            "Accept-Language: zh-cn\r\n"
                            "Content-Length: 0\r\n"
                            "\r\n");
}

// The address split of Get: "http://" dropped, host up to the first "/", path "/" when none.
struct SplitCase {
  // Used as the suffix of the generated test name.
  const char* name;
  const char* prefix;  // put before host and port
  const char* suffix;  // put after them
  // Expected first line of the captured bytes, without its CRLF.
  const char* requestLine;
};

// Each case gets a fresh listener and session from RequestBytesTest.
class GetAddressTest : public RequestBytesTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(GetAddressTest, RequestsThePathOfTheAddress) {
  const SplitCase& c = GetParam();
  const tstring url = T(c.prefix + raw.HostAndPort() + c.suffix);
  ASSERT_EQ(session.Get(url.c_str(), nullptr, answer, nullptr, false), rc::kOk);
  const std::string captured = Captured();
  // Only the text up to the first CRLF is compared. If there is no CRLF, `find` gives npos and the
  // whole capture is compared.
  EXPECT_EQ(captured.substr(0, captured.find("\r\n")), c.requestLine);
}

// The last argument names each instance after its case, so a failure report shows, for example,
// ".../HostOnly".
INSTANTIATE_TEST_SUITE_P(Table, GetAddressTest,
                         ::testing::Values(SplitCase{"HostOnly", "http://", "", "GET / HTTP/1.0"},
                                           SplitCase{"NoSchemeHostOnly", "", "", "GET / HTTP/1.0"},
                                           SplitCase{"NoSchemeWithPath", "", "/a/b.htm?x=1", "GET /a/b.htm?x=1 HTTP/1.0"},
                                           SplitCase{"RootPath", "http://", "/", "GET / HTTP/1.0"},
                                           // The scheme's letters in any case.
                                           SplitCase{"UpperCaseScheme", "HTTP://", "/a.jpg", "GET /a.jpg HTTP/1.0"},
                                           SplitCase{"MixedCaseScheme", "hTtP://", "", "GET / HTTP/1.0"},
                                           // Kept as given: no squashing of dot segments.
                                           SplitCase{"DotSegments", "http://", "/a/../b", "GET /a/../b HTTP/1.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An https prefix in any letter case makes the request secure. One listener serves all three
// schemes.
TEST_F(RequestBytesTest, HttpsAddressMakesTheRequestSecure) {
  const std::string schemes[] = {"https://", "HTTPS://", "Https://"};
  for (size_t i = 0; i < std::size(schemes); ++i) {
    SCOPED_TRACE(schemes[i]);
    const tstring url = T(schemes[i] + raw.HostAndPort() + "/checkcode");
    // The listener speaks no TLS: the handshake fails before anything is connected.
    EXPECT_EQ(session.Get(url.c_str(), nullptr, answer, nullptr, false), rc::kConnectFailed);
    // Connections accumulate on the same listener, so after the i-th scheme there must be i + 1.
    ASSERT_TRUE(raw.WaitForConnections(i + 1, 2000));
    const std::vector<std::string> all = raw.Captured();
    ASSERT_EQ(all.size(), i + 1);
    const std::string& captured = all.back();
    ASSERT_FALSE(captured.empty());
    EXPECT_EQ(captured[0], '\x16') << "expected a TLS handshake record";
    // The plain request line must never appear in the captured bytes.
    EXPECT_EQ(captured.find("GET "), std::string::npos);
  }
}

// Header texts that cannot go on the wire as they stand fail before anything is sent.
struct BadHeaderCase {
  // Used as the suffix of the generated test name.
  const char* name;
  // Passed as the header text; the cookie-line cases use kGetHeaders here so that only the cookie
  // line is bad.
  const char16_t* headers;
  const char16_t* cookieLine;
  const char16_t* referer;
  // Request method; one case puts spaces and a line break into it.
  const char16_t* verb;
};

class BadHeaderTest : public RequestBytesTest, public ::testing::WithParamInterface<BadHeaderCase> {};

// The request fails with kOpenRequestFailed before any connection is made.
TEST_P(BadHeaderTest, FailsAtTheOpenStepWithoutConnecting) {
  const BadHeaderCase& c = GetParam();
  EXPECT_EQ(session.Request(c.cookieLine, c.headers, Host().c_str(), c.verb, u"/", c.referer, nullptr, 0,
                            answer, nullptr, false, false, false),
            rc::kOpenRequestFailed);
  // A short 200 ms wait is enough because no connection is expected; any connection would mean
  // bytes went out.
  EXPECT_FALSE(raw.WaitForConnections(1, 200));
}

// Each case breaks one rule: a bare LF or CR inside header text, a line with no colon or with an
// empty name, a cookie line spanning two lines, ending in LF or lacking a name, a referer
// containing CRLF, or a verb that is not one token.
INSTANTIATE_TEST_SUITE_P(
    Table, BadHeaderTest,
    ::testing::Values(BadHeaderCase{"BareLf", u"Accept: */*\nX-Injected: 1", nullptr, nullptr, u"GET"},
                      BadHeaderCase{"BareCr", u"Accept: */*\rX-Injected: 1", nullptr, nullptr, u"GET"},
                      BadHeaderCase{"NoColon", u"Accept */*", nullptr, nullptr, u"GET"},
                      BadHeaderCase{"NoName", u"Accept: */*\r\n: no name", nullptr, nullptr, u"GET"},
                      BadHeaderCase{"CookieLineOfTwoLines", CHttpSession::kGetHeaders, u"Cookie: a=1\r\nX-Injected: 1", nullptr, u"GET"},
                      BadHeaderCase{"CookieLineBareLf", CHttpSession::kGetHeaders, u"Cookie: a=1\n", nullptr, u"GET"},
                      BadHeaderCase{"CookieLineWithoutName", CHttpSession::kGetHeaders, u"a=1; b=2", nullptr, u"GET"},
                      BadHeaderCase{"RefererWithLineBreak", CHttpSession::kGetHeaders, nullptr, u"http://x/\r\nX-Injected: 1", u"GET"},
                      BadHeaderCase{"VerbNotAToken", CHttpSession::kGetHeaders, nullptr, nullptr, u"GET /x HTTP/1.1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
