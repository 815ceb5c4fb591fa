// Every page reader on an empty answer and on a page that is not its page; the publish pages.
#include <gtest/gtest.h>

#include <functional>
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

// One reader run against a page; it checks that the caller's outputs were left as they were and
// gives the reader's result.
struct Reader {
  const char* name;
  std::function<ResultCode(Parse&, const std::string&)> run;
  // The result expected on a page that is not the reader's own. It differs per reader: kFail, kOk
  // or kPageNotExpected.
  ResultCode onOtherPage;
};

// The one entry "mine" stands for the caller's data. ExpectUntouched then fails if a reader added,
// removed or replaced any field.
CParamMap Prefilled() {
  CParamMap fields;
  fields.Set(u"mine", u"1", false);
  return fields;
}

void ExpectUntouched(const CParamMap& fields) { EXPECT_EQ(Names(fields), std::vector<tstring>{u"mine"}); }

std::vector<Reader> Readers() {
  return {
      {"ParseMainForm",
       [](Parse& p, const std::string& page) {
         CParamMap fields = Prefilled();
         const ResultCode code = p.ParseMainForm(page, fields);
         ExpectUntouched(fields);
         return code;
       },
       rc::kFail},
      {"ParseCategoryFilter",
       [](Parse& p, const std::string& page) {
         CParamMap fields = Prefilled();
         const ResultCode code = p.ParseCategoryFilter(page, fields);
         ExpectUntouched(fields);
         return code;
       },
       rc::kFail},
      {"ParseResultCount",
       [](Parse& p, const std::string& page) {
         // ParseResultCount still returns kOk on another page, but with no count to read it leaves
         // the 77 in place.
         int32_t total = 77;
         const ResultCode code = p.ParseResultCount(page, total);
         EXPECT_EQ(total, 77);
         return code;
       },
       rc::kOk},
      {"ParseSearchResults",
       [](Parse& p, const std::string& page) {
         int32_t total = 77;
         // The list starts non-null. On a page without a result list the reader sets it back to
         // null, so the caller gets no list at all rather than an empty one.
         auto items = std::make_unique<std::list<CTaobaoItemOfLimitPromotion>>();
         const ResultCode code = p.ParseSearchResults(page, u"item.taobao.localhost", total, items);
         EXPECT_EQ(total, 77);
         EXPECT_EQ(items, nullptr);
         return code;
       },
       rc::kPageNotExpected},
      {"ParseBidForm",
       [](Parse& p, const std::string& page) {
         CParamMap fields = Prefilled();
         // Presetting the sku flag to 5 checks that a bid form reader which finds no form does not
         // reset the flag to 0.
         int32_t sku = 5;
         const ResultCode code = p.ParseBidForm(page, fields, sku);
         ExpectUntouched(fields);
         EXPECT_EQ(sku, 5);
         return code;
       },
       rc::kPageNotExpected},
      {"ParseCartIds",
       [](Parse& p, const std::string& page) {
         std::list<tag_CartId> ids;
         const ResultCode code = p.ParseCartIds(page, ids);
         EXPECT_TRUE(ids.empty());
         return code;
       },
       rc::kPageNotExpected},
      {"ParseCart",
       [](Parse& p, const std::string& page) {
         std::list<tag_CartShop> shops;
         // The cart total must also stay as given when the cart reader finds no cart.
         tstring total = u"kept";
         const ResultCode code = p.ParseCart(page, shops, total);
         EXPECT_TRUE(shops.empty());
         EXPECT_EQ(total, u"kept");
         return code;
       },
       rc::kPageNotExpected},
      {"ParseOrderForm",
       [](Parse& p, const std::string& page) {
         CParamMap fields = Prefilled();
         const ResultCode code = p.ParseOrderForm(page, fields);
         ExpectUntouched(fields);
         // Without an error box on the page, the reader leaves the error text empty. The order
         // error page, by contrast, fills it in.
         EXPECT_EQ(p.PageErrorText(), u"");
         return code;
       },
       rc::kFail},
      {"ParseConfirmOrder",
       [](Parse& p, const std::string& page) {
         // One named shop is passed in; its fare_2 staying empty shows the confirm reader wrote
         // nothing into the shop list on a foreign page.
         std::list<tag_CartShop> shops(1);
         shops.front().shop_name = u"潮流女装馆";
         CParamMap fields = Prefilled();
         const ResultCode code = p.ParseConfirmOrder(page, shops, fields);
         ExpectUntouched(fields);
         EXPECT_EQ(shops.front().fare_2, u"");
         return code;
       },
       rc::kFail},
      {"ParseOrderResult",
       [](Parse& p, const std::string& page) {
         tstring payUrl = u"kept";
         const ResultCode code = p.ParseOrderResult(page, payUrl);
         EXPECT_EQ(payUrl, u"kept");
         EXPECT_EQ(p.PageErrorText(), u"");
         return code;
       },
       rc::kFail},
  };
}

