// The buy-now order page, the page after placing an order and the pay address.
#include <gtest/gtest.h>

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

TEST(HtmlOrderPage, OrderFormFieldsAndCheckCodePicture) {
  const std::string page = Page("buy_now_order.html");
  Parse parser;
  CParamMap fields;
  ASSERT_EQ(parser.ParseOrderForm(page, fields), rc::kOk);
  EXPECT_EQ(Names(fields),
            (std::vector<tstring>{u"_fma.b._0.de", u"_fma.b._0.sh", u"_shipping_option", u"_tb_token_", u"anony",
                                  u"isCheckCode", u"item_id_num", u"pay_for_another", u"quantity", u"skuId"}));
  EXPECT_EQ(fields.Get(u"_fma.b._0.de"), u"浙江省杭州市西湖区");
  EXPECT_EQ(fields.Get(u"isCheckCode"), u"true");
  EXPECT_EQ(parser.PageErrorText(), u"");

  EXPECT_EQ(parser.ParseCheckCodeImage(page),
            u"http://checkcode.taobao.localhost/auction/checkcode?sessionID=5c2e9a&amp;t=1330144230");
}

// Each block uses its own parser, so the error text checked in the second block can only come from
// ParseOrderResult and not from the earlier ParseOrderForm run.
TEST(HtmlOrderPage, ErrorBoxOfAPageWithoutTheOrder) {
  const std::string page = Page("order_error.html");
  const tstring expected = u"抱歉，购买出现问题您购买的数量超过了库存。";
  {
    Parse parser;
    CParamMap fields;
    EXPECT_EQ(parser.ParseOrderForm(page, fields), rc::kFail);
    EXPECT_EQ(parser.PageErrorText(), expected);
  }
  {
    Parse parser;
    tstring payUrl;
    EXPECT_EQ(parser.ParseOrderResult(page, payUrl), rc::kFail);
    EXPECT_EQ(parser.PageErrorText(), expected);
    // payUrl started empty, so this shows that a failing result reader leaves the address empty as
    // well as returning kFail.
    EXPECT_EQ(payUrl, u"");
  }
}

// The address comes back exactly as the page writes it: the "%3B" separators stay encoded and
// nothing is decoded or rebuilt.
TEST(HtmlOrderResultPage, ProcessingNoticeGivesThePayAddress) {
  Parse parser;
  tstring payUrl;
  ASSERT_EQ(parser.ParseOrderResult(Page("order_result.html"), payUrl), rc::kOk);
  EXPECT_EQ(payUrl,
            u"http://trade.taobao.localhost/pay.htm?tradeList=104567001%3B104567002%3B&sign_account_no=20880023451234");
  EXPECT_EQ(parser.PageErrorText(), u"");
}

