// The cart page and the cart's order confirmation page.
#include <gtest/gtest.h>

#include <list>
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

// Reads a cart page and fails the test unless parsing returns kOk. The grand total is handed back
// only when a place for it is given.
std::list<tag_CartShop> ReadCart(const std::string& page, tstring* total = nullptr) {
  Parse parser;
  std::list<tag_CartShop> shops;
  tstring grandTotal;
  EXPECT_EQ(parser.ParseCart(page, shops, grandTotal), rc::kOk);
  if (total) *total = grandTotal;
  return shops;
}

TEST(HtmlCartPage, IdsOfEveryRow) {
  Parse parser;
  std::list<tag_CartId> ids;
  ASSERT_EQ(parser.ParseCartIds(Page("cart.html"), ids), rc::kOk);
  std::vector<std::pair<tstring, tstring>> pairs;
  // Each row gives its cart id and seller id, in page order.
  for (const tag_CartId& id : ids) pairs.emplace_back(id.cart_id, id.seller_id);
  EXPECT_EQ(pairs, (std::vector<std::pair<tstring, tstring>>{
                       {u"2309881", u"692345671"}, {u"2309882", u"692345671"}, {u"2309890", u"811002233"}}));
}

TEST(HtmlCartPage, IdsOfAnyElementWithACartId) {
  Parse parser;
  // The list starts with one entry to show that reading appends instead of clearing.
  std::list<tag_CartId> ids{{u"old", u""}};
  const std::string page =
      "<div id=\"content\"><div id=\"cart\"><div id=\"J_CartEnable\">"
      "<tr data-cartid=\"11\"><td><span data-cartid=\"12\" data-userid=\"9\"></span></td></tr>"
      "<tr data-cartid=\"\"></tr></div></div></div>";
  ASSERT_EQ(parser.ParseCartIds(page, ids), rc::kOk);
  std::vector<tstring> cartIds;
  for (const tag_CartId& id : ids) cartIds.push_back(id.cart_id);
  // Appended to the caller's list, nested carriers included, an empty id as the page has it.
  EXPECT_EQ(cartIds, (std::vector<tstring>{u"old", u"11", u"12", u""}));
  EXPECT_EQ(std::next(ids.begin(), 2)->seller_id, u"9");
  // A carrier without data-userid gets an empty seller id.
  EXPECT_EQ(std::next(ids.begin(), 1)->seller_id, u"");
}

