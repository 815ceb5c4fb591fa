// The search result page and the item page's buy form.
#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "pelmora/html_parse.h"
#include "test_html_support.h"

namespace pelmora {
namespace {

using html_test::Gbk;
using html_test::Names;
using html_test::Page;
using Parse = CTaobaoHtmlParse;
using Rows = std::unique_ptr<std::list<CTaobaoItemOfLimitPromotion>>;

constexpr tstring_view kItemHost = u"item.taobao.localhost";

std::vector<CTaobaoItemOfLimitPromotion> Read(const std::string& page, int32_t& total, ResultCode expected = rc::kOk) {
  Parse parser;
  Rows rows;
  EXPECT_EQ(parser.ParseSearchResults(page, kItemHost, total, rows), expected);
  if (!rows) return {};
  return {rows->begin(), rows->end()};
}

TEST(HtmlSearchPage, ReadsEveryRowWithATitle) {
  int32_t total = 0;
  const auto rows = Read(Page("search_result.html"), total);
  EXPECT_EQ(total, 2380);
  ASSERT_EQ(rows.size(), 3u);  // the row whose link has no title is dropped

  const CTaobaoItemOfLimitPromotion& full = rows[0];
  EXPECT_EQ(full.item_id, u"12880521337");
  EXPECT_EQ(full.title, u"2012春装新款韩版修身长袖衬衫 女");
  EXPECT_EQ(full.pic_url, u"http://img01.taobao.localhost/bao/uploaded/i1/T1kCtTXlhlXXXXXXXX_!!0-item_pic.jpg_b.jpg");
  EXPECT_EQ(full.attr_text, u"限时7.8折");
  EXPECT_EQ(full.attr_direct_text, u"剩余天");  // only the entry's own text
  EXPECT_EQ(full.info_text, u"潮流女装馆");
  EXPECT_EQ(full.info_detail, u"10.00");  // after its label "运费："
  EXPECT_EQ(full.auction_id, u"12880521337");
  EXPECT_EQ(full.user_id, u"692345671");
  EXPECT_EQ(full.link_text, u"查看折扣详情");
  // Addresses are taken as the page writes them.
  EXPECT_EQ(full.link_url,
            u"http://promotion.taobao.localhost/limit_promotion_item.htm?auctionId=12880521337&amp;userId=692345671");

  // A picture that loads late; a list of two entries reads only the second.
  const CTaobaoItemOfLimitPromotion& lazy = rows[1];
  EXPECT_EQ(lazy.item_id, u"15502773460");
  EXPECT_EQ(lazy.title, u"纯棉格子衬衫 男 长袖");
  EXPECT_EQ(lazy.pic_url, u"http://img02.taobao.localhost/bao/uploaded/i2/T1geCsXbdeXXXXXXXX_!!0-item_pic.jpg_b.jpg");
  EXPECT_EQ(lazy.attr_text, u"限时8.5折");
  EXPECT_EQ(lazy.attr_direct_text, u"");
  EXPECT_EQ(lazy.info_text, u"");
  EXPECT_EQ(lazy.auction_id, u"");
  EXPECT_EQ(lazy.link_url, u"");

  // A row after the first is a row whatever its class; a link to another host gives no item id.
  const CTaobaoItemOfLimitPromotion& other = rows[2];
  EXPECT_EQ(other.title, u"真丝衬衫 商场同款");
  EXPECT_EQ(other.item_id, u"");
  EXPECT_EQ(other.pic_url, u"http://img04.taobao.localhost/bao/uploaded/i4/T1silk.jpg_b.jpg");
}

TEST(HtmlSearchPage, ItemIdNeedsTheConfiguredItemHost) {
  Parse parser;
  Rows rows;
  int32_t total = 0;
  ASSERT_EQ(parser.ParseSearchResults(Page("search_result.html"), u"detail.mall.localhost", total, rows), rc::kOk);
  std::vector<tstring> ids;
  for (const auto& row : *rows) ids.push_back(row.item_id);
  EXPECT_EQ(ids, (std::vector<tstring>{u"", u"", u"17009876543"}));
}

TEST(HtmlSearchPage, RowDetailsFollowTheirPlaces) {
  const std::string page =
      Gbk(u"<ul id=\"list:content\"><li class=\"list-item\">"
          u"<h3><a href=\"http://item.taobao.localhost/item.htm?id=\" title=\"no id\">x</a></h3>"
          u"<div><img src=\"\" data-lazyload-src=\"http://img/lazy.jpg\"></div>"
          u"<ul><li>c1</li><li>c2</li><li>c3</li><li><span>d1</span><span>运费：123</span><span>d3</span></li></ul>"
          u"</li></ul>");
  int32_t total = 9;
  const auto rows = Read(page, total);
  EXPECT_EQ(total, 9);  // no count on the page
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].item_id, u"");  // the item page address with nothing after it
  EXPECT_EQ(rows[0].pic_url, u"http://img/lazy.jpg");
  EXPECT_EQ(rows[0].info_text, u"d1");
  EXPECT_EQ(rows[0].info_detail, u"");  // six characters: no detail
  EXPECT_EQ(rows[0].auction_id, u"");   // no fourth entry
}

