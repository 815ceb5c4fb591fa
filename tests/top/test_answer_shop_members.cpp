// The shop answers (shop, free shop-window places) and the member answers (the logged-in member,
// other members).
#include <gtest/gtest.h>

#include <string>

#include "pelmora/answer_members.h"
#include "pelmora/answer_shop.h"
#include "test_answer_support.h"

namespace pelmora {
namespace {

using answer_test::Tree;
using answer_test::Wrap;

TEST(ShopAnswer, ReadsTheShopWithDecodedDescriptionAndBulletin) {
  // The XML parse turns "&amp;lt;" into "&lt;". The reader decodes that once more for desc and
  // bulletin, so desc becomes "<b>…</b>". The title is left at "&amp;".
  const auto tree = Tree(Wrap(
      "shop_get_response",
      "<shop><sid>3001</sid><cid>14</cid><nick>测试卖家</nick><title>小店&amp;amp;大店</title>"
      "<desc>&amp;lt;b&amp;gt;欢迎&amp;lt;/b&amp;gt;</desc><bulletin>满&amp;nbsp;100&amp;amp;包邮</bulletin>"
      "<pic_path>/a.jpg</pic_path><created>2010-05-01 10:00:00</created><modified>2012-02-01 10:00:00</modified>"
      "<shop_score><item_score>48</item_score><service_score>47</service_score>"
      "<delivery_score>49</delivery_score></shop_score><remain_count>5</remain_count></shop>"));
  std::unique_ptr<TaobaoShop> shop;
  ASSERT_EQ(ReadShopAnswer(tree.get(), shop), rc::kOk);
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->sid, u"3001");
  EXPECT_EQ(shop->cid, u"14");
  EXPECT_EQ(shop->nick, u"测试卖家");
  EXPECT_EQ(shop->title, u"小店&amp;大店");  // the title is not decoded
  EXPECT_EQ(shop->desc, u"<b>欢迎</b>");
  EXPECT_EQ(shop->bulletin, u"满 100&包邮");
  EXPECT_EQ(shop->pic_path, u"/a.jpg");
  EXPECT_EQ(shop->created, u"2010-05-01 10:00:00");
  EXPECT_EQ(shop->modified, u"2012-02-01 10:00:00");
  // The three scores are read from the nested shop_score element.
  EXPECT_EQ(shop->item_score, 48u);
  EXPECT_EQ(shop->service_score, 47u);
  EXPECT_EQ(shop->delivery_score, 49u);
  EXPECT_EQ(shop->remain_count, 5u);
}

// pic_path and pic_url fill the same field in document order, so whichever comes last is kept.
TEST(ShopAnswer, TheLaterOfPicPathAndPicUrlWins) {
  const std::pair<const char*, const char16_t*> cases[] = {
      {"<pic_path>/path.jpg</pic_path><pic_url>http://url.jpg</pic_url>", u"http://url.jpg"},
      {"<pic_url>http://url.jpg</pic_url><pic_path>/path.jpg</pic_path>", u"/path.jpg"},
      {"<pic_url>http://url.jpg</pic_url>", u"http://url.jpg"},
  };
  for (const auto& [fields, expected] : cases) {
    const auto tree = Tree(Wrap("shop_get_response", std::string("<shop>") + fields + "</shop>"));
    std::unique_ptr<TaobaoShop> shop;
    ASSERT_EQ(ReadShopAnswer(tree.get(), shop), rc::kOk) << fields;
    EXPECT_EQ(shop->pic_path, expected) << fields;
  }
}

// Without a shop element the answer is a service error, even though other shop data is present.
TEST(ShopAnswer, AnAnswerWithoutShopIsAServiceErrorWithoutRecord) {
  const auto tree = Tree(Wrap("shop_get_response", "<shop_score><item_score>1</item_score></shop_score>"));
  std::unique_ptr<TaobaoShop> shop;
  EXPECT_EQ(ReadShopAnswer(tree.get(), shop), rc::kServiceError);
  EXPECT_EQ(shop, nullptr);
}

TEST(RemainShowcaseAnswer, CountsOnlyWhenAShopIsThere) {
  struct Case {
    const char* body;
    ResultCode code;
    int32_t count;  // after the call; 77 is the caller's value
  };
  // "<shop/>" counts 0 with success. A count without a shop is refused with kServiceError, and an
  // overflowing count turns into kBadAnswer instead of an escaping exception. Both refusals leave
  // 77.
  const Case cases[] = {
      {"<shop><remain_count>3</remain_count></shop>", rc::kOk, 3},
      {"<shop/>", rc::kOk, 0},
      // The count is the first remain_count of the answer, wherever it stands.
      {"<remain_count>4</remain_count><shop><remain_count>3</remain_count></shop>", rc::kOk, 4},
      {"<remain_count>3</remain_count>", rc::kServiceError, 77},
      {"<shop><remain_count>2147483648</remain_count></shop>", rc::kBadAnswer, 77},
  };
  for (const Case& c : cases) {
    const auto tree = Tree(Wrap("shop_remainshowcase_get_response", c.body));
    int32_t count = 77;
    EXPECT_EQ(ReadRemainShowcaseAnswer(tree.get(), count), c.code) << c.body;
    EXPECT_EQ(count, c.count) << c.body;
  }
}

// has_more_pic "true" becomes 1, and consumer_protection "TRUE" becomes 0 because the flag match
// is case-sensitive. The zip code is not checked.
TEST(UserSelfAnswer, ReadsTheMember) {
  const auto tree = Tree(Wrap(
      "user_get_response",
      "<user><user_id>2001</user_id><nick>测试卖家</nick><sex>f</sex>"
      "<buyer_credit><good_num>10</good_num><level>1</level><score>11</score><total_num>12</total_num></buyer_credit>"
      "<seller_credit><good_num>200</good_num><level>5</level><score>210</score><total_num>220</total_num>"
      "</seller_credit><created>2008-01-01 00:00:00</created><last_visit>2012-02-25 08:00:00</last_visit>"
      "<location><city>杭州</city><state>浙江</state><zip>310000</zip></location>"
      "<birthday>1985-05-05</birthday><type>C</type><has_more_pic>true</has_more_pic>"
      "<item_img_num>5</item_img_num><item_img_size>500</item_img_size><prop_img_num>24</prop_img_num>"
      "<prop_img_size>500</prop_img_size><auto_repost>true</auto_repost><promoted_type>authentication</promoted_type>"
      "<status>normal</status><alipay_bind>bind</alipay_bind><consumer_protection>TRUE</consumer_protection>"
      "<alipay_account>a@example.com</alipay_account><alipay_no>2088</alipay_no></user>"));
  std::unique_ptr<TOPUserSelf> user;
  ASSERT_EQ(ReadUserSelfAnswer(tree.get(), user), rc::kOk);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->user_id, u"2001");
  EXPECT_EQ(user->nick, u"测试卖家");
  EXPECT_EQ(user->sex, u"f");
  EXPECT_EQ(user->buyer_credit_good_num, 10u);
  EXPECT_EQ(user->buyer_credit_level, 1u);
  EXPECT_EQ(user->buyer_credit_score, 11u);
  EXPECT_EQ(user->buyer_credit_total_num, 12u);
  EXPECT_EQ(user->seller_credit_good_num, 200u);
  EXPECT_EQ(user->seller_credit_level, 5u);
  EXPECT_EQ(user->seller_credit_score, 210u);
  EXPECT_EQ(user->seller_credit_total_num, 220u);
  EXPECT_EQ(user->created, u"2008-01-01 00:00:00");
  EXPECT_EQ(user->last_visit, u"2012-02-25 08:00:00");
  EXPECT_EQ(user->location_city, u"杭州");
  EXPECT_EQ(user->location_state, u"浙江");
  EXPECT_EQ(user->birthday, u"1985-05-05");
  EXPECT_EQ(user->type, u"C");
  EXPECT_EQ(user->has_more_pic, 1);
  EXPECT_EQ(user->item_img_num, 5u);
  EXPECT_EQ(user->item_img_size, 500u);
  EXPECT_EQ(user->prop_img_num, 24u);
  EXPECT_EQ(user->prop_img_size, 500u);
  EXPECT_EQ(user->auto_repost, u"true");  // a text here, not a flag
  EXPECT_EQ(user->promoted_type, u"authentication");
  EXPECT_EQ(user->status, u"normal");
  EXPECT_EQ(user->alipay_bind, u"bind");
  EXPECT_EQ(user->consumer_protection, 0);  // "TRUE"
  EXPECT_EQ(user->alipay_account, u"a@example.com");
  EXPECT_EQ(user->alipay_no, u"2088");
}

