// The reading operations of the service object end to end: each sends its request to the
// simulator's gateway on 127.0.0.1 and reads what comes back. The answers here are scripted, so
// each outcome of the answer check and of the readers can be had on demand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "pelmora/last_error.h"
#include "pelmora/service.h"
#include "pelmora/settings.h"
#include "platform/codepage.h"
#include "test_answer_support.h"
#include "tests/test_text.h"
#include "tools/marketsim/server.h"

namespace {

using pelmora::answer_test::Wrap;

using test_text::Hex;

// A value no operation writes as the thread's last code, to see whether one was written.
constexpr ResultCode kUntouchedCode = 0x12345678;

class AnswerOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock tests read the marketplace's times as local times, so the zone is fixed before
    // anything runs; tzset makes the C library pick up the new TZ value.
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // Starting the simulator comes first because the gateway address below is built from the host
    // and port it reports; an ASSERT here ends the test before any operation runs.
    ASSERT_TRUE(sim.Start());
    settings.gateway = platform::Utf8ToUtf16("http://" + sim.HostAndPort());
    settings.appKey = u"test-app-key";
    settings.appSecret = u"test-app-secret";
    service.SetSettings(&settings);
    service.SetSessionKey(u"test-session");
    // Each test starts with the marker as the thread's last code, so a test can tell an operation
    // that wrote no last code from one that wrote rc::kOk.
    SetThreadLastCode(kUntouchedCode);
  }

  // Every operation posts to the same path, so the scripted page answers whichever operation runs
  // next.
  void Answer(const std::string& xml) { sim.Script("/router/rest", marketsim::CannedAnswer::Page(xml)); }
  // Wrap puts the body under the root element named for the method whose answer it imitates.
  void Answer(const std::string& root, const std::string& body) { Answer(Wrap(root, body)); }

  // A count of the requests the simulator received, used to prove that an operation sent nothing.
  size_t RequestsSent() const { return sim.Requests().size(); }

  // Members are destroyed in reverse order, so the service goes first, then the settings whose
  // address it was given, then the simulator.
  marketsim::Server sim;
  PelmoraSettings settings;
  CTBService service;
};

// The title is escaped twice: XML parsing turns &amp;amp; into &amp;, and the reader turns that
// into &. The total comes from total_results (31), not from the two items listed.
TEST_F(AnswerOperations, OnsaleItemsArriveAsRecordsTheCallerReleases) {
  Answer("items_onsale_get_response",
         "<total_results>31</total_results><items>"
         "<item><num_iid>16280093715</num_iid><title>夏装&amp;amp;连衣裙</title><num>30</num>"
         "<item_imgs><item_img><id>1</id><url>http://img/1.jpg</url><position>1</position></item_img></item_imgs>"
         "</item><item><num_iid>16280093716</num_iid><has_showcase>true</has_showcase></item></items>");
  tag_ItemsOnsaleQuery query;
  query.fields = u"num_iid,title,num,item_img";
  int32_t total = -1;
  std::list<CTOPItem>* items = nullptr;
  ASSERT_EQ(service.GetItemsOnsale(&query, &total, &items, nullptr), rc::kOk);
  EXPECT_EQ(total, 31);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ(items->front().title, u"夏装&连衣裙");
  EXPECT_EQ(items->front().num, 30u);
  ASSERT_EQ(items->front().item_imgs.size(), 1u);
  // The text "true" in has_showcase is read as 1.
  EXPECT_EQ(items->back().has_showcase, 1);
  // The list is released by naming its type as text, which must match the list's element type.
  EXPECT_EQ(service.ReleaseObject(u"list_CTOPItem", items), rc::kOk);
  EXPECT_EQ(ThreadLastCode(), rc::kOk);
  EXPECT_EQ(RequestsSent(), 1u);
}