TEST(HtmlSearchPage, FirstRowIsFoundWithinFifteenLevels) {
  auto nested = [](int levels) {
    std::string page = "<div id=\"list:content\">";
    for (int i = 0; i < levels; ++i) page += "<div>";
    page += "<div class=\"list-item\"><h3><a title=\"t\">t</a></h3></div>";
    for (int i = 0; i < levels; ++i) page += "</div>";
    return page + "</div>";
  };
  int32_t total = 0;
  EXPECT_EQ(Read(nested(14), total).size(), 1u);  // the row at depth 15
  // A result list without reachable rows is an empty list, not a failure.
  Parse parser;
  Rows rows;
  EXPECT_EQ(parser.ParseSearchResults(nested(15), kItemHost, total, rows), rc::kOk);
  ASSERT_NE(rows, nullptr);
  EXPECT_TRUE(rows->empty());
}

TEST(HtmlSearchPage, TotalIsTheLeadingNumber) {
  struct Case {
    const char* text;
    int32_t total;
  };
  const Case cases[] = {
      {"2380", 2380},
      {" 1 234 ", 1234},  // blanks are gone before the number is read
      {"2,380", 2},
      {"-12abc", -12},
      {"+7", 7},
      {"abc", 0},
      {"", 55},  // an empty text leaves the total as it was
      {"99999999999", INT_MAX},
  };
  for (const Case& c : cases) {
    Parse parser;
    int32_t total = 55;
    const std::string page = std::string("<p class=\"result-count\">found <em>") + c.text + "</em></p>";
    EXPECT_EQ(parser.ParseResultCount(page, total), rc::kOk);
    EXPECT_EQ(total, c.total) << '"' << c.text << '"';
  }
}

TEST(HtmlSearchPage, PageWithoutResultListStillGivesItsTotal) {
  int32_t total = 0;
  Read("<div class=\"result-count\"><em>0</em></div><p>没有找到</p>", total, rc::kPageNotExpected);
  EXPECT_EQ(total, 0);
  total = 3;
  Read("<div class=\"result-count\"><em>12</em></div>", total, rc::kPageNotExpected);
  EXPECT_EQ(total, 12);
}

TEST(HtmlItemPage, BuyFormAndSkuChoices) {
  Parse parser;
  CParamMap fields;
  int32_t sku = 0;
  ASSERT_EQ(parser.ParseBidForm(Page("item_page.html"), fields, sku), rc::kOk);
  EXPECT_EQ(sku, 1);
  EXPECT_EQ(Names(fields), (std::vector<tstring>{u"agree", u"auction_type", u"from", u"item_id", u"item_id_num",
                                                 u"quantity", u"skuId", u"title", u"x_id"}));
  EXPECT_EQ(fields.Get(u"item_id"), u"b1c7f3e9a2d04e8f");
  EXPECT_EQ(fields.Get(u"item_id_num"), u"12880521337");
  EXPECT_EQ(fields.Get(u"x_id"), u"7f1a3c");
  EXPECT_EQ(fields.Get(u"quantity"), u"1");  // the first of two
  EXPECT_EQ(fields.Get(u"title"), u"2012春装新款韩版修身长袖衬衫 女");
}

TEST(HtmlItemPage, SkuFlagNeedsTheExactClass) {
  struct Case {
    const char* choices;
    int32_t sku;
  };
  const Case cases[] = {
      {"<dl class=\"prop clearfix\"></dl>", 1},
      {"<dl class=\"prop\"></dl>", 0},
      {"<dl class=\"prop clearfix tb-hidden\"></dl>", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    Parse parser;
    CParamMap fields;
    int32_t sku = 7;
    const std::string page = std::string(c.choices) + "<form name=\"bidForm\"><input name=\"x_id\" value=\"1\"></form>";
    ASSERT_EQ(parser.ParseBidForm(page, fields, sku), rc::kOk);
    EXPECT_EQ(sku, c.sku) << c.choices;
  }
}

}  // namespace
}  // namespace pelmora
