// The gateway's side of the protocol: parameters, signature, sessions, refusals, the kinds of
// request body, and planned faults.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tests/marketsim/gateway_test_support.h"
#include "tools/marketsim/gateway_methods.h"
#include "tools/marketsim/gateway_signature.h"

namespace gatewaytest {
namespace {

using marketsim::GatewayError;
using marketsim::InjectedFault;

// Each refusal below is checked the same way: the root must be error_response, and its code and
// msg children must match as exact strings. Tests that care about sub_code and sub_msg read those
// themselves.
void ExpectError(const XmlNode& answer, const std::string& code, const std::string& msg) {
  EXPECT_EQ(answer.name, "error_response");
  EXPECT_EQ(answer.At("code"), code);
  EXPECT_EQ(answer.At("msg"), msg);
}

TEST_F(GatewayTest, AcceptsAPrecomputedSignatureOverUtf8Values) {
  // Signed outside this program: MD5 over secret + sorted name/value pairs + secret, in UTF-8.
  const Params params = {{"app_key", "simulator-app-key"},
                         {"format", "xml"},
                         {"method", "taobao.time.get"},
                         {"nick", "测试卖家"},
                         {"q", "连衣裙 & T恤"},
                         {"sign", "965F6A71BB8F4FD0A6FE0402CDED523F"},
                         {"sign_method", "md5"},
                         {"timestamp", "2012-02-25 12:30:30"},
                         {"v", "2.0"}};
  // PostRaw sends the pairs exactly as given, sign included, as the spoilt cases in the next test
  // show. So this answer proves that the gateway's signing agrees with one made elsewhere, even
  // over the Chinese nick and the "&" inside q.
  const XmlNode answer = ParseXml(PostRaw(params));
  EXPECT_EQ(answer.name, "time_get_response");
  EXPECT_EQ(answer.At("time"), kFixedNowText);
}

// Signed yields the pairs with sign last: the "other secret" case pops the back and re-adds sign,
// and the digit case edits p.back().
TEST_F(GatewayTest, RefusesEveryWrongSignatureWithCode25) {
  Params good = Signed("taobao.time.get", {{"nick", "测试卖家"}});
  struct Case {
    const char* name;
    std::function<void(Params&)> spoil;
  };
  // Each case spoils the request differently. One flips the first signature character between A
  // and B, so it always differs. One changes a signed value. One adds an unsigned pair. One
  // re-signs with a wrong secret.
  const Case cases[] = {
      {"digit changed", [](Params& p) { p.back().second[0] = p.back().second[0] == 'A' ? 'B' : 'A'; }},
      {"value changed after signing", [](Params& p) { p[6].second = "买家小王"; }},
      {"parameter added after signing", [](Params& p) { p.emplace_back("extra", "1"); }},
      {"other secret",
       [](Params& p) {
         // The old sign is removed first, so the new signature covers the same pairs the gateway
         // sees, differing only in the secret.
         p.pop_back();
         p.emplace_back("sign", Sign(p, "another-secret"));
       }},
  };
  // The "value changed" case writes p[6] by position. This guard fails loudly if Signed's order
  // ever moves nick elsewhere, instead of letting that case quietly spoil another parameter.
  ASSERT_EQ(good[6].first, "nick");
  for (const Case& c : cases) {
    // Every case spoils a fresh copy of good, so no spoiling carries into the next case.
    Params spoilt = good;
    c.spoil(spoilt);
    SCOPED_TRACE(c.name);
    ExpectError(ParseXml(PostRaw(spoilt)), "25", "Invalid signature");
  }
  // The unspoilt request still passes, so each refusal above comes from its spoiling, not from the
  // request itself.
  EXPECT_EQ(ParseXml(PostRaw(good)).name, "time_get_response");
}

TEST_F(GatewayTest, ChecksTheCommonParameters) {
  struct Case {
    const char* name;
    const char* value;  // null: left out
    const char* code;
    const char* msg;
  };
  // The codes split three ways: a missing common argument gives 40 and a bad value gives 41. An
  // unknown method gives 22 rather than 41. A date without a time of day counts as an invalid
  // timestamp.
  const Case cases[] = {
      {"app_key", nullptr, "40", "Missing required arguments:app_key"},
      {"app_key", "another-app", "41", "Invalid arguments:app_key"},
      {"format", "json", "41", "Invalid arguments:format"},
      {"method", nullptr, "40", "Missing required arguments:method"},
      {"method", "taobao.item.fly", "22", "Invalid method"},
      {"sign_method", "hmac", "41", "Invalid arguments:sign_method"},
      {"timestamp", "2012-02-25", "41", "Invalid arguments:timestamp"},
      {"timestamp", nullptr, "40", "Missing required arguments:timestamp"},
      {"v", "1.0", "41", "Invalid arguments:v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + (c.value ? c.value : "(none)"));
    // This base list is a valid request for taobao.time.get. Each case removes the parameter it
    // names. It then puts back the case's value, unless that value is null.
    Params params = {{"app_key", "simulator-app-key"}, {"format", "xml"}, {"method", "taobao.time.get"},
                     {"sign_method", "md5"},           {"v", "2.0"},      {"timestamp", std::string(kFixedNowText)}};
    std::erase_if(params, [&](const auto& p) { return p.first == c.name; });
    if (c.value) params.emplace_back(c.name, c.value);
    // The request is signed after the spoiling, with the gateway's own secret. The signature is
    // therefore valid, and the error can only come from the parameter under test.
    params.emplace_back("sign", Sign(params, "simulator-app-secret"));
    ExpectError(ParseXml(PostRaw(params)), c.code, c.msg);
  }
  // Dropping Signed's last pair removes only sign. Its absence is reported as a missing argument
  // (40), not as an invalid signature (25).
  Params unsignedParams = Signed("taobao.time.get", {});
  unsignedParams.pop_back();
  ExpectError(ParseXml(PostRaw(unsignedParams)), "40", "Missing required arguments:sign");
}

TEST_F(GatewayTest, OrdersSignedNamesByUtf16CodeUnits) {
  using marketsim::Utf16CodeUnitLess;
  // A full stop before digits, digits before capitals, capitals before "_", "_" before small letters.
  const char* ordered[] = {"a.b", "a0", "aB", "a_b", "ab", "ab_c"};
  // Each neighbouring pair is checked both ways. This shows the order is strict and, by
  // transitivity, that the whole list is sorted.
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_TRUE(Utf16CodeUnitLess(ordered[i], ordered[i + 1])) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_FALSE(Utf16CodeUnitLess(ordered[i + 1], ordered[i])) << ordered[i + 1] << " < " << ordered[i];
  }
  EXPECT_FALSE(Utf16CodeUnitLess("same", "same"));
  // U+10000 is a surrogate pair in UTF-16 (0xD800 ...), which sorts before U+E000; by code point
  // (and in UTF-8 bytes) it would come after.
  EXPECT_TRUE(Utf16CodeUnitLess("\xF0\x90\x80\x80", "\xEE\x80\x80"));
  EXPECT_FALSE(Utf16CodeUnitLess("\xEE\x80\x80", "\xF0\x90\x80\x80"));
}

TEST_F(GatewayTest, RefusesMethodsThatNeedASessionWithCode27) {
  // The buyer's session serves the trades check at the end. The seller's second session is expired
  // at once, so it is a session that once was valid.
  const std::string buyerSession = gateway->shop().IssueSession("买家小王");
  const std::string expired = gateway->shop().IssueSession("测试卖家");
  gateway->shop().ExpireSession(expired);
  struct Case {
    const char* method;
    std::string session;
  };
  const Case cases[] = {
      {"taobao.items.onsale.get", ""},
      {"taobao.items.onsale.get", "6100unknown"},
      {"taobao.items.onsale.get", expired},
      {"taobao.item.update.delisting", ""},
      {"taobao.trades.sold.get", ""},
      {"taobao.item.get", "6100unknown"},  // a session is optional here, but one that is sent must be valid
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " with '" + c.session + "'");
    // Every case sends the same fields and num_iid, even to methods that ignore them. All of them
    // expect 27, so the session refusal is answered whatever the method's own arguments.
    ExpectError(Call(c.method, {{"fields", "num_iid"}, {"num_iid", std::to_string(kFirstItem)}}, c.session), "27",
                "Invalid session");
  }
  // Without any session, item.get answers. A session is optional for it, unlike the invalid one
  // refused above.
  EXPECT_EQ(Call("taobao.item.get", {{"fields", "num_iid"}, {"num_iid", std::to_string(kFirstItem)}}).name,
            "item_get_response");