// Each outcome of one operation: what it returns, whether it hands out a record, and what the
// thread keeps as its last code. The request step records its own result; what the reader adds
// afterwards is returned only.
TEST_F(AnswerOperations, ResultCodesAndTheThreadsLastCode) {
  // One row per outcome: the text the gateway sends back, the code GetShop returns, whether it
  // hands out a shop, and the last code the thread should hold afterwards.
  struct Case {
    const char* label;
    std::string answer;
    ResultCode code;
    bool record;
    ResultCode lastCode;
  };
  // Error code 27 maps to kSessionInvalid and code 40 to kServiceError. The last three rows pass
  // the request step, so the last code is kOk even though the reader fails. 4294967296 is 2^32,
  // one more than 32 unsigned bits can hold, so the answer is refused as kBadAnswer.
  const Case cases[] = {
      {"a shop", Wrap("shop_get_response", "<shop><sid>1</sid><title>小店</title></shop>"), rc::kOk, true, rc::kOk},
      {"session gone",
       "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>27</code><msg>Invalid session</msg>"
       "</error_response>",
       rc::kSessionInvalid, false, rc::kSessionInvalid},
      {"service error",
       "<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>40</code>"
       "<msg>Missing required arguments:nick</msg></error_response>",
       rc::kServiceError, false, rc::kServiceError},
      {"not XML", "<html><body>busy</html>", rc::kBadAnswer, false, rc::kBadAnswer},
      {"another method's answer", Wrap("user_get_response", "<user><nick>x</nick></user>"), rc::kBadAnswer, false,
       rc::kOk},
      {"no shop", Wrap("shop_get_response", "<title>x</title>"), rc::kServiceError, false, rc::kOk},
      {"a number too large", Wrap("shop_get_response", "<shop><remain_count>4294967296</remain_count></shop>"),
       rc::kBadAnswer, false, rc::kOk},
  };
  for (const Case& c : cases) {
    Answer(c.answer);
    // The marker is set again on every pass, because the previous case has already written a last
    // code.
    SetThreadLastCode(kUntouchedCode);
    TaobaoShop callersValue;
    TaobaoShop* shop = &callersValue;  // the operation clears it first
    const ResultCode code = service.GetShop(u"测试卖家", &shop, nullptr);
    EXPECT_EQ(Hex(code), Hex(c.code)) << c.label;
    // On every outcome the caller's pointer is replaced, with null or with a new record, so a
    // caller never gets its own object back.
    ASSERT_NE(shop, &callersValue) << c.label;
    EXPECT_EQ(shop != nullptr, c.record) << c.label;
    EXPECT_EQ(Hex(ThreadLastCode()), Hex(c.lastCode)) << c.label;
    if (shop) {
      EXPECT_EQ(shop->title, u"小店") << c.label;
      // Only a record that was handed out is released.
      service.ReleaseObject(u"TaobaoShop", shop);
    }
  }
}

TEST_F(AnswerOperations, AStoppedGatewayIsANetworkErrorWithoutOutputs) {
  // With the simulator stopped, the connection itself fails before any answer exists.
  sim.Stop();
  std::list<TOPPostage>* postages = nullptr;
  const ResultCode code = service.GetPostages(&postages, nullptr);
  // The exact code is not pinned down; the service's own check classifies it.
  EXPECT_EQ(service.IsNetworkError(code), 1) << Hex(code);
  EXPECT_EQ(postages, nullptr);
  // A network failure belongs to the request step, so it is recorded as the last code just like
  // the answer check's results.
  EXPECT_EQ(ThreadLastCode(), code);
}

// GetItem returns the same codes as the other operations but writes no last code, even for the
// session error that GetShop records.
TEST_F(AnswerOperations, ItemReadsLeaveTheThreadsLastCodeAsItWas) {
  Answer("<?xml version=\"1.0\" encoding=\"utf-8\" ?><error_response><code>27</code><msg>m</msg></error_response>");
  tag_ItemGetQuery query;
  query.fields = u"num_iid,title";
  query.num_iid = u"16280093715";
  CTOPItem* item = nullptr;
  EXPECT_EQ(service.GetItem(&query, &item, nullptr), rc::kSessionInvalid);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(ThreadLastCode(), kUntouchedCode);

  // A correctly named answer with no item element is a service error, and the output stays null.
  Answer("item_get_response", "<total_results>1</total_results>");  // no item
  EXPECT_EQ(service.GetItem(&query, &item, nullptr), rc::kServiceError);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(ThreadLastCode(), kUntouchedCode);
}

TEST_F(AnswerOperations, ServerTimeSetsTheClockOffsetEvenWithoutAnOutput) {
  Answer("time_get_response", "<time>2012-02-25 12:30:30</time>");
  int64_t seconds = 0;
  // The offset is the server's seconds minus local time, so taking the clock before and after the
  // call bounds it, even if a second passes during the call.
  int64_t before = std::time(nullptr);
  ASSERT_EQ(service.GetServerTime(&seconds, nullptr), rc::kOk);
  int64_t after = std::time(nullptr);
  // 12:30:30 at UTC+8 is 04:30:30 UTC, which is 1330144230 seconds since the epoch.
  EXPECT_EQ(seconds, 1330144230);
  EXPECT_LE(service.ClockOffset(), 1330144230 - before);
  EXPECT_GE(service.ClockOffset(), 1330144230 - after);

  Answer("time_get_response", "<time>2012-02-25</time>");
  // A null output is accepted. A date alone is taken as now, so the offset lands within one second
  // of zero.
  ASSERT_EQ(service.GetServerTime(nullptr, nullptr), rc::kOk);
  EXPECT_LE(service.ClockOffset(), 1);
  EXPECT_GE(service.ClockOffset(), -1);

  // A refused answer leaves the offset and the output alone.
  service.SetClockOffset(42);
  seconds = 7;
  // The root names a different method, so the answer is refused before the time is read.
  Answer("items_get_response", "<time>2012-02-25 12:30:30</time>");
  EXPECT_EQ(service.GetServerTime(&seconds, nullptr), rc::kBadAnswer);
  EXPECT_EQ(service.ClockOffset(), 42);
  EXPECT_EQ(seconds, 7);
}

