// Form posts to the gateway, the thread's last result code, the call wrappers' required values
// and the session-container login, against servers on 127.0.0.1.
#include <functional>

#include "pelmora/top_builders.h"
#include "pelmora/top_calls.h"
#include "pelmora/top_picture_calls.h"
#include "pelmora/top_post.h"
#include "tests/top/test_top_request_support.h"

namespace {

using namespace pelmora;
using toptest::DecodeQuery;
using toptest::Hex;
using toptest::T;
using toptest::U8;

// A code none of these calls returns, set before each call so a test can tell whether the call
// replaced the thread's last code.
constexpr ResultCode kEarlierCode = rc::Code(0x81230001u);

// ---- the request on the wire -----------------------------------------------------------------

class TopFormPostBytes : public toptest::RawGatewayTest {
 protected:
  // Every request gets the same shop answer; the tests here look only at what was sent.
  TopFormPostBytes() : RawGatewayTest("<shop_get_response><shop/></shop_get_response>") {}
};

TEST_F(TopFormPostBytes, PostsTheQueryAsAFormWithoutCookies) {
  SetThreadLastCode(kEarlierCode);
  const tstring query = BuildShopGet(service.Caller(), u"测试卖家");
  CXmlNodeRef tree;
  // A successful post also sets the thread's last code to kOk, replacing the earlier one.
  ASSERT_EQ(PostTopForm(service, query, nullptr, tree), rc::kOk);
  EXPECT_EQ(tree.get()->name, u"shop_get_response");
  EXPECT_EQ(ThreadLastCode(), rc::kOk);

  const auto requests = Captured();
  ASSERT_EQ(requests.size(), 1u);
  const toptest::RawRequest& request = requests[0];
  // The query goes in the body, so the target keeps only an empty query string after the question
  // mark, over HTTP/1.0.
  EXPECT_EQ(request.requestLine, "POST /router/rest? HTTP/1.0");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.Header("Accept"), "*/*");
  EXPECT_EQ(request.Header("Accept-Language"), "zh-cn");
  // No cookie or referer value is sent with a gateway post.
  EXPECT_EQ(request.Header("Cookie"), "");
  EXPECT_EQ(request.Header("Referer"), "");
  // The body is the query text as UTF-8, unchanged.
  EXPECT_EQ(request.body, U8(query));
}

// ---- outcomes and the thread's last code -----------------------------------------------------

class TopFormPost : public toptest::GatewayTest {
 protected:
  // Checks on every call that a tree comes back exactly when the result is kOk.
  ResultCode Post(const tstring& query, LastCodeRule rule = LastCodeRule::kRecord) {
    CXmlNodeRef tree;
    const ResultCode result = PostTopForm(service, query, nullptr, tree, rule);
    EXPECT_EQ(tree.get() != nullptr, result == rc::kOk);
    return result;
  }
  // A signed time request; any valid query would do, since the scripted answer decides the
  // outcome.
  tstring AnyQuery() { return BuildTimeGet(service.Caller()); }
};

TEST_F(TopFormPost, RecordsEveryOutcomeAsTheLastCode) {
  const struct {
    const char* what;
    std::string answer;
    ResultCode code;
  } cases[] = {
      {"an answer", "<time_get_response><time>2012-02-25 12:30:30</time></time_get_response>",
       rc::kOk},
      {"an expired session", "<error_response><code>27</code></error_response>",
       rc::kSessionInvalid},
      {"an error", "<error_response><code>40</code></error_response>", rc::kServiceError},
      {"not XML", "oops", rc::kBadAnswer},
      {"no answer element", "<html/>", rc::kNotAResponse},
      {"an empty answer", "", rc::kEmptyAnswer},
  };
  // Error code 27 is reported as an invalid session and 40 as a service error; text that is not
  // XML, XML without a response element, and an empty body each get their own code.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptGateway(c.answer);
    SetThreadLastCode(kEarlierCode);
    EXPECT_EQ(Hex(Post(AnyQuery())), Hex(c.code));
    EXPECT_EQ(Hex(ThreadLastCode()), Hex(c.code));
  }
  // Every case reached the gateway, so all six codes are decided after the answer arrives.
  EXPECT_EQ(sim.Requests().size(), std::size(cases));
}