// The caller's record is reset to null even though the call succeeds.
TEST(UserSelfAnswer, NoUserGivesNoRecordAndSuccess) {
  const auto tree = Tree(Wrap("user_get_response", "<nick>not in a user</nick>"));
  auto user = std::make_unique<TOPUserSelf>();
  EXPECT_EQ(ReadUserSelfAnswer(tree.get(), user), rc::kOk);
  EXPECT_EQ(user, nullptr);
}

// Only <user> elements become records, and <member> is skipped. The second user has no buyer
// credit and no location, so those fields stay zero and empty.
TEST(UsersAnswer, EachUserStartsEmptySoAMissingCreditStaysZero) {
  const auto tree = Tree(Wrap(
      "users_get_response",
      "<users><user><nick>甲</nick><user_id>1</user_id>"
      "<buyer_credit><good_num>3</good_num><level>1</level><score>3</score><total_num>4</total_num></buyer_credit>"
      "<created>c1</created><last_visit>v1</last_visit><location><state>浙江</state><city>宁波</city></location>"
      "</user>"
      "<member><nick>ignored</nick></member>"
      "<user><nick>乙</nick><seller_credit><good_num>90</good_num><level>4</level><score>95</score>"
      "<total_num>100</total_num></seller_credit></user></users>"));
  // The list is compared with nullptr and used through ->, so it is an owning pointer that the
  // reader must fill.
  AnswerList<TOPUserInfo> users;
  ASSERT_EQ(ReadUsersAnswer(tree.get(), users), rc::kOk);
  ASSERT_NE(users, nullptr);
  ASSERT_EQ(users->size(), 2u);

  const TOPUserInfo& first = users->front();
  EXPECT_EQ(first.nick, u"甲");
  EXPECT_EQ(first.user_id, u"1");
  EXPECT_EQ(first.buyer_credit_good_num, 3u);
  EXPECT_EQ(first.buyer_credit_level, 1u);
  EXPECT_EQ(first.buyer_credit_score, 3u);
  EXPECT_EQ(first.buyer_credit_total_num, 4u);
  EXPECT_EQ(first.seller_credit_good_num, 0u);
  EXPECT_EQ(first.seller_credit_level, 0u);
  EXPECT_EQ(first.seller_credit_score, 0u);
  EXPECT_EQ(first.seller_credit_total_num, 0u);
  EXPECT_EQ(first.created, u"c1");
  EXPECT_EQ(first.last_visit, u"v1");
  EXPECT_EQ(first.location_state, u"浙江");
  EXPECT_EQ(first.location_city, u"宁波");

  const TOPUserInfo& second = users->back();
  EXPECT_EQ(second.nick, u"乙");
  EXPECT_EQ(second.seller_credit_good_num, 90u);
  EXPECT_EQ(second.seller_credit_level, 4u);
  EXPECT_EQ(second.seller_credit_score, 95u);
  EXPECT_EQ(second.seller_credit_total_num, 100u);
  EXPECT_EQ(second.buyer_credit_good_num, 0u);
  EXPECT_EQ(second.location_city, u"");
}

}  // namespace
}  // namespace pelmora
