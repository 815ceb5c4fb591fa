// The seller's pages (slots 37, 72, 73): the exact requests, their effect on the shop window,
// and the logistics trace.
#include <gtest/gtest.h>

#include <functional>
#include <list>

#include "tests/web/test_publish_support.h"
#include "tools/marketsim/raw_capture_server.h"

namespace publishtest {
namespace {

using marketsim::CannedAnswer;

// Every request carries this exact line right after its Host line.
constexpr char kUserAgentLine[] =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";
// The recommend form with no ids; each id is appended as &productID=<id> in the order given, e.g.
// 22 then 11.
constexpr char kRecommendFixed[] =
    "tab=3&action=goods%2Fgoods_item_action&event_submit_do_recommend=anything"
    "&event_submit_do_unrecommend=";
// The unrecommend form; ids are appended to it the same way.
constexpr char kUnrecommendFixed[] =
    "productTitle=&action=goods%2Fgoods_item_action&event_submit_do_recommend="
    "&event_submit_do_unrecommend=anything";

// Item ids of the seeded shop: the first five are in the shop window, the first thirty on sale.
std::string SeededId(int index) { return std::to_string(15200000001ull + static_cast<unsigned>(index)); }

// Adds helpers over SellerWebTest: seeded ids by index, whether an item is in the shop window, and
// a trace call that gives back the object it receives.
class SellerPagesTest : public SellerWebTest {
 protected:
  // Maps indexes to seeded ids; for example 5 becomes 15200000006.
  std::list<tstring> Ids(const std::vector<int>& indexes) {
    std::list<tstring> ids;
    for (int i : indexes) ids.push_back(T(SeededId(i)));
    return ids;
  }
  // False both for an item the shop doesn't hold and for one out of the window.
  bool Shown(int index) {
    const auto item = ShopItem(std::stoull(SeededId(index)));
    return item && item->hasShowcase;
  }
  // Slot 37; the text, or "<null>".
  ResultCode Trace(const char16_t* tid, std::string& text) {
    tstring* trace = nullptr;
    const ResultCode result = service.GetLogisticsTrace(tid, &trace, nullptr);
    text = trace != nullptr ? U8(*trace) : "<null>";
    // The service hands the trace out as an object, and the object is returned through
    // ReleaseObject once its text is copied.
    if (trace != nullptr) service.ReleaseObject(u"tstring", trace);
    return result;
  }
};

TEST_F(SellerPagesTest, RequestsAreSentByteForByte) {
  // This server records each connection's raw bytes and answers every one with the same two-byte
  // ok page.
  marketsim::RawCaptureServer raw{"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"};
  ASSERT_TRUE(raw.Start());
  // The seller pages and the logistics trace both go to the capture server, so the expected texts
  // use its host.
  settings.seller = T("http://" + raw.HostAndPort());
  settings.logistics = T("http://" + raw.HostAndPort());
  const std::string host = raw.HostAndPort();
  const std::string shopWindowHeaders =
      "Accept: */*\r\nCache-Control: no-cache\r\nAccept-Language: zh-cn\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n";
  // Builds the exact bytes expected: the request line, Host, User-Agent, an optional Referer on
  // the same host, the case's headers, then a Content-Length computed from the body.
  const auto post = [&](const std::string& path, const std::string& referer,
                        const std::string& headers, const std::string& body) {
    return "POST " + path + " HTTP/1.0\r\nHost: " + host + "\r\n" + kUserAgentLine +
           (referer.empty() ? "" : "Referer: http://" + host + referer + "\r\n") + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  struct Case {
    const char* what;
    std::function<ResultCode()> call;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"recommend, no ids", [&] { return service.WebRecommendItems({}, nullptr); },
       post("/auction/goods/goods_excellent_item.jhtml",
            "/auction/goods/goods_excellent_item.jhtml?tab=3", shopWindowHeaders, kRecommendFixed)},
      {"recommend, two ids", [&] { return service.WebRecommendItems({u"22", u"11"}, nullptr); },
       post("/auction/goods/goods_excellent_item.jhtml",
            "/auction/goods/goods_excellent_item.jhtml?tab=3", shopWindowHeaders,
            std::string(kRecommendFixed) + "&productID=22&productID=11")},
      {"unrecommend, no ids", [&] { return service.WebUnrecommendItems({}, nullptr); },
       post("/auction/goods/goods_recommend_item.jhtml",
            "/auction/goods/goods_recommend_item.htm", shopWindowHeaders, kUnrecommendFixed)},
      {"unrecommend, two ids",
       [&] { return service.WebUnrecommendItems({u"15200000001", u"7"}, nullptr); },
       post("/auction/goods/goods_recommend_item.jhtml", "/auction/goods/goods_recommend_item.htm",
            shopWindowHeaders,
            std::string(kUnrecommendFixed) + "&productID=15200000001&productID=7")},
      {"logistics trace",
       [&] {
         tstring* trace = nullptr;
         // Besides the request bytes, this case checks that the answer's body comes back as the
         // trace text.
         const ResultCode result = service.GetLogisticsTrace(u"196850001003", &trace, nullptr);
         EXPECT_NE(trace, nullptr);
         if (trace != nullptr) {
           EXPECT_EQ(*trace, u"ok");
           service.ReleaseObject(u"tstring", trace);
         }
         return result;
       },
       post("/user/json_trace_query.do?source=queryTrailInfo&taobaoTradeId=196850001003", "",
            "Accept: */*\r\nCache-Control: no-cache\r\nAccept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
            "x-requested-with: XMLHttpRequest\r\n",
            "")},
  };
  // Request i is read as the i-th captured connection, so each call must open exactly one
  // connection.
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(Hex(cases[i].call()), Hex(rc::kOk));
    // Waits until i + 1 connections have arrived, giving up after 2000, before reading the
    // capture.
    ASSERT_TRUE(raw.WaitForConnections(i + 1, 2000));
    EXPECT_EQ(raw.Captured()[i], cases[i].expected);
  }
}

TEST_F(SellerPagesTest, RecommendAndUnrecommendChangeTheShopWindow) {
  LogIn();
  // The seeded window holds the first five items, indexes 0 to 4, and 5 and 6 are outside it.
  ASSERT_FALSE(Shown(5));
  ASSERT_FALSE(Shown(6));
  ASSERT_TRUE(Shown(0));
  EXPECT_EQ(Hex(service.WebRecommendItems(Ids({5, 6}), nullptr)), Hex(rc::kOk));
  EXPECT_TRUE(Shown(5));
  EXPECT_TRUE(Shown(6));

  // Unrecommending 0 and 6 leaves 5 in the window; only the items named leave it.
  EXPECT_EQ(Hex(service.WebUnrecommendItems(Ids({0, 6}), nullptr)), Hex(rc::kOk));
  EXPECT_FALSE(Shown(0));
  EXPECT_TRUE(Shown(5));
  EXPECT_FALSE(Shown(6));

  // An empty list posts the fixed form and changes nothing.
  EXPECT_EQ(Hex(service.WebRecommendItems({}, nullptr)), Hex(rc::kOk));
  // Two posts reached the recommend page, the one above and the empty one, and item 5 is still
  // shown afterwards.
  EXPECT_EQ(RequestsTo("/auction/goods/goods_excellent_item.jhtml").size(), 2u);
  EXPECT_TRUE(Shown(5));
}

TEST_F(SellerPagesTest, ARefusalOnThePageStillReturnsTheTransportsResult) {
  LogIn();
  // Ten places, five taken: of six more on-sale items the last finds no place; an item off
  // sale and an unknown id are refused too. The page says so; the operation does not look.
  EXPECT_EQ(Hex(service.WebRecommendItems(Ids({5, 6, 7, 8, 9, 10, 30}), nullptr)), Hex(rc::kOk));
  // Five places were free, so items 5 to 9 fill them and 10 finds none; item 30 is beyond the
  // first thirty on sale.
  for (int i = 5; i < 10; ++i) EXPECT_TRUE(Shown(i)) << i;
  EXPECT_FALSE(Shown(10));
  EXPECT_FALSE(Shown(30));
  // An unknown id still returns ok, since only the transport decides the result.
  EXPECT_EQ(Hex(service.WebRecommendItems({u"999"}, nullptr)), Hex(rc::kOk));

  // On a closed port the connection fails: that code is returned and the window stays as it was.
  settings.seller = T("http://seller.taobao.localhost:" + std::to_string(ClosedPort()));
  EXPECT_EQ(Hex(service.WebUnrecommendItems(Ids({0}), nullptr)), Hex(rc::kConnectFailed));
  EXPECT_TRUE(Shown(0));
}

// There is no LogIn here. The posts still return ok, but the shop ignores them and the trace
// answer asks for a login.
TEST_F(SellerPagesTest, WithoutTheWebSessionThePagesChangeNothing) {
  EXPECT_EQ(Hex(service.WebRecommendItems(Ids({5}), nullptr)), Hex(rc::kOk));
  EXPECT_FALSE(Shown(5));
  EXPECT_EQ(Hex(service.WebUnrecommendItems(Ids({0}), nullptr)), Hex(rc::kOk));
  EXPECT_TRUE(Shown(0));
  std::string text;
  EXPECT_EQ(Hex(Trace(u"196850001003", text)), Hex(rc::kOk));
  EXPECT_EQ(text, "{\"isSuccess\":false,\"errorMessage\":\"请先登录\"}");
}

TEST_F(SellerPagesTest, LogisticsTraceIsTheAnswersText) {
  LogIn();
  std::string text;
  ASSERT_EQ(Hex(Trace(u"196850001003", text)), Hex(rc::kOk));
  EXPECT_EQ(text,
            "{\"isSuccess\":true,\"tradeId\":\"196850001003\",\"companyName\":\"圆通速递\","
            "\"mailNo\":\"YT196850001003\",\"status\":\"CREATED\",\"traces\":[{\"time\":"
            "\"2012-03-13 10:00:00\",\"desc\":\"卖家已发货，圆通速递已揽收\"}]}");

  // An unknown trade still returns ok, and the answer's text is passed on unchanged.
  ASSERT_EQ(Hex(Trace(u"196850009999", text)), Hex(rc::kOk));
  EXPECT_EQ(text, "{\"isSuccess\":false,\"errorMessage\":\"没有找到该交易\"}");

  // With an empty page scripted, the trace is an empty text and not null.
  sim.Script("/user/json_trace_query.do", CannedAnswer::Page(""));
  ASSERT_EQ(Hex(Trace(u"196850001003", text)), Hex(rc::kOk));
  EXPECT_EQ(text, "");

  // A trade id cannot add parameters of its own to the query.
  sim.ClearRequests();
  // & and = in the id are percent-encoded, so 1&source=x stays inside the single trade id value as
  // 1%26source%3Dx.
  Trace(u"1&source=x", text);
  const auto requests = RequestsTo("/user/json_trace_query.do");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/user/json_trace_query.do?source=queryTrailInfo&taobaoTradeId=1%26source%3Dx");

  // When the connection fails no text is handed out, so Trace reports "<null>".
  settings.logistics = T("http://wuliu.taobao.localhost:" + std::to_string(ClosedPort()));
  EXPECT_EQ(Hex(Trace(u"196850001003", text)), Hex(rc::kConnectFailed));
  EXPECT_EQ(text, "<null>");
}

}  // namespace
}  // namespace publishtest