TEST_F(TopFormPost, WithoutAQuerySendsNothing) {
  SetThreadLastCode(kEarlierCode);
  // An empty query is refused before connecting, yet its code is still recorded.
  EXPECT_EQ(Hex(Post(u"")), Hex(rc::kNoRequestText));
  EXPECT_EQ(Hex(ThreadLastCode()), Hex(rc::kNoRequestText));
  EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(TopFormPost, ATransportFailureKeepsItsCode) {
  const tstring query = AnyQuery();
  // Stopping the simulator makes the connection fail, and the network code is recorded as it is
  // rather than mapped to a generic failure.
  sim.Stop();
  SetThreadLastCode(kEarlierCode);
  const ResultCode result = Post(query);
  EXPECT_TRUE(rc::IsNetworkCode(result)) << Hex(result);
  EXPECT_EQ(Hex(ThreadLastCode()), Hex(result));
}

TEST_F(TopFormPost, TheVariantForItemReadsLeavesTheLastCodeAlone) {
  ScriptGateway("<error_response><code>40</code></error_response>");
  SetThreadLastCode(kEarlierCode);
  // kKeep still returns the outcome; only the thread's last code is left alone.
  EXPECT_EQ(Hex(Post(AnyQuery(), LastCodeRule::kKeep)), Hex(rc::kServiceError));
  EXPECT_EQ(Hex(ThreadLastCode()), Hex(kEarlierCode));
}

TEST_F(TopFormPost, ItemReadWrappersLeaveTheLastCodeAndOthersRecordIt) {
  tag_ItemsQuery items;
  items.fields = u"num_iid";
  const struct {
    const char* what;
    std::function<ResultCode(CXmlNodeRef&)> call;
    bool records;
  } cases[] = {
      {"item.get",
       [&](CXmlNodeRef& t) {
         return CallItemGet(service, {u"title", u"", u"1500"}, nullptr, t);
       },
       false},
      {"items.get", [&](CXmlNodeRef& t) { return CallItemsGet(service, items, nullptr, t); },
       false},
      {"items.search", [&](CXmlNodeRef& t) { return CallItemsSearch(service, items, nullptr, t); },
       true},
      {"item.update.delisting",
       [&](CXmlNodeRef& t) { return CallItemUpdateDelisting(service, u"1500", nullptr, t); }, true},
  };
  // item.get and items.get post with the keep rule, while items.search and the delisting call
  // record their result.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptGateway("<error_response><code>40</code></error_response>");
    SetThreadLastCode(kEarlierCode);
    CXmlNodeRef tree;
    EXPECT_EQ(Hex(c.call(tree)), Hex(rc::kServiceError));
    EXPECT_EQ(Hex(ThreadLastCode()), Hex(c.records ? rc::kServiceError : kEarlierCode));
  }
}