TEST(HtmlOrderResultPage, NoticeAndScriptCases) {
  // Builds the smallest page the result reader needs: a div with id "Content" that holds a center
  // notice and a script, turned into GBK bytes as the fixture pages are.
  auto page = [](std::u16string_view notice, std::u16string_view script) {
    return Gbk(std::u16string(u"<div id=\"Content\"><center>") + std::u16string(notice) + u"</center><script>" +
               std::u16string(script) + u"</script></div>");
  };
  const std::u16string processing = u"正在处理中，请稍候...";
  const std::u16string go = u"window.location.href = \"http://pay/x?tradeList=1&sign_account_no=2\";";
  struct Case {
    const char* what;
    std::string page;
    ResultCode code;
    const char16_t* payUrl;
  };
  // The reader returns kOk only when the notice is the processing text. It then takes the address
  // after "window.location", up to a closing quote or to the end of the script. An address earlier
  // in the script is ignored, a page without a script still gives kOk, and a different notice
  // fails even when the script has an address.
  const Case cases[] = {
      {"address up to the quote", page(processing, go), rc::kOk, u"http://pay/x?tradeList=1&sign_account_no=2"},
      {"address to the end", page(processing, u"window.location=http://pay/y"), rc::kOk, u"http://pay/y"},
      {"address before the mark is not taken", page(processing, u"var a=\"http://pay/early\"; window.location = next;"),
       rc::kOk, u"kept"},
      {"no script", Gbk(u"<div id=\"Content\"><center>正在处理中，请稍候...</center></div>"), rc::kOk, u"kept"},
      {"other notice with an address", page(u"订单提交失败", go), rc::kFail, u"kept"},
      {"no notice", Gbk(u"<div id=\"Content\"><script>") + Gbk(go) + "</script></div>", rc::kFail, u"kept"},
      {"content is matched by its exact id", Gbk(u"<div id=\"content\"><center>正在处理中，请稍候...</center></div>"),
       rc::kFail, u"kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse parser;
    // Presetting "kept" shows whether a case wrote the address at all. Three of the kOk cases and
    // every kFail case leave it unchanged.
    tstring payUrl = u"kept";
    EXPECT_EQ(parser.ParseOrderResult(c.page, payUrl), c.code);
    EXPECT_EQ(payUrl, c.payUrl);
  }
}

// ParsePayUrl splits the text between "tradeList=" and "sign_account_no=" on "%3B". It drops one
// "&" before the account mark and takes everything after that mark as the account, so "&x=1" stays
// in it. Empty pieces between separators are kept, but a trailing separator adds no piece. For
// example, "101%3B102%3B" gives "101" and "102", while "%3B101" gives "" and "101".
TEST(PayAddress, TradeIdsAndAccount) {
  struct Case {
    const char16_t* address;
    std::vector<tstring> ids;
    const char16_t* account;
  };
  const Case cases[] = {
      {u"http://t/pay.htm?tradeList=101%3B102%3B&sign_account_no=2088001", {u"101", u"102"}, u"2088001"},
      {u"http://t/pay.htm?tradeList=101&sign_account_no=2088001&x=1", {u"101"}, u"2088001&x=1"},
      {u"http://t/pay.htm?tradeList=%3B101&sign_account_no=7", {u"", u"101"}, u"7"},
      {u"http://t/pay.htm?tradeList=101%3B%3B102&sign_account_no=7", {u"101", u"", u"102"}, u"7"},
      {u"http://t/pay.htm?tradeList=&sign_account_no=", {}, u""},
      // The marks right next to each other leave no "&" to drop.
      {u"tradeList=sign_account_no=9", {}, u"9"},
  };
  for (const Case& c : cases) {
    TaobaoWebBuyResult result;
    // Starting with one id shows that the parsed ids are appended after the existing ones rather
    // than replacing them.
    result.trade_ids.push_back(u"earlier");
    SCOPED_TRACE("case " + std::to_string(&c - cases));
    ASSERT_EQ(ParsePayUrl(c.address, result), rc::kOk);
    std::vector<tstring> ids(result.trade_ids.begin(), result.trade_ids.end());
    std::vector<tstring> expected{u"earlier"};
    expected.insert(expected.end(), c.ids.begin(), c.ids.end());
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(result.pay_account_no, c.account);
  }
}

// Both marks must be present, with tradeList first. Otherwise the call fails without adding any
// ids or changing the account, and an empty address fails the same way.
TEST(PayAddress, MarksMissingOrOutOfOrderLeaveTheResult) {
  for (const char16_t* address : {u"http://t/pay.htm?sign_account_no=7&tradeList=101",
                                  u"http://t/pay.htm?tradeList=101", u"http://t/pay.htm?sign_account_no=7", u""}) {
    TaobaoWebBuyResult result;
    result.pay_account_no = u"kept";
    EXPECT_EQ(ParsePayUrl(address, result), rc::kFail);
    EXPECT_TRUE(result.trade_ids.empty());
    EXPECT_EQ(result.pay_account_no, u"kept");
  }
}

}  // namespace
}  // namespace pelmora