  // An issued session stands for its own member: the buyer sees the trades bought from the seller.
  const XmlNode bought = Call("taobao.trades.bought.get", {{"fields", "tid"}}, buyerSession);
  // The buyer's session sees exactly two bought trades, and each of them names both parties.
  EXPECT_EQ(bought.At("total_results"), "2");
  for (const XmlNode* trade : bought.Child("trades")->Children("trade")) {
    EXPECT_EQ(trade->At("buyer_nick"), "买家小王");
    EXPECT_EQ(trade->At("seller_nick"), "测试卖家");
  }
}

TEST_F(GatewayTest, RefusesMissingAndMalformedMethodArguments) {
  // The refusals run from a missing num_iid (40), to one that is not a number (41), to a
  // well-formed id of no item.
  ExpectError(SellerCall("taobao.item.get", {{"fields", "title"}}), "40", "Missing required arguments:num_iid");
  ExpectError(SellerCall("taobao.item.get", {{"fields", "title"}, {"num_iid", "12abc"}}), "41",
              "Invalid arguments:num_iid");
  const XmlNode unknown = SellerCall("taobao.item.get", {{"fields", "title"}, {"num_iid", "99"}});
  // An unknown item is a service error (15). Its sub_code item-not-exist carries the reason, and
  // sub_msg must not be empty.
  ExpectError(unknown, "15", "Remote service error");
  EXPECT_EQ(unknown.At("sub_code"), "item-not-exist");
  EXPECT_FALSE(unknown.At("sub_msg").empty());
}

TEST_F(GatewayTest, AnswersAGetQueryLikeAPost) {
  const XmlNode answer = ParseXml(Get("taobao.items.get", {{"fields", "num_iid,title"}, {"q", "连衣裙"}}));
  ASSERT_EQ(answer.name, "items_get_response");
  const auto items = answer.Child("items")->Children("item");
  ASSERT_FALSE(items.empty());
  // The count the answer states equals the number of items it carries. Each returned title holds
  // the query word, so a GET query string is read like a POST body.
  EXPECT_EQ(answer.At("total_results"), std::to_string(items.size()));
  for (const XmlNode* item : items) EXPECT_NE(item->At("title").find("连衣裙"), std::string::npos);
}

TEST_F(GatewayTest, EscapesTextsSoTheyReadBackExactly) {
  const std::string raw = Post("taobao.item.get", {{"fields", "title"}, {"num_iid", "15200000009"}});
  // Item 15200000009's seeded title holds "&", "<" and ">". The raw answer must carry them
  // escaped.
  EXPECT_NE(raw.find("&amp; 短裤两件套 &lt;限时特价&gt;"), std::string::npos) << raw;
  EXPECT_EQ(raw.find("\n"), std::string::npos);
  // Together with the newline check, this shows the declaration is followed directly by the root
  // and the item's title, with no whitespace anywhere.
  EXPECT_EQ(raw.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?><item_get_response><item><title>", 0), 0u);
  EXPECT_EQ(ParseXml(raw).At("item/title"), "简织 纯棉T恤 & 短裤两件套 <限时特价>");

  // What a client stored is answered as well-formed XML even when it holds bytes XML forbids.
  const std::string stored =
      "a\x01"
      "b\xFF<c>";
  // The literal is split after \x01 because a hex escape takes every hex digit that follows:
  // "\x01b" would be one character. The stored title holds a control byte, a byte that is not
  // UTF-8, and markup.
  ASSERT_EQ(SellerCall("taobao.item.update", {{"num_iid", std::to_string(kFirstItem)}, {"title", stored}}).name,
            "item_update_response");
  // Read back, the control byte is gone and the stray 0xFF has become U+FFFD (EF BF BD in UTF-8).
  // The "<c>" survives escaping unchanged.
  EXPECT_EQ(Call("taobao.item.get", {{"fields", "title"}, {"num_iid", std::to_string(kFirstItem)}}).At("item/title"),
            "ab\xEF\xBF\xBD<c>");
}

TEST_F(GatewayTest, PlannedErrorsAnswerTheirCountThenTheMethodAgain) {
  // A count of 2 makes the next two calls of the method get this error. The third call answers
  // normally.
  gateway->faults().Add("taobao.time.get",
                        InjectedFault::Error(GatewayError{7, "App Call Limited", "accesscontrol.limited", "限流"}, 2));
  for (int i = 0; i < 2; ++i) {
    const XmlNode answer = Call("taobao.time.get", {});
    ExpectError(answer, "7", "App Call Limited");
    EXPECT_EQ(answer.At("sub_code"), "accesscontrol.limited");
    EXPECT_EQ(answer.At("sub_msg"), "限流");
  }
  EXPECT_EQ(Call("taobao.time.get", {}).name, "time_get_response");
  // Only the named method is touched.
  gateway->faults().Add("taobao.time.get", InjectedFault::Error(marketsim::InvalidSession(), marketsim::kEveryTime));
  EXPECT_EQ(Call("taobao.areas.get", {}).name, "areas_get_response");
  for (int i = 0; i < 3; ++i) ExpectError(Call("taobao.time.get", {}), "27", "Invalid session");
  // Clear drops the standing fault, so the method answers again at once.
  gateway->faults().Clear();
  EXPECT_EQ(Call("taobao.time.get", {}).name, "time_get_response");
}

TEST_F(GatewayTest, PlannedRawAnswersAreSentByteForByte) {
  const std::string notXml = "<html><body>502 Bad Gateway</body>";
  const std::string wrongRoot = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><items_get_response></items_get_response>";
  // Two faults on one method are used one per call, in the order they were added. The third call
  // finds none left and gets the real answer.
  gateway->faults().Add("taobao.item.get", InjectedFault::Raw(notXml));
  gateway->faults().Add("taobao.item.get", InjectedFault::Raw(wrongRoot));
  const Params query = {{"fields", "num_iid"}, {"num_iid", std::to_string(kFirstItem)}};
  EXPECT_EQ(Post("taobao.item.get", query), notXml);
  EXPECT_EQ(Post("taobao.item.get", query), wrongRoot);
  EXPECT_EQ(Call("taobao.item.get", query).At("item/num_iid"), std::to_string(kFirstItem));
}

TEST_F(GatewayTest, APlannedDelayHoldsTheAnswerBack) {
  // The delay of 3000 is far longer than the 300 the client waits. PostRaw returns an empty text
  // when it gives up.
  gateway->faults().Add("taobao.time.get", InjectedFault::Delay(3000));
  // The client gives up long before the delayed answer comes.
  EXPECT_EQ(PostRaw(Signed("taobao.time.get", {}), 300), "");
  // The next request, given the same short wait, is answered. The planned delay was used up by the
  // first request only.
  EXPECT_EQ(ParseXml(PostRaw(Signed("taobao.time.get", {}), 300)).name, "time_get_response");
}

TEST_F(GatewayTest, MultipartUploadIsSignedWithoutThePictureAndStored) {
  // The picture bytes include a CRLF and a line starting with "--". The multipart reader must go
  // by the real boundary, not stop at line breaks or dashes.
  const std::string picture = std::string("\xFF\xD8\xFF\xE0", 4) + "uploaded picture bytes\r\n--not a boundary";
  // As the plug-in does, a part without a value is sent empty; like an absent one, it is not signed.
  const XmlNode uploaded = ParseXml(PostMultipart(
      "taobao.picture.upload",
      {{"picture_category_id", "10002"}, {"image_input_title", "新图.jpg"}, {"title", "细节 & 包装"}, {"id", ""}},
      SellerSession(), picture));
  ASSERT_EQ(uploaded.name, "picture_upload_response");
  // The returned URL must start with the image host on the simulator's own port under /imgextra/.
  // Fetching its path gives back the uploaded bytes exactly.
  const std::string url = uploaded.At("picture/picture_path");
  EXPECT_EQ(url.rfind("http://img01.taobao.localhost:" + std::to_string(server.port()) + "/imgextra/", 0), 0u) << url;
  EXPECT_EQ(Fetch(PathOf(url)), picture);

  // The stored picture is found by its id. It keeps the text parts as sent ("&" included) and
  // records its size as the byte count of the upload.
  const XmlNode listed = SellerCall("taobao.picture.get", {{"picture_id", uploaded.At("picture/picture_id")}});
  EXPECT_EQ(listed.At("total_results"), "1");
  EXPECT_EQ(listed.At("pictures/picture/title"), "细节 & 包装");
  EXPECT_EQ(listed.At("pictures/picture/picture_category_id"), "10002");
  EXPECT_EQ(listed.At("pictures/picture/sizes"), std::to_string(picture.size()));
  EXPECT_EQ(listed.At("pictures/picture/deleted"), "undeleted");

  // The text parts are signed: one changed after signing is refused.
  Params spoilt = Signed("taobao.picture.upload", {{"image_input_title", "a.jpg"}}, SellerSession());
  // Index 7 is image_input_title in the order Signed gives when a session is passed, and the
  // assert below confirms it. Changing the value after signing must be refused.
  spoilt[7].second = "b.jpg";
  ASSERT_EQ(spoilt[7].first, "image_input_title");
  ExpectError(ParseXml(PostMultipartRaw(spoilt, picture)), "25", "Invalid signature");
  // An empty picture part is a missing picture.
  ExpectError(ParseXml(PostMultipart("taobao.picture.upload", {{"image_input_title", "a.jpg"}}, SellerSession(), "")),
              "40", "Missing required arguments:image");
}

TEST_F(GatewayTest, EveryMethodAnswersWithItsOwnRoot) {
  const std::string item = std::to_string(kFirstItem);
  struct Seeded {
    std::string spacePath, propImageId, skuId;
  };
  // These values are read from the seeded shop inside With: the first space picture's key, plus
  // the first prop image id and first SKU id of the item after kFirstItem. The cases below need
  // them to name real objects.
  const Seeded seeded = gateway->shop().With([](marketsim::ShopData& data) {
    const marketsim::Item& second = *data.FindItem(kFirstItem + 1);
    return Seeded{data.pictures[0].key, std::to_string(second.propImages[0].id), std::to_string(second.skus[0].skuId)};
  });
  struct Case {
    const char* method;
    Params params;
    const char* element;  // a path the answer holds
  };
  const Case cases[] = {
      {"taobao.item.get", {{"fields", "num_iid"}, {"num_iid", item}}, "item/num_iid"},
      {"taobao.items.get", {{"fields", "num_iid"}}, "items/item/num_iid"},
      {"taobao.items.search", {{"fields", "num_iid"}}, "item_search/item_categories/item_category/count"},
      {"taobao.items.list.get", {{"fields", "num_iid"}, {"iids", item + ",15200000002"}}, "items/item/num_iid"},
      {"taobao.items.download", {{"approve_status", "instock"}}, "items/item/modified"},
      {"taobao.items.onsale.get", {{"fields", "num_iid"}}, "items/item/num_iid"},
      {"taobao.items.inventory.get", {{"fields", "num_iid"}}, "items/item/num_iid"},
      {"taobao.item.add",
       {{"cid", "50010850"},
        {"num", "3"},
        {"price", "99.00"},
        {"type", "fixed"},
        {"stuff_status", "new"},
        {"title", "新品"},
        {"desc", "<p>描述文字</p>"},
        {"location.state", "浙江"},
        {"location.city", "杭州"}},
       "item/num_iid"},
      {"taobao.item.update", {{"num_iid", item}, {"title", "改过的标题"}}, "item/modified"},
      {"taobao.item.update.delisting", {{"num_iid", "15200000002"}}, "item/num_iid"},
      {"taobao.item.update.listing", {{"num_iid", std::to_string(kInStockItem)}, {"num", "5"}}, "item/num_iid"},
      {"taobao.item.recommend.add", {{"num_iid", std::to_string(kPlainOnsaleItem)}}, "item/has_showcase"},
      {"taobao.item.recommend.delete", {{"num_iid", std::to_string(kPlainOnsaleItem)}}, "item/has_showcase"},
      {"taobao.item.joint.img", {{"num_iid", item}, {"pic_path", seeded.spacePath}, {"position", "4"}}, "item_img/url"},
      {"taobao.item.img.delete", {{"num_iid", item}, {"id", "0"}}, "item_img/id"},
      {"taobao.item.joint.propimg",
       {{"num_iid", item}, {"properties", "1627207:28320"}, {"pic_path", seeded.spacePath}},
       "prop_img/url"},
      {"taobao.item.propimg.delete", {{"num_iid", "15200000002"}, {"id", seeded.propImageId}}, "prop_img/id"},
      {"taobao.item.sku.get", {{"num_iid", "15200000002"}, {"sku_id", seeded.skuId}}, "sku/properties"},
      {"taobao.item.sku.add",
       {{"num_iid", item}, {"properties", "1627207:28335;20509:28316"}, {"quantity", "4"}, {"price", "129.00"}},
       "sku/sku_id"},
      {"taobao.item.sku.update",
       {{"num_iid", item}, {"properties", "1627207:28320;20509:28314;"}, {"quantity", "9"}},
       "sku/modified"},
      {"taobao.item.sku.delete", {{"num_iid", item}, {"properties", "1627207:28320;20509:28315"}}, "sku/sku_id"},
      {"taobao.item.skus.get", {{"fields", "sku_id"}, {"num_iids", item}}, "skus/sku/properties"},
      {"taobao.shop.remainshowcase.get", {}, "shop/remain_count"},
      {"taobao.time.get", {}, "time"},
      {"taobao.areas.get", {{"fields", "id,type,name,parent_id,zip"}}, "areas/area/name"},
      {"taobao.product.get", {{"product_id", "12345678"}}, "product/product_imgs/product_img/url"},
      {"taobao.shipping.addresses.get", {}, "shipping_addresss/shipping_address/location/city"},
      {"taobao.users.get", {{"nicks", "测试卖家,买家小王"}}, "users/user/seller_credit/level"},
      {"taobao.user.get", {{"nick", "测试卖家"}}, "user/alipay_no"},
      {"taobao.logistics.orders.get", {}, "shippings/shipping/out_sid"},
      {"taobao.trade.fullinfo.get", {{"tid", "196850001002"}}, "trade/orders/order/oid"},
      {"taobao.trades.bought.get", {}, "trades/trade/orders/order/title"},
      {"taobao.trades.sold.get", {}, "trades/trade/receiver_address"},
      {"taobao.postage.get",
       {{"postage_id", "5200002"}, {"nick", "测试卖家"}},
       "postage/postage_modes/postage_mode/dests"},
      {"taobao.postages.get", {}, "postages/postage/name"},
      {"taobao.shopcats.list.get", {}, "shop_cats/shop_cat/name"},
      {"taobao.sellercats.list.get", {{"nick", "测试卖家"}}, "seller_cats/seller_cat/name"},
      {"taobao.shop.get", {{"nick", "测试卖家"}}, "shop/shop_score/delivery_score"},
      {"taobao.picture.get", {}, "pictures/picture/picture_path"},
      {"taobao.picture.category.get", {}, "picture_categories/picture_category/total"},
      {"taobao.itemcats.get", {{"fields", "cid,parent_cid,name,sort_order,status"}}, "item_cats/item_cat/is_parent"},
      {"taobao.itemprops.get", {{"cid", "50010850"}}, "item_props/item_prop/prop_values/prop_value/vid"},
      {"taobao.itempropvalues.get",
       {{"fields", "pid,vid,name"}, {"cid", "50010850"}},
       "prop_values/prop_value/prop_name"},
  };
  std::set<std::string> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const XmlNode answer = SellerCall(c.method, c.params);
    // AnswerRootOf gives each method's expected root. The element path then shows that the answer
    // holds real content, not just an empty root.
    EXPECT_EQ(answer.name, marketsim::AnswerRootOf(c.method));
    EXPECT_TRUE(answer.Has(c.element)) << c.element;
    covered.insert(c.method);
  }
  // The uploads are multipart; they have their own tests.
  for (const char* upload : {"taobao.item.img.upload", "taobao.item.propimg.upload", "taobao.picture.upload"}) {
    covered.insert(upload);
  }
  // Any method listed in AllMethods without a case above fails this test, so every method the
  // gateway adds must get a case here.
  for (const marketsim::MethodEntry& entry : marketsim::AllMethods()) {
    EXPECT_TRUE(covered.count(std::string(entry.name))) << entry.name << " is not exercised here";
  }
}

}  // namespace
}  // namespace gatewaytest