TEST_F(TopFormPost, WrappersMissingARequiredValueSendNothing) {
  const struct {
    const char* what;
    std::function<ResultCode(CXmlNodeRef&)> call;
  } cases[] = {
      {"item.get", [&](CXmlNodeRef& t) { return CallItemGet(service, {}, nullptr, t); }},
      {"items.search", [&](CXmlNodeRef& t) { return CallItemsSearch(service, {}, nullptr, t); }},
      {"itemprops.get", [&](CXmlNodeRef& t) { return CallItempropsGet(service, {}, nullptr, t); }},
      {"itempropvalues.get",
       [&](CXmlNodeRef& t) { return CallItempropvaluesGet(service, {}, nullptr, t); }},
      {"trade.fullinfo.get",
       [&](CXmlNodeRef& t) { return CallTradeFullinfoGet(service, u"", nullptr, t); }},
      {"postage.get",
       [&](CXmlNodeRef& t) { return CallPostageGet(service, u"5", u"", nullptr, t); }},
      {"sellercats.list.get",
       [&](CXmlNodeRef& t) { return CallSellercatsListGet(service, u"", nullptr, t); }},
      {"items.download",
       [&](CXmlNodeRef& t) { return CallItemsDownload(service, {}, nullptr, t); }},
      {"item.update", [&](CXmlNodeRef& t) { return CallItemUpdate(service, {}, nullptr, t); }},
      {"item.add", [&](CXmlNodeRef& t) { return CallItemAdd(service, u"", {}, nullptr, t); }},
  };
  // Each wrapper checks its required values before posting, so a missing one returns kFail, leaves
  // the tree empty, does not touch the last code and sends nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetThreadLastCode(kEarlierCode);
    CXmlNodeRef tree;
    EXPECT_EQ(Hex(c.call(tree)), Hex(rc::kFail));
    EXPECT_EQ(tree.get(), nullptr);
    EXPECT_EQ(Hex(ThreadLastCode()), Hex(kEarlierCode));
  }
  EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(TopFormPost, WrappersSignWithTheServiceKeysAndSendItsSessionWhereNeeded) {
  service.SetSessionKey(u"6100a2bf9c3e");
  // Scripted answers are served in order, one per request.
  ScriptGateway("<item_update_delisting_response/>");
  ScriptGateway("<shop_get_response/>");
  CXmlNodeRef tree;
  ASSERT_EQ(CallItemUpdateDelisting(service, u"1500", nullptr, tree), rc::kOk);
  ASSERT_EQ(CallShopGet(service, u"测试卖家", nullptr, tree), rc::kOk);

  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 2u);
  const toptest::Fields delisting = DecodeQuery(std::string_view(requests[0].body));
  EXPECT_EQ(delisting.at("app_key"), toptest::kAppKey);
  // The delisting call carries the service's session key and is signed with the service's secret.
  EXPECT_EQ(delisting.at("session"), "6100a2bf9c3e");
  EXPECT_EQ(delisting.at("sign"), toptest::ExpectedSign(delisting, toptest::kAppSecret));
  const toptest::Fields shop = DecodeQuery(std::string_view(requests[1].body));
  // The shop lookup is sent without a session even though the service has one.
  EXPECT_EQ(shop.count("session"), 0u);
  EXPECT_EQ(shop.at("nick"), "测试卖家");
}

// ---- the session container -------------------------------------------------------------------

class TopContainerLogin : public toptest::GatewayTest {
 protected:
  // The login sends the text after "Cookie: " as its cookie header.
  static constexpr char16_t kCookieLine[] = u"Cookie: _nk_=abc; cookie2=9f8e";
};

TEST_F(TopContainerLogin, ReadsTheKeyBetweenItsMarkers) {
  const struct {
    const char* what;
    std::string answer;
    ResultCode code;
    const char16_t* key;  // the service's key afterwards
  } cases[] = {
      {"markers in order",
       "<script>location='x?top_appkey=1&top_session=6100a2bf%2Bz&top_sign=Qk9&t=1'</script>",
       rc::kOk, u"6100a2bf%2Bz"},
      {"an empty key", "&top_session=&top_sign=x", rc::kOk, u""},
      {"markers swapped", "&top_sign=abc&top_session=def", rc::kFail, u"earlier"},
      {"no session marker", "&top_sign=abc", rc::kFail, u"earlier"},
      {"no sign marker", "&top_session=def", rc::kFail, u"earlier"},
  };
  // The key is the raw text between the session marker and the sign marker, still percent-encoded;
  // missing or swapped markers fail and leave both the service key and the caller's variable as
  // they were.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    service.SetSessionKey(u"earlier");
    // The page is scripted per case, so each login sends one request.
    sim.Script("/container", marketsim::CannedAnswer::Page(c.answer));
    tstring key = u"untouched";
    EXPECT_EQ(Hex(service.LoginContainer(kCookieLine, nullptr, &key)), Hex(c.code));
    EXPECT_EQ(service.SessionKey(), c.key);
    EXPECT_EQ(key, c.code == rc::kOk ? tstring(c.key) : tstring(u"untouched"));
  }
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  EXPECT_EQ(requests[0].method, "POST");
  // A POST to the container path with an empty query string and a fixed form body.
  EXPECT_EQ(requests[0].target, "/container?");
  EXPECT_EQ(requests[0].body, "tid=26");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].Header("Cookie"), "_nk_=abc; cookie2=9f8e");
}

TEST_F(TopContainerLogin, ATransportFailureKeepsTheKey) {
  service.SetSessionKey(u"earlier");
  sim.Stop();
  // A null out pointer is accepted when the caller does not want the key.
  const ResultCode result = service.LoginContainer(kCookieLine, nullptr, nullptr);
  EXPECT_TRUE(rc::IsNetworkCode(result)) << Hex(result);
  // A failed connection leaves the previous session key in place.
  EXPECT_EQ(service.SessionKey(), u"earlier");
}

}  // namespace