TEST_F(AnswerOperations, RemainShowcaseWithoutShopLeavesTheCount) {
  Answer("shop_remainshowcase_get_response", "<shop><remain_count>3</remain_count></shop>");
  int32_t count = -1;
  ASSERT_EQ(service.GetRemainShowcase(&count, nullptr), rc::kOk);
  EXPECT_EQ(count, 3);

  // remain_count outside a shop element counts as a missing shop.
  Answer("shop_remainshowcase_get_response", "<remain_count>9</remain_count>");
  count = 77;
  EXPECT_EQ(service.GetRemainShowcase(&count, nullptr), rc::kServiceError);
  EXPECT_EQ(count, 77);
}

TEST_F(AnswerOperations, NullOutputsTakeNothingAndLoseNothing) {
  Answer("picture_get_response",
         "<total_results>2</total_results><pictures><picture><picture_id>p</picture_id></picture></pictures>");
  tag_PictureQuery query;
  // Null total and list outputs are allowed; the answer is still read and checked.
  EXPECT_EQ(service.GetPictures(&query, nullptr, nullptr, nullptr), rc::kOk);

  // The answer carries item categories, but their output is null, so they are dropped while the
  // references are still handed out.
  Answer("items_search_response",
         "<total_results>2</total_results><item_search><items><item><num_iid>1</num_iid></item></items>"
         "<item_categories><c><category_id>1</category_id></c></item_categories></item_search>");
  tag_ItemsQuery search;
  search.fields = u"num_iid";
  search.q = u"连衣裙";
  std::list<CTOPItemReference>* references = nullptr;
  int32_t total = 0;
  ASSERT_EQ(service.SearchItems(&search, &total, nullptr, &references, nullptr), rc::kOk);
  EXPECT_EQ(total, 2);
  ASSERT_NE(references, nullptr);
  // One reference, although the total is 2, because total comes from total_results.
  EXPECT_EQ(references->size(), 1u);
  service.ReleaseObject(u"list_CTOPItemReference", references);
}

TEST_F(AnswerOperations, AMissingRequestRecordSendsNothing) {
  int32_t total = 5;
  std::list<CTOPItemCat> callersList;
  std::list<CTOPItemCat>* cats = &callersList;
  // A null query fails with kFail before anything is sent, yet the outputs are still reset: the
  // count goes to 0 and the caller's list pointer to null.
  EXPECT_EQ(service.GetItemCats(nullptr, &total, &cats, nullptr), rc::kFail);
  EXPECT_EQ(total, 0);  // the category count is always 0
  EXPECT_EQ(cats, nullptr);
  std::list<CTOPItem>* items = nullptr;
  EXPECT_EQ(service.GetItemsOnsale(nullptr, &total, &items, nullptr), rc::kFail);
  std::list<TOPTrades>* trades = nullptr;
  EXPECT_EQ(service.GetTradesSold(nullptr, &total, &trades, nullptr), rc::kFail);
  EXPECT_EQ(RequestsSent(), 0u);
  // Failing this early also writes no last code.
  EXPECT_EQ(ThreadLastCode(), kUntouchedCode);
}

// The nick kept by SetNick and the session key from SetUp are both sent in the request body.
TEST_F(AnswerOperations, TheUserSelfIsAskedForWithTheKeptNick) {
  service.SetNick(u"seller-one");
  Answer("user_get_response", "<user><nick>seller-one</nick><seller_credit><level>5</level></seller_credit></user>");
  TOPUserSelf* user = nullptr;
  ASSERT_EQ(service.GetUserSelf(&user, nullptr), rc::kOk);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->seller_credit_level, 5u);
  service.ReleaseObject(u"TOPUserSelf", user);
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].body.find("nick=seller-one"), std::string::npos) << requests[0].body;
  EXPECT_NE(requests[0].body.find("session=test-session"), std::string::npos) << requests[0].body;
}

// A response root without its record element is a service error in each of these three readers.
TEST_F(AnswerOperations, TheMissingRecordsOfTradePostageAndProductAreServiceErrors) {
  Answer("trade_fullinfo_get_response", "<tid>1</tid>");
  TOPTrades* trade = nullptr;
  EXPECT_EQ(service.GetTradeFullInfo(u"1", &trade, nullptr), rc::kServiceError);
  EXPECT_EQ(trade, nullptr);

  // An empty body leaves the response root with no children.
  Answer("postage_get_response", "");
  TOPPostage* postage = nullptr;
  EXPECT_EQ(service.GetPostage(u"701", u"测试卖家", &postage, nullptr), rc::kServiceError);
  EXPECT_EQ(postage, nullptr);

  Answer("product_get_response", "");
  tag_ProductQuery query;
  query.fields = u"product_id,name";
  query.product_id = u"10001";
  ProductItem* product = nullptr;
  EXPECT_EQ(service.GetProduct(&query, &product, nullptr), rc::kServiceError);
  EXPECT_EQ(product, nullptr);
  EXPECT_EQ(ThreadLastCode(), rc::kOk);  // the request itself went well
}

}  // namespace