TEST(HtmlCartPage, KindsOfNotACart) {
  struct Case {
    const char* what;
    std::string page;
    ResultCode code;
  };
  // Both readers classify these pages alike. The empty-cart notice counts only inside content, and
  // content with neither a cart nor a notice is not recognised. A cart lacking its enabled part is
  // treated as empty, and a page with no content is not the expected page.
  const Case cases[] = {
      {"empty-cart notice", Page("cart_empty.html"), rc::kCartEmpty},
      {"no content", "<div id=\"cart\"><div id=\"J_CartEnable\"></div></div>", rc::kPageNotExpected},
      {"content without cart or notice", "<div id=\"content\"><p>系统繁忙</p></div>", rc::kPageNotRecognised},
      {"notice outside content", "<div id=\"content\"></div><div id=\"empty\"></div>", rc::kPageNotRecognised},
      {"cart without enabled part", "<div id=\"content\"><div id=\"cart\"><p>失效宝贝</p></div></div>", rc::kCartEmpty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse idsParser;
    std::list<tag_CartId> ids;
    EXPECT_EQ(idsParser.ParseCartIds(c.page, ids), c.code);
    Parse cartParser;
    std::list<tag_CartShop> shops;
    tstring total;
    EXPECT_EQ(cartParser.ParseCart(c.page, shops, total), c.code);
  }
}

TEST(HtmlCartPage, ShopsWithTheirItems) {
  tstring total;
  const std::list<tag_CartShop> shops = ReadCart(Page("cart.html"), &total);
  EXPECT_EQ(total, u"￥211.00");
  ASSERT_EQ(shops.size(), 2u);  // the tips group has no shop heading and ends the shops

  const tag_CartShop& first = shops.front();
  EXPECT_EQ(first.shop_name, u"潮流女装馆");
  EXPECT_EQ(first.shop_url, u"http://shop61234.taobao.localhost/");
  EXPECT_EQ(first.seller_name, u"潮流小铺");
  EXPECT_EQ(first.seller_url, u"http://member.taobao.localhost/show.htm?nick=chaoliu");
  EXPECT_EQ(first.order_key, u"");
  EXPECT_EQ(first.fare_2, u"");
  ASSERT_EQ(first.items.size(), 2u);
  // The first row's discount, price, quantity and line total are read as the page gives them as
  // text.
  const tag_CartItem& shirt = first.items.front();
  EXPECT_EQ(shirt.cart_id, u"2309881");
  EXPECT_EQ(shirt.item_url, u"http://item.taobao.localhost/item.htm?id=12880521337");
  EXPECT_EQ(shirt.pic_url, u"http://img01.taobao.localhost/bao/uploaded/i1/T1kCtT_sum.jpg");
  EXPECT_EQ(shirt.title, u"2012春装新款韩版修身长袖衬衫女");
  EXPECT_EQ(shirt.discount, u"7.8折");
  EXPECT_EQ(shirt.price, u"39.00");
  EXPECT_EQ(shirt.quantity, u"2");
  EXPECT_EQ(shirt.total, u"78.00");
  const tag_CartItem& skirt = first.items.back();
  EXPECT_EQ(skirt.cart_id, u"2309882");
  EXPECT_EQ(skirt.title, u"百褶半身裙");
  // A row without a discount mark reads as empty.
  EXPECT_EQ(skirt.discount, u"");

  const tag_CartShop& second = shops.back();
  EXPECT_EQ(second.shop_name, u"江南丝绸坊");
  EXPECT_EQ(second.seller_name, u"江南丝绸");
  ASSERT_EQ(second.items.size(), 1u);
  EXPECT_EQ(second.items.front().title, u"真丝围巾");
  EXPECT_EQ(second.items.front().total, u"108.00");
}

TEST(HtmlCartPage, RowsAndShopsTheReaderPassesOver) {
  // A hand-built page: one shop with rows of mixed kinds, a group without a shop heading, then a
  // third shop.
  const std::string page =
      Gbk(u"<div id=\"content\"><div id=\"cart\"><table id=\"J_CartEnable\">"
          u"<tbody><tr class=\"shop\"><td><a href=\"s1\" title=\"一店\">一店</a></td></tr>"
          u"<tr data-cartid=\"\"><td class=\"s-title\"><a href=\"i0\">失效</a></td></tr>"
          u"<tr data-cartid=\"21\"><td class=\"s-price\">1.00</td></tr>"
          u"<td data-cartid=\"22\">not a row</td>"
          u"<tr data-cartid=\"23\"></tr></tbody>"
          u"<tbody><tr><td>no shop here</td></tr></tbody>"
          u"<tbody><tr class=\"shop\"><td><a title=\"三店\">三店</a></td></tr><tr data-cartid=\"31\"></tr></tbody>"
          u"</table></div></div>");
  tstring total = u"old";
  const std::list<tag_CartShop> shops = ReadCart(page, &total);
  EXPECT_EQ(total, u"");  // no footer: no grand total
  // Only the first shop is read: the headless group stops the reading, so 三店 after it is never
  // reached.
  ASSERT_EQ(shops.size(), 1u);
  std::vector<tstring> ids;
  for (const tag_CartItem& item : shops.front().items) ids.push_back(item.cart_id);
  // The row without an id is dropped; rows follow as siblings named "tr".
  EXPECT_EQ(ids, (std::vector<tstring>{u"21", u"23"}));
  EXPECT_EQ(shops.front().items.front().price, u"1.00");
  // A row missing cells is still read, and the missing title and seller name come out empty.
  EXPECT_EQ(shops.front().items.front().title, u"");
  EXPECT_EQ(shops.front().seller_name, u"");
}

// An enabled part with no groups is a failure, not an empty cart.
TEST(HtmlCartPage, EnabledPartWithoutGroupsIsNotReadable) {
  Parse parser;
  std::list<tag_CartShop> shops;
  tstring total;
  EXPECT_EQ(parser.ParseCart("<div id=\"content\"><div id=\"cart\"><div id=\"J_CartEnable\"></div></div></div>", shops,
                             total),
            rc::kFail);
}

TEST(HtmlConfirmOrderPage, FormAndFaresOfTheCartsShops) {
  std::list<tag_CartShop> shops = ReadCart(Page("cart.html"));
  ASSERT_EQ(shops.size(), 2u);
  Parse parser;
  CParamMap fields;
  // Reading the confirmation page fills the form's fields and writes fares into the shops read
  // from the cart page.
  ASSERT_EQ(parser.ParseConfirmOrder(Page("confirm_order.html"), shops, fields), rc::kOk);

  EXPECT_EQ(Names(fields),
            (std::vector<tstring>{u"_tb_token_", u"cartId", u"checkCode", u"divisionCode", u"encrypterString",
                                  u"gmtCreate", u"isCheckCode", u"orderInfoString", u"pay_for_another", u"sid"}));
  // The order info holds each seller id with that seller's cart ids.
  EXPECT_EQ(fields.Get(u"orderInfoString"), u"s_692345671:2:2309881,2309882;s_811002233:2:2309890");
  EXPECT_EQ(fields.Get(u"gmtCreate"), u"1330144230123");

  const tag_CartShop& first = shops.front();
  // Fares are filed by option value: 1 into fare_1, 2 into fare_2 and 7 into fare_7. A value the
  // shop's options lack leaves that fare empty.
  EXPECT_EQ(first.fare_1, u"10.00");
  EXPECT_EQ(first.fare_2, u"5.00");
  EXPECT_EQ(first.fare_7, u"20.00");
  const tag_CartShop& second = shops.back();  // its row carries "cartid"
  EXPECT_EQ(second.fare_1, u"");
  EXPECT_EQ(second.fare_2, u"12.00");
  EXPECT_EQ(second.fare_7, u"25.00");
}

TEST(HtmlConfirmOrderPage, FareTexts) {
  struct Case {
    const char* fare;
    const char16_t* text;
  };
  // data-fare is a count of cents turned into text with two decimals. 1000 gives 10.00, 50 gives
  // .50 with no leading zero, 5 gives .05, and an empty value stays empty.
  const Case cases[] = {
      {"1000", u"10.00"}, {"500", u"5.00"}, {"50", u".50"}, {"5", u".05"}, {"", u""},
  };
  for (const Case& c : cases) {
    std::list<tag_CartShop> shops(1);
    shops.front().shop_name = u"A";
    const std::string page =
        std::string(
            "<form id=\"J_Form\"><table><tbody><tr class=\"shop\"><td><a title=\"A\">A</a></td></tr>"
            "<tr data-cartid=\"1\"><td class=\"s-freight\"><select>"
            "<option value=\"3\" data-fare=\"900\">other</option>"
            "<option value=\"2\" data-fare=\"") +
        c.fare + "\">express</option></select></td></tr></tbody></table></form>";
    Parse parser;
    CParamMap fields;
    ASSERT_EQ(parser.ParseConfirmOrder(page, shops, fields), rc::kOk);
    EXPECT_EQ(shops.front().fare_2, c.text) << '"' << c.fare << '"';
    // The option with value 3 is filed nowhere, and the other fares stay untouched.
    EXPECT_EQ(shops.front().fare_1, u"");
    EXPECT_EQ(shops.front().fare_7, u"");
  }
}

TEST(HtmlConfirmOrderPage, GroupsTheReaderStopsAtOrPassesOver) {
  // Builds one group: a shop heading whose title names the shop, then a row with the given
  // attributes holding a single option of value 1 with the given fare.
  auto group = [](const char* shop, const char* carrier, const char* fare) {
    return std::string("<tbody><tr class=\"shop\"><td><a title=\"") + shop + "\">x</a></td></tr><tr " + carrier +
           "><td class=\"s-freight\"><select><option value=\"1\" data-fare=\"" + fare +
           "\">a</option></select></td></tr></tbody>";
  };
  struct Case {
    const char* what;
    std::string groups;
    std::vector<tstring> fares;  // fare_1 of shops A, B, C
  };
  // Both cartid and data-cartid mark a row. A group whose row has an empty or no cart id is passed
  // over and the next group is read. A group whose title names no listed shop, or none at all,
  // ends the reading there, so C stays unread after Z.
  const Case cases[] = {
      {"every group read",
       group("A", "data-cartid=\"1\"", "100") + group("B", "cartid=\"2\"", "200") +
           group("C", "data-cartid=\"3\"", "300"),
       {u"1.00", u"2.00", u"3.00"}},
      {"empty cart id passed over",
       group("A", "data-cartid=\"\"", "100") + group("B", "data-cartid=\"2\"", "200"),
       {u"", u"2.00", u""}},
      {"no cart id passed over",
       group("A", "class=\"x\"", "100") + group("B", "cartid=\"2\"", "200"),
       {u"", u"2.00", u""}},
      {"unknown shop ends the reading",
       group("A", "data-cartid=\"1\"", "100") + group("Z", "cartid=\"9\"", "900") +
           group("C", "data-cartid=\"3\"", "300"),
       {u"1.00", u"", u""}},
      {"nameless shop ends the reading",
       group("", "data-cartid=\"1\"", "100") + group("B", "cartid=\"2\"", "200"),
       {u"", u"", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::list<tag_CartShop> shops(3);
    auto shop = shops.begin();
    // Names the three shops A, B and C in order.
    for (const char16_t* name : {u"A", u"B", u"C"}) (shop++)->shop_name = name;
    Parse parser;
    CParamMap fields;
    EXPECT_EQ(parser.ParseConfirmOrder("<form id=\"J_Form\"><table>" + c.groups + "</table></form>", shops, fields),
              rc::kOk);
    std::vector<tstring> fares;
    for (const tag_CartShop& s : shops) fares.push_back(s.fare_1);
    EXPECT_EQ(fares, c.fares);
  }
}

TEST(HtmlConfirmOrderPage, FormWithoutGroupsIsNotReadable) {
  std::list<tag_CartShop> shops;
  Parse parser;
  CParamMap fields;
  // A form with no groups fails.
  EXPECT_EQ(parser.ParseConfirmOrder("<form id=\"J_Form\"><input name=\"a\" value=\"1\"></form>", shops, fields),
            rc::kFail);
  // The form's fields were read before the groups were looked for.
  EXPECT_EQ(fields.Get(u"a"), u"1");
}

}  // namespace
}  // namespace pelmora
