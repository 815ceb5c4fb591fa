// The buyer's read-only pages through the service object (slots 8, 9 and 30): the search query
// text and its page rules, the result rows, the promotion text and the log-in indicator.
#include <gtest/gtest.h>

#include "pelmora/web_service.h"
#include "tests/web/test_buying_support.h"

namespace buyingtest {
namespace {

using marketsim::CannedAnswer;

// Every built search query ends with this fixed tail. The cases below compare their text plus this
// tail.
constexpr char kTail[] = "&limitPromotion=true&style=list&tab=all";
// The second shop's seller id, expected in its rows and in the link each row carries.
constexpr char kOtherSellerId[] = "158000004";

// ---- The query text ------------------------------------------------------------------------

TEST(SearchQuery, TextAndPageRules) {
  // One case: the query fields set before building, the text expected without the tail, and the
  // page and page size the query holds afterwards.
  struct Case {
    const char* what;
    const char* q;
    int32_t page;
    int32_t pageSize;
    uint8_t uniq;
    std::string text;  // without the fixed tail
    int32_t pageAfter;
    int32_t pageSizeAfter;
  };
  // Keys come out in alphabetical order. n and s appear only for a page size of zero or more: size
  // 0 becomes 40, and s is (page - 1) × size, so page 3 of 10 gives s=20 and page 2 of the default
  // 40 gives s=40. Page 0 with a size becomes page 1 but sends no jumpto, and uniq=true is sent
  // only for the value 1.
  const Case cases[] = {
      {"the example: page 2, size 0", "abc", 2, 0, 0,
       "cat=&ex_q=&jumpto=2&loc=&n=40&q=abc&s=40&sort=", 2, 40},
      {"page 0 with a size starts at 1", "", 0, 20, 0, "cat=&ex_q=&loc=&n=20&q=&s=0&sort=", 1, 20},
      {"a negative size asks for the total only", "", 3, -1, 0,
       "cat=&ex_q=&jumpto=3&loc=&q=&sort=", 3, -1},
      {"neither page nor size", "", 0, 0, 0, "cat=&ex_q=&loc=&q=&sort=", 0, 0},
      {"page 3 of 10, unique", "", 3, 10, 1,
       "cat=&ex_q=&jumpto=3&loc=&n=10&q=&s=20&sort=&uniq=true", 3, 10},
      {"uniq only when 1", "", 1, 5, 2, "cat=&ex_q=&jumpto=1&loc=&n=5&q=&s=0&sort=", 1, 5},
      // Words in the system code page, percent-encoded; an entity is decoded first, so a word can
      // never add a field of its own.
      {"Chinese words and an ampersand", "连衣裙 a&amp;b=c", 1, 0, 0,
       "cat=&ex_q=&jumpto=1&loc=&n=40&q=%C1%AC%D2%C2%C8%B9%20a%26b%3Dc&s=0&sort=", 1, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tag_WebSearchQuery query;
    query.q = T(c.q);
    query.page = c.page;
    query.page_size = c.pageSize;
    query.uniq = c.uniq;
    EXPECT_EQ(U8(pelmora::BuildSearchQuery(query)), c.text + kTail);
    // Building rewrites the query in place, so the page and size it leaves behind are checked as
    // well as the text.
    EXPECT_EQ(query.page, c.pageAfter);
    EXPECT_EQ(query.page_size, c.pageSizeAfter);
  }
}

// Each text field set is sent under its own key, and loc is percent-encoded from the system code
// page the same way as q.
TEST(SearchQuery, EveryTextFieldHasItsKey) {
  tag_WebSearchQuery query;
  query.q = u"q1";
  query.ex_q = u"x";
  query.cat = u"16";
  query.loc = T("杭州");
  query.sort = u"price-asc";
  EXPECT_EQ(U8(pelmora::BuildSearchQuery(query)),
            std::string("cat=16&ex_q=x&loc=%BA%BC%D6%DD&q=q1&sort=price-asc") + kTail);
}

// ---- The search page -------------------------------------------------------------------------

class BuyingSearchTest : public BuyingWebTest {
 protected:
  // Runs slot 8 and copies any rows it hands out into a vector, then releases the list through
  // ReleaseObject with its type name, so the rows outlive the service's list. The list pointer
  // starts non-null, so listHandedOut is false only when the service itself clears it, as a
  // total-only or failed search does.
  ResultCode Search(tag_WebSearchQuery& query, int32_t& total,
                    std::vector<CTaobaoItemOfLimitPromotion>& rows, bool& listHandedOut) {
    std::list<CTaobaoItemOfLimitPromotion>* list =
        reinterpret_cast<std::list<CTaobaoItemOfLimitPromotion>*>(this);
    const ResultCode result = service.SearchLimitPromotionItems(&query, &total, &list, nullptr);
    listHandedOut = list != nullptr;
    rows.clear();
    if (list != nullptr) {
      rows.assign(list->begin(), list->end());
      EXPECT_EQ(service.ReleaseObject(u"list_CTaobaoItemOfLimitPromotion", list), rc::kOk);
    }
    return result;
  }
};

TEST_F(BuyingSearchTest, RowsOfTheSecondShopsPromotions) {
  tag_WebSearchQuery query;
  query.q = T("优品");
  query.page = 1;
  // Total starts at -7 so that a service leaving it untouched fails the count check.
  int32_t total = -7;
  std::vector<CTaobaoItemOfLimitPromotion> rows;
  bool listed = false;
  // An unset page size on page 1 is sent as n=40 and s=0, as the recorded target below shows.
  ASSERT_EQ(Hex(Search(query, total, rows, listed)), Hex(rc::kOk));
  // The power bank is not on a promotion.
  EXPECT_EQ(total, 2);
  ASSERT_EQ(rows.size(), 2u);
  const CTaobaoItemOfLimitPromotion& earphones = rows[0];
  EXPECT_EQ(U8(earphones.item_id), std::to_string(kEarphones));
  EXPECT_EQ(U8(earphones.title), "优品 蓝牙耳机 无线运动款");
  EXPECT_EQ(U8(earphones.auction_id), std::to_string(kEarphones));
  EXPECT_EQ(U8(earphones.user_id), kOtherSellerId);
  EXPECT_EQ(U8(earphones.info_text), "优品数码旗舰店");
  EXPECT_EQ(U8(earphones.info_detail), "卖家承担");
  EXPECT_EQ(U8(earphones.link_text), "查看折扣详情");
  // The link keeps the entity &amp; between the two ids, as the page writes it.
  EXPECT_NE(U8(earphones.link_url)
                .find("auctionId=" + std::to_string(kEarphones) + "&amp;userId=" + kOtherSellerId),
            std::string::npos);
  EXPECT_FALSE(earphones.pic_url.empty());
  EXPECT_EQ(U8(rows[1].title), "优品 USB数据线 1米 快充");

  // Exactly one search request is made, with q percent-encoded and an empty Referer.
  const auto sent = Sent("/search");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target,
            "/search?cat=&ex_q=&jumpto=1&loc=&n=40&q=%D3%C5%C6%B7&s=0&sort=" + std::string(kTail));
  EXPECT_EQ(sent[0].Header("Accept"), "*/*");
  EXPECT_EQ(sent[0].Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(sent[0].Header("Referer"), "");
}

TEST_F(BuyingSearchTest, PagesOfTheSeededShopsPromotions) {
  // Counts the seeded shop's items that a search for 连衣裙 should list: on sale, discounted and with
  // the word in the title. The expected total therefore follows the seeded data instead of a fixed
  // number.
  const size_t promoted = gateway->shop().With([](const marketsim::ShopData& data) {
    size_t count = 0;
    for (const marketsim::Item& item : data.items) {
      if (item.approveStatus == "onsale" && item.hasDiscount &&
          item.title.find("连衣裙") != std::string::npos)
        ++count;
    }
    return count;
  });
  // More than two are needed so that page 2 of size 2 is not empty.
  ASSERT_GT(promoted, 2u);
  tag_WebSearchQuery query;
  query.q = T("连衣裙");
  query.page = 2;
  query.page_size = 2;
  int32_t total = 0;
  std::vector<CTaobaoItemOfLimitPromotion> rows;
  bool listed = false;
  ASSERT_EQ(Hex(Search(query, total, rows, listed)), Hex(rc::kOk));
  EXPECT_EQ(total, static_cast<int32_t>(promoted));
  // Page 2 of size 2 starts after the first two rows, so it holds two rows or whatever is left.
  // With 3 promoted items that is one row.
  EXPECT_EQ(rows.size(), std::min<size_t>(2, promoted - 2));
  for (const auto& row : rows) {
    EXPECT_NE(U8(row.title).find("连衣裙"), std::string::npos);
    EXPECT_EQ(U8(row.info_detail), "10.00");  // the post fare the buyer pays
  }
  // s is (2 - 1) × 2 = 2.
  EXPECT_EQ(QueryValue(Sent("/search").at(0), "s"), "2");

  // A negative size reads the total alone: no list is handed out.
  query.page_size = -1;
  total = 0;
  ASSERT_EQ(Hex(Search(query, total, rows, listed)), Hex(rc::kOk));
  EXPECT_FALSE(listed);
  EXPECT_EQ(total, static_cast<int32_t>(promoted));
  // The total-only request sends no page size field at all.
  EXPECT_EQ(QueryValue(Sent("/search").at(1), "n"), "<none>");
}

TEST_F(BuyingSearchTest, APageWithoutAResultListHandsOutNoList) {
  // The scripted page has a result count but no result list.
  sim.Script("/search",
             CannedAnswer::Page(
                 Gbk("<html><body><div class=\"result-count\"><em>12</em></div></body></html>")));
  tag_WebSearchQuery query;
  int32_t total = 0;
  std::vector<CTaobaoItemOfLimitPromotion> rows;
  bool listed = true;
  // The count is read before the missing list is reported, so total is 12 while no list is handed
  // out.
  EXPECT_EQ(Hex(Search(query, total, rows, listed)), Hex(rc::kPageNotExpected));
  EXPECT_FALSE(listed);
  EXPECT_EQ(total, 12);

  // Pointing the search address at a closed port makes the request fail at the network level.
  settings.search = T("http://127.0.0.1:" + std::to_string(ClosedPort()));
  total = 5;
  EXPECT_TRUE(rc::IsNetworkCode(Search(query, total, rows, listed)));
  EXPECT_FALSE(listed);
  // On a network failure the total keeps its earlier value of 5.
  EXPECT_EQ(total, 5);
}

// ---- The promotion text ----------------------------------------------------------------------

class BuyingPromotionTest : public BuyingWebTest {
 protected:
  // Runs slot 9 for an item and a seller and returns the text it hands out, released back through
  // ReleaseObject. It returns "<null>" when the answer pointer comes back null. The pointer starts
  // non-null, so only the service can clear it.
  ResultCode Promotion(const std::string& auctionId, const std::string& userId, std::string& text) {
    tstring* answer = reinterpret_cast<tstring*>(this);
    const ResultCode result =
        service.GetLimitPromotion(T(auctionId).c_str(), T(userId).c_str(), &answer, nullptr);
    text = answer != nullptr ? U8(*answer) : "<null>";
    if (answer != nullptr) service.ReleaseObject(u"tstring", answer);
    return result;
  }
};

TEST_F(BuyingPromotionTest, TheTextBetweenItsMarksWithoutBlanks) {
  std::string text;
  ASSERT_EQ(Hex(Promotion(std::to_string(kEarphones), kOtherSellerId, text)), Hex(rc::kOk));
  EXPECT_EQ(text, "限时折扣7.5折，剩余4件，折后66.75元");
  // No promotion: the answer has no marks, and the text is empty.
  ASSERT_EQ(Hex(Promotion(std::to_string(kPowerBank), kOtherSellerId, text)), Hex(rc::kOk));
  EXPECT_EQ(text, "");
}

// The marks are a pair of single quotes, and blanks inside them are dropped, so ' 8 折 ' gives 8折.
// A missing closing quote or double quotes give an empty text, and only the first pair is read
// when there are more. All of these still return kOk.
TEST_F(BuyingPromotionTest, AnswersWithAndWithoutTheirMarks) {
  const struct {
    const char* answer;
    const char* text;
  } cases[] = {
      {"var p = ' 8 折 ';", "8折"},
      {"var p = '';", ""},
      {"var p = 'no end", ""},
      {"var p = \"x\";", ""},
      {"a='first';b='second';", "first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    sim.Script("/limit_promotion_item.htm", CannedAnswer::Page(Gbk(c.answer)));
    std::string text;
    ASSERT_EQ(Hex(Promotion("1", "2", text)), Hex(rc::kOk));
    EXPECT_EQ(text, c.text);
  }
  // A closed port fails at the network level and hands out no text at all, shown as "<null>".
  settings.promotion = T("http://127.0.0.1:" + std::to_string(ClosedPort()));
  std::string text;
  EXPECT_TRUE(rc::IsNetworkCode(Promotion("1", "2", text)));
  EXPECT_EQ(text, "<null>");
}

// The ids are percent-encoded as query values, so an id holding "&userId=" cannot add a field.
// Chinese text is encoded from the system code page, with the blank sent as %20.
TEST_F(BuyingPromotionTest, IdsAreEncodedInTheAddress) {
  std::string text;
  ASSERT_EQ(Hex(Promotion("15999000001", "158000004", text)), Hex(rc::kOk));
  ASSERT_EQ(Hex(Promotion("1&userId=2", "中 文", text)), Hex(rc::kOk));
  const auto sent = Sent("/limit_promotion_item.htm");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, "/limit_promotion_item.htm?auctionId=15999000001&userId=158000004");
  EXPECT_EQ(sent[1].target,
            "/limit_promotion_item.htm?auctionId=1%26userId%3D2&userId=%D6%D0%20%CE%C4");
}

// ---- The log-in indicator --------------------------------------------------------------------

// A buy form alone, with the fields the indicator is asked with.
std::string BidFormPage(const std::string& itemId, const std::string& xId) {
  // The form's hidden item_id and x_id are what the log-in indicator request is built from. The
  // values are inserted as given, so a test can choose awkward ones.
  return Gbk("<html><body><form name=\"bidForm\"><input type=\"hidden\" name=\"item_id\" value=\"" +
             itemId + "\"><input type=\"hidden\" name=\"x_id\" value=\"" + xId +
             "\"></form></body></html>");
}

// A buyer not logged in gets 1, the same code that the answer hasLoggedIn false, success true
// gives below. A number id is sent as item_num_id and a page id as item_id. Each of the three
// checks reads one item page and asks the indicator once.
TEST_F(BuyingWebTest, BuyLoginTellsALoggedInBuyerFromOneWhoIsNot) {
  const std::string item = std::to_string(kSkuItem);
  EXPECT_EQ(Hex(CheckBuyLogin("", item)), Hex(1));
  LogInBuyer();
  EXPECT_EQ(Hex(CheckBuyLogin("", item)), Hex(rc::kOk));
  EXPECT_EQ(Hex(CheckBuyLogin(marketsim::WebBuyingHost::ItemPageId(kSkuItem), "")), Hex(rc::kOk));

  const auto pages = Sent("/auction/item_detail.htm");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].target, "/auction/item_detail.htm?item_num_id=" + item);
  EXPECT_EQ(pages[2].target,
            "/auction/item_detail.htm?item_id=" + marketsim::WebBuyingHost::ItemPageId(kSkuItem));
  const auto indicators = Sent("/auction/buy.htm");
  ASSERT_EQ(indicators.size(), 3u);
  // The indicator request carries from=itemDetail, then the x_id and item_id read from the item
  // page's form, then var=login_indicator.
  EXPECT_EQ(indicators[0].target,
            "/auction/buy.htm?from=itemDetail&x_id=" + marketsim::WebBuyingHost::ItemXId(kSkuItem) +
                "&item_id=" + marketsim::WebBuyingHost::ItemPageId(kSkuItem) +
                "&var=login_indicator");
}

// The codes read as two flags: 1 when hasLoggedIn is false and 2 when success is false, so both
// false gives 3. Blanks around colons and commas are allowed. An answer without the
// login_indicator variable is not recognised.
TEST_F(BuyingWebTest, BuyLoginResultsOfTheIndicatorsAnswer) {
  const struct {
    const char* answer;
    ResultCode result;
  } cases[] = {
      {"var login_indicator = { hasLoggedIn: true, success: true };", 0},
      {"var login_indicator = { hasLoggedIn: false, success: true };", 1},
      {"var login_indicator = { hasLoggedIn: true, success: false };", 2},
      {"var login_indicator = { hasLoggedIn : false , success : false };", 3},
      {"var indicator = { hasLoggedIn: false };", rc::kPageNotRecognised},
      {"", rc::kPageNotRecognised},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    sim.Script("/auction/buy.htm", CannedAnswer::Page(c.answer));
    EXPECT_EQ(Hex(CheckBuyLogin("", std::to_string(kPowerBank))), Hex(c.result));
  }
}

TEST_F(BuyingWebTest, BuyLoginOfAnItemWithoutAPageAsksNoIndicator) {
  // An item number the simulator has no page for is not the expected page.
  EXPECT_EQ(Hex(CheckBuyLogin("", "99")), Hex(rc::kPageNotExpected));
  // Neither id: nothing follows the question mark.
  EXPECT_EQ(Hex(CheckBuyLogin("", "")), Hex(rc::kPageNotExpected));
  sim.Script("/auction/item_detail.htm", CannedAnswer::Page(""));
  // An empty item page is a bad answer rather than an unexpected page.
  EXPECT_EQ(Hex(CheckBuyLogin("", "1")), Hex(rc::kBadAnswer));
  // None of these checks reaches the indicator.
  EXPECT_TRUE(Sent("/auction/buy.htm").empty());
  EXPECT_EQ(Sent("/auction/item_detail.htm").at(1).target, "/auction/item_detail.htm?");
}

TEST_F(BuyingWebTest, BuyLoginEncodesTheIdsItSends) {
  // Both the item id sent and the form values read back are percent-encoded, slash and blank
  // included. An answer with hasLoggedIn true and no success field counts as logged in.
  sim.Script("/auction/item_detail.htm", CannedAnswer::Page(BidFormPage("x/y", "a b&c")));
  sim.Script("/auction/buy.htm", CannedAnswer::Page("login_indicator={hasLoggedIn:true}"));
  EXPECT_EQ(Hex(CheckBuyLogin("1&x=2", "")), Hex(rc::kOk));
  EXPECT_EQ(Sent("/auction/item_detail.htm").at(0).target,
            "/auction/item_detail.htm?item_id=1%26x%3D2");
  EXPECT_EQ(Sent("/auction/buy.htm").at(0).target,
            "/auction/buy.htm?from=itemDetail&x_id=a%20b%26c&item_id=x%2Fy&var=login_indicator");
}

}  // namespace
}  // namespace buyingtest