// An empty answer gives kBadAnswer from every reader, whatever its onOtherPage result, so that
// case is checked before the page's content.
TEST(HtmlPages, EmptyAnswerIsNotAPage) {
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    // A new parser each turn keeps one reader's stored state, such as PageErrorText, from showing
    // up in the next reader's checks.
    Parse parser;
    EXPECT_EQ(reader.run(parser, ""), rc::kBadAnswer);
  }
  Parse parser;
  // The check code reader returns an empty address rather than a result code when there is no
  // page.
  EXPECT_EQ(parser.ParseCheckCodeImage(""), u"");
}

TEST(HtmlPages, OtherPageGivesEachReadersOwnResult) {
  const std::string page = Page("not_found.html");
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    // Unlike the empty answer, a real but unrelated page gives each reader its own expected
    // result.
    Parse parser;
    EXPECT_EQ(reader.run(parser, page), reader.onOtherPage);
  }
  Parse parser;
  EXPECT_EQ(parser.ParseCheckCodeImage(page), u"");
}

TEST(HtmlPages, PublishCategoryStepGivesItsFilterFields) {
  Parse parser;
  CParamMap fields;
  ASSERT_EQ(parser.ParseCategoryFilter(Page("publish_category.html"), fields), rc::kOk);
  // Radio buttons stay out, and so does everything outside the filter.
  EXPECT_EQ(Names(fields), (std::vector<tstring>{u"_tb_token_", u"catId", u"catName", u"event_submit_do_category"}));
  EXPECT_EQ(fields.Get(u"catId"), u"162104");
  // The page's entities are kept; the form body decodes them when it is built.
  EXPECT_EQ(fields.Get(u"catName"), u"女装/女士精品&gt;&gt;衬衫");
  EXPECT_EQ(fields.Get(u"_tb_token_"), u"e3b7a1f05d");
}

TEST(HtmlPages, PublishFormGivesTheMainFormFields) {
  Parse parser;
  CParamMap fields;
  // The caller puts in a name the page also has; the reader adds the page's other inputs but
  // leaves this one in place.
  fields.Set(u"_fma.pu._0.au", u"a", false);
  ASSERT_EQ(parser.ParseMainForm(Page("publish_form.html"), fields), rc::kOk);
  EXPECT_EQ(Names(fields),
            (std::vector<tstring>{u"_fma.pu._0.au", u"_fma.pu._0.ca", u"_fma.pu._0.i", u"_tb_token_", u"catName"}));
  EXPECT_EQ(fields.Get(u"_fma.pu._0.au"), u"a");  // the caller's value stays
  EXPECT_EQ(fields.Get(u"_fma.pu._0.ca"), u"162104");
  EXPECT_EQ(fields.Get(u"catName"), u"女装/女士精品&gt;&gt;衬衫");
}

// The main form is looked up by id alone, so a div with id "J_MainForm" is read just as a form
// element would be.
TEST(HtmlPages, MainFormIsFoundByItsIdOnAnyElement) {
  Parse parser;
  CParamMap fields;
  const std::string page =
      Gbk(u"<html><body><div id=\"J_MainForm\"><input type=\"hidden\" name=\"_tb_token_\" value=\"t0k\"></div>"
          u"</body></html>");
  ASSERT_EQ(parser.ParseMainForm(page, fields), rc::kOk);
  EXPECT_EQ(fields.Get(u"_tb_token_"), u"t0k");
}

}  // namespace
}  // namespace pelmora
