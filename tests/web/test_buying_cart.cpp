// The cart through the service object (slots 21 to 26, and 20 for its context) against the
// simulator: clearing, adding by SKU and by item, a checkout over two shops with postage and memo
// per shop, the check-code round, the one-call checkout with its callback, and the order keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <vector>

#include "pelmora/globals.h"
#include "pelmora/order_context.h"
#include "shared/http/http_session.h"
#include "tests/web/test_buying_support.h"

namespace buyingtest {
namespace {

using marketsim::CannedAnswer;

// Each path is matched against the requests the simulator recorded.
constexpr char kCartPath[] = "/auction/cart/my_cart.htm";
constexpr char kDeletePath[] = "/auction/cart/batch_del_cart_items.htm";
constexpr char kAddPath[] = "/auction/cart/add_cart_item.htm";
constexpr char kConfirmInfoPath[] = "/auction/order/confirm_order_info.htm";
constexpr char kCheckCodeTestPath[] = "/auction/order/check_code.htm";
constexpr char kOrderPath[] = "/auction/order/confirm_order.htm";
// These keys are expected as the shops' order keys and as prefixes of the order post's per-shop
// fields.
constexpr char kSeededShopKey[] = "s_158000001";
constexpr char kOtherShopKey[] = "s_158000004";
// Expected in every placed result text built by PlacedText.
constexpr char kBuyerAccount[] = "2088158000002";

// An empty string is not digits, so a missing query value fails the check.
bool IsDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class CartTest : public BuyingWebTest {
 protected:
  void SetUp() override {
    BuyingWebTest::SetUp();
    // Logs the buyer in only when the base setup succeeded; fixtures that skip CartTest, such as
    // the one test on BuyingWebTest, run without a web session.
    if (HasFatalFailure()) return;
    LogInBuyer();
  }

  // The buy host on the simulator's port, the prefix of the Referer values the tests expect.
  std::string Buy() const { return "http://buy.taobao.localhost:" + std::to_string(sim.port()); }

  ResultCode Add(uint64_t numIid, uint64_t skuId, int32_t quantity) {
    const tstring id = T(std::to_string(numIid));
    // A zero SKU id is passed as an empty string, not as a null pointer.
    const tstring sku = skuId != 0 ? T(std::to_string(skuId)) : tstring();
    return service.AddToCart(nullptr, id.c_str(), sku.c_str(), quantity, nullptr);
  }
  uint64_t Put(uint64_t numIid, uint64_t skuId, int64_t quantity) {
    // Puts a row straight into the simulator's cart without any request through the service and
    // returns the row's cart id.
    return buying->PutInCart(kBuyer, numIid, skuId, quantity);
  }

  // A seeded-shop item by SKU, the second shop's earphones and power bank: three rows, two shops.
  void FillTwoShopCart() {
    ASSERT_EQ(Hex(Add(kSkuItem, FirstSku(kSkuItem), 2)), Hex(rc::kOk));
    ASSERT_EQ(Hex(Add(kEarphones, 0, 1)), Hex(rc::kOk));
    ASSERT_EQ(Hex(Add(kPowerBank, 0, 1)), Hex(rc::kOk));
  }
  // Comma-joined cart ids in the simulator's cart order, the form the confirmation request's
  // cartId must take.
  std::string CartIdText() const {
    std::string ids;
    for (const marketsim::CartRow& row : buying->CartOf(kBuyer))
      ids += (ids.empty() ? "" : ",") + std::to_string(row.cartId);
    return ids;
  }

  // Province 310000 travels as divisionCode in the confirmation request; area 310115 travels as
  // both divisionCode and n_area in the order post.
  static tag_CartOrderRequest KeptAddress() {
    tag_CartOrderRequest request;
    request.address_id = T(std::to_string(kBuyerAddressId));
    request.n_prov = u"310000";
    request.n_area = u"310115";
    return request;
  }

  ResultCode Begin(const tag_CartOrderRequest& request) {
    // Cleared first so a test can tell that Begin wrote a context.
    context = nullptr;
    return service.CartOrderBegin(&request, nullptr, &context);
  }
  ResultCode Finish(const tag_OrderChoice& choice, std::string& result) {
    // Starts as a non-null pointer that is no result, so the tests can see that a failed finish
    // writes null (result "<null>") rather than leaving the pointer as passed.
    TaobaoWebBuyResult* placed = reinterpret_cast<TaobaoWebBuyResult*>(this);
    const ResultCode code = service.CartOrderFinish(context, 0, &choice, &placed, nullptr);
    result = ResultText(placed);
    // A result is released only when one was returned, under its type name.
    if (placed != nullptr) service.ReleaseObject(u"TaobaoWebBuyResult", placed);
    return code;
  }
  ResultCode Picture(std::string& bytes) {
    std::string* picture = nullptr;
    const ResultCode code = service.GetCartCheckCodeImage(context, &picture, nullptr);
    // "<null>" marks that no picture was handed back; a returned one is released as a "string".
    bytes = picture != nullptr ? *picture : "<null>";
    if (picture != nullptr) service.ReleaseObject(u"string", picture);
    return code;
  }
  // Valid only while `context` holds a context from a Begin that answered kOk or
  // kCheckCodeRequired.
  const COrderContextView& View() const { return *static_cast<const COrderContextView*>(context); }
  std::string OrderBody() const {
    const auto posts = Sent(kOrderPath);
    return posts.empty() ? "<no order post>" : posts.back().body;
  }
  // Builds the result text expected for the simulator's orders from `first`, stopping at the end
  // of the list: trades 5 and 6 give "ids=5,6 account=2088158000002".
  std::string PlacedText(size_t first, size_t count) const {
    const auto orders = buying->Orders();
    std::string ids;
    for (size_t i = first; i < first + count && i < orders.size(); ++i) {
      ids += (ids.empty() ? "" : ",") + std::to_string(orders[i].tradeId);
    }
    return "ids=" + ids + " account=" + kBuyerAccount;
  }
  static tag_OrderChoice::shop_choice Choice(const std::string& key, const std::string& postage,
                                             const std::string& memo) {
    // One shop's choice, made of order key, postage value and memo.
    return tag_OrderChoice::shop_choice{T(key), T(postage), T(memo)};
  }

  // The opaque order context that Begin writes and that Finish, Picture and View read; each test
  // that gets one releases it.
  void* context = nullptr;
};

// ---- Clearing and adding ---------------------------------------------------------------------

TEST_F(CartTest, ClearingAnEmptyCartSendsNoDelete) {
  // An empty cart needs only the cart page; that page is asked for with itself as Referer and with
  // lower-case "zh-cn", unlike the add request's "zh-CN".
  EXPECT_EQ(Hex(service.ClearCart(nullptr)), Hex(rc::kOk));
  const auto pages = Sent(kCartPath);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].Header("Referer"), Buy() + kCartPath);
  EXPECT_EQ(pages[0].Header("Accept-Language"), "zh-cn");
  EXPECT_TRUE(Sent(kDeletePath).empty());
}

TEST_F(CartTest, ClearingDeletesEveryRowInOnePost) {
  // Rows are put in the order a, b, c, yet the delete lists them as a, c, b.
  const uint64_t a = Put(kPowerBank, 0, 1);
  const uint64_t b = Put(kSkuItem, FirstSku(kSkuItem), 2);
  const uint64_t c = Put(kEarphones, 0, 1);
  EXPECT_EQ(Hex(service.ClearCart(nullptr)), Hex(rc::kOk));
  EXPECT_TRUE(buying->CartOf(kBuyer).empty());
  const auto deletes = Sent(kDeletePath);
  ASSERT_EQ(deletes.size(), 1u);
  // In the cart page's order: shop by shop, the second shop's two rows first.
  EXPECT_EQ(deletes[0].body, "cart_ids=" + std::to_string(a) + "&cart_ids=" + std::to_string(c) +
                                 "&cart_ids=" + std::to_string(b));
  EXPECT_EQ(QueryValue(deletes[0], "_input_charset"), "utf-8");
  // "t" must be a non-empty run of digits; its exact value is not checked.
  EXPECT_TRUE(IsDigits(QueryValue(deletes[0], "t")));
  EXPECT_EQ(deletes[0].Header("x-requested-with"), "XMLHttpRequest");
  EXPECT_EQ(deletes[0].Header("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
  EXPECT_EQ(deletes[0].Header("Referer"), Buy() + kCartPath);
}

TEST_F(CartTest, ClearingAnswersThatEndIt) {
  Put(kPowerBank, 0, 1);
  // A delete answered with "fail" ends the clearing with kCartRefused.
  sim.Script(kDeletePath, CannedAnswer::Page("fail"));
  EXPECT_EQ(Hex(service.ClearCart(nullptr)), Hex(rc::kCartRefused));
  // Ids the page holds are encoded in the body.
  sim.Script(kCartPath, CannedAnswer::Page(
                            Gbk("<div id=\"content\"><div id=\"cart\"><table id=\"J_CartEnable\">"
                                "<tr data-cartid=\"1&amp;2 3\"></tr></table></div></div>")));
  sim.Script(kDeletePath, CannedAnswer::Page("ok"));
  EXPECT_EQ(Hex(service.ClearCart(nullptr)), Hex(rc::kOk));
  // The attribute text goes out as the page holds it, entity undecoded, then percent-encoded:
  // "1&amp;2 3" becomes "1%26amp%3B2%203".
  EXPECT_EQ(Sent(kDeletePath).back().body, "cart_ids=1%26amp%3B2%203");
  // The cart page sends a buyer without a web session to the log-in page, and the session
  // keeps where it went.
  sim.Script(kCartPath, CannedAnswer::Redirect("/member/login.jhtml?from=cart"));
  EXPECT_EQ(Hex(service.ClearCart(nullptr)), Hex(rc::kPageNotExpected));
  EXPECT_EQ(U8(PelmoraHttpSession()->LastRedirectAddress()),
            Buy() + "/member/login.jhtml?from=cart");
}

TEST_F(CartTest, AddsBySkuAndByItem) {
  const uint64_t sku = FirstSku(kSkuItem);
  ASSERT_EQ(Hex(Add(kSkuItem, sku, 2)), Hex(rc::kOk));
  ASSERT_EQ(Hex(Add(kPowerBank, 0, 3)), Hex(rc::kOk));
  const auto cart = buying->CartOf(kBuyer);
  ASSERT_EQ(cart.size(), 2u);
  EXPECT_EQ(cart[0].numIid, kSkuItem);
  EXPECT_EQ(cart[0].skuId, sku);
  EXPECT_EQ(cart[0].quantity, 2);
  EXPECT_EQ(cart[1].numIid, kPowerBank);
  EXPECT_EQ(cart[1].quantity, 3);

  const auto adds = Sent(kAddPath);
  ASSERT_EQ(adds.size(), 2u);
  const std::string bySku = adds[0].target;
  // Everything up to the value of "nekot" is fixed. A SKU add sends the SKU id as outer_id with
  // outer_id_type 2; the plain add below sends the item id with type 1.
  const std::string fixedStart =
      std::string(kAddPath) + "?item_id=" + std::to_string(kSkuItem) +
      "&bankfrom=&outer_id=" + std::to_string(sku) +
      "&outer_id_type=2&quantity=2&x_id=" + marketsim::WebBuyingHost::ItemXId(kSkuItem) + "&nekot=";
  EXPECT_EQ(bySku.substr(0, fixedStart.size()), fixedStart);
  EXPECT_TRUE(IsDigits(QueryValue(adds[0], "nekot")));
  // The cookie "t" the item page set vouches for the request.
  EXPECT_EQ(QueryValue(adds[0], "ct"), marketsim::CookieValue(adds[0].Header("Cookie"), "t"));
  EXPECT_NE(QueryValue(adds[0], "ct"), "");
  EXPECT_EQ(adds[0].Header("Accept-Language"), "zh-CN");
  EXPECT_EQ(QueryValue(adds[1], "outer_id"), std::to_string(kPowerBank));
  EXPECT_EQ(QueryValue(adds[1], "outer_id_type"), "1");
}

TEST_F(CartTest, AddRefusals) {
  // Sold by SKU and no SKU id: nothing is asked of the cart.
  EXPECT_EQ(Hex(Add(kSkuItem, 0, 1)), Hex(rc::kCartRefused));
  // The item page is still fetched once; the missing SKU is found there, before any add.
  EXPECT_EQ(Sent("/auction/item_detail.htm").size(), 1u);
  EXPECT_TRUE(Sent(kAddPath).empty());
  // The cart's error answer: the text is the thread's last error text.
  EXPECT_EQ(Hex(Add(kPowerBank, 0, 9999)), Hex(rc::kCartAddError));
  EXPECT_NE(U8(LastErrorText()).find("宝贝库存不足"), std::string::npos);
  // A SKU id belonging to another item is refused by the cart the same way.
  EXPECT_EQ(Hex(Add(kSkuItem, FirstSku(kPlainSkuItem), 1)), Hex(rc::kCartAddError));
  // The word "error" anywhere in a cart result.
  sim.Script(kAddPath,
             CannedAnswer::Page("TB.Detail.CartResult = { success: true, note: \"no error\" };"));
  EXPECT_EQ(Hex(Add(kPowerBank, 0, 1)), Hex(rc::kCartAddError));
  sim.Script(kAddPath, CannedAnswer::Page("<html>busy</html>"));
  // A page with no cart result at all gives kCartAddNoResult; an unknown item (99) gives
  // kPageNotExpected.
  EXPECT_EQ(Hex(Add(kPowerBank, 0, 1)), Hex(rc::kCartAddNoResult));
  EXPECT_EQ(Hex(Add(99, 0, 1)), Hex(rc::kPageNotExpected));
  EXPECT_TRUE(buying->CartOf(kBuyer).empty());
}

// On the base fixture no buyer is logged in: the add gets no cart result, and the clear meets an
// unexpected page.
TEST_F(BuyingWebTest, AddingWithoutAWebSessionGetsNoCartResult) {
  EXPECT_EQ(
      Hex(service.AddToCart(nullptr, T(std::to_string(kPowerBank)).c_str(), nullptr, 1, nullptr)),
      Hex(rc::kCartAddNoResult));
  EXPECT_EQ(Hex(service.ClearCart(nullptr)), Hex(rc::kPageNotExpected));
}

// ---- The checkout ----------------------------------------------------------------------------

TEST_F(CartTest, AnOrderOverTwoShopsWithPostageAndMemoPerShop) {
  FillTwoShopCart();
  const std::string cartIds = CartIdText();
  tag_CartOrderRequest request = KeptAddress();
  request.receiver_name = T("王小明");
  request.receiver_mobile = u"13700137000";
  ASSERT_EQ(Hex(Begin(request)), Hex(rc::kOk));
  ASSERT_NE(context, nullptr);

  // What the caller reads through the context.
  const COrderContextView& view = View();
  // Shops come in the order the confirmation lists them, the seeded shop first; the second shop
  // lists no fares at all.
  ASSERT_EQ(view.shops.size(), 2u);
  const tag_CartShop& seeded = view.shops.front();
  EXPECT_EQ(U8(seeded.shop_name), "测试卖家的时尚小店");
  EXPECT_EQ(U8(seeded.order_key), kSeededShopKey);
  EXPECT_EQ(U8(seeded.fare_1), "10.00");
  EXPECT_EQ(U8(seeded.fare_2), "15.00");
  EXPECT_EQ(U8(seeded.fare_7), "25.00");
  ASSERT_EQ(seeded.items.size(), 1u);
  EXPECT_EQ(U8(seeded.items.front().quantity), "2");
  const tag_CartShop& other = view.shops.back();
  EXPECT_EQ(U8(other.shop_name), "优品数码旗舰店");
  EXPECT_EQ(U8(other.order_key), kOtherShopKey);
  EXPECT_EQ(other.fare_1 + other.fare_2 + other.fare_7, u"");
  EXPECT_EQ(other.items.size(), 2u);
  // Only a decimal point is required of the grand total, not a value.
  EXPECT_NE(U8(view.grand_total).find("."), std::string::npos);
  // Without a check code the context carries no picture and a zero size.
  EXPECT_EQ(view.check_code_picture, nullptr);
  EXPECT_EQ(view.check_code_picture_size, 0);

  // The confirmation of every row, asked for with the cart as its referrer.
  const auto confirms = Sent(kConfirmInfoPath);
  ASSERT_EQ(confirms.size(), 1u);
  // The cart ids are those of CartIdText, and the Referer is the order page for the same ids.
  const std::string expectedStart = std::string(kConfirmInfoPath) +
                                    "?use_cod=false&divisionCode=310000&cartId=" + cartIds + "&t=";
  EXPECT_EQ(confirms[0].target.substr(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(confirms[0].Header("Referer"),
            Buy() + "/auction/order/confirm_order.htm?cart_id=" + cartIds);
  EXPECT_EQ(confirms[0].Header("Accept-Language"), "zh-CN");

  tag_OrderChoice choice;
  // The postage value picks the fare: "7" picks fare_7, so the seeded shop's order is taken with
  // fare "25.00". The second shop has no fares, so its "1" and its memo are dropped.
  choice.shops = {Choice(kSeededShopKey, "7", "请尽快发货"), Choice(kOtherShopKey, "1", "ignored")};
  std::string result;
  ASSERT_EQ(Hex(Finish(choice, result)), Hex(rc::kOk));
  const auto orders = buying->Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_EQ(result, PlacedText(0, 2));
  EXPECT_EQ(orders[0].via, "cart");
  EXPECT_EQ(orders[0].seller, logintest::kSeller);
  EXPECT_EQ(orders[0].postage, "7");
  EXPECT_EQ(orders[0].fare, "25.00");
  EXPECT_EQ(orders[0].memo, "请尽快发货");
  EXPECT_EQ(orders[0].addressId, std::to_string(kBuyerAddressId));
  EXPECT_EQ(orders[0].lines.size(), 1u);
  // A shop with no fare is posted with "0", whatever the caller chose.
  EXPECT_EQ(orders[1].seller, "优品数码旗舰店");
  EXPECT_EQ(orders[1].postage, "0");
  EXPECT_EQ(orders[1].memo, "");
  EXPECT_EQ(orders[1].lines.size(), 2u);
  EXPECT_FALSE(orders[0].payForAnother);
  EXPECT_TRUE(buying->CartOf(kBuyer).empty());

  // Per-shop fields are named "<order key>:2|post" and "...|memo"; a memo is sent in GBK, and an
  // empty or dropped memo is not sent at all.
  const std::string body = OrderBody();
  EXPECT_EQ(Field(body, std::string(kSeededShopKey) + ":2|post"), "7");
  EXPECT_EQ(Field(body, std::string(kSeededShopKey) + ":2|memo"), Gbk("请尽快发货"));
  EXPECT_EQ(Field(body, std::string(kOtherShopKey) + ":2|post"), "0");
  EXPECT_EQ(Field(body, std::string(kOtherShopKey) + ":2|memo"), "<none>");
  EXPECT_EQ(Field(body, "pay_for_another"), "<none>");
  EXPECT_EQ(Field(body, "addressId"), std::to_string(kBuyerAddressId));
  EXPECT_EQ(Field(body, "divisionCode"), "310115");
  EXPECT_EQ(Field(body, "n_area"), "310115");
  EXPECT_EQ(Field(body, "deliverName"), Gbk("王小明"));
  EXPECT_EQ(Field(body, "deliverMobile"), "13700137000");
  EXPECT_EQ(Field(body, "newCheckCode"), "<none>");

  // Placed: a further finish answers as the first did and posts nothing.
  std::string again;
  // The placed context keeps its result, so a second finish answers the same text without a second
  // order post.
  EXPECT_EQ(Hex(Finish(choice, again)), Hex(rc::kOk));
  EXPECT_EQ(again, result);
  EXPECT_EQ(Sent(kOrderPath).size(), 1u);
  // "Pay_Cart" is accepted here as "pay_cart" is in the other tests.
  EXPECT_EQ(Hex(service.ReleaseBuyContext(u"Pay_Cart", context)), Hex(rc::kOk));
}

TEST_F(CartTest, AShopTheCallerMadeNoChoiceForGoesByExpress) {
  Put(kSkuItem, FirstSku(kSkuItem), 1);
  tag_CartOrderRequest request = KeptAddress();
  // Address id "0" with a filled-in new address, whose receiver and street reach the taken order.
  request.address_id = u"0";  // a new address
  FillNewAddress(request);
  ASSERT_EQ(Hex(Begin(request)), Hex(rc::kOk));
  std::string result;
  ASSERT_EQ(Hex(Finish(tag_OrderChoice{}, result)), Hex(rc::kOk));
  const std::string body = OrderBody();
  // With no choice the seeded shop is posted with "2", taken with fare "15.00" (its fare_2), and
  // its memo field is sent empty rather than left out.
  EXPECT_EQ(Field(body, std::string(kSeededShopKey) + ":2|post"), "2");
  EXPECT_EQ(Field(body, std::string(kSeededShopKey) + ":2|memo"), "");
  EXPECT_EQ(Field(body, "addressId"), "0");
  const marketsim::TakenOrder order = buying->Orders().at(0);
  EXPECT_EQ(order.fare, "15.00");
  EXPECT_EQ(order.receiverName, "李雷");
  EXPECT_EQ(order.street, "文三路 100 号");
  EXPECT_EQ(service.ReleaseBuyContext(u"pay_cart", context), rc::kOk);
}

TEST_F(CartTest, AnEmptyCartAsksForNoConfirmation) {
  // Preset to a non-null value so the test can see that CartOrderBegin leaves it unchanged.
  context = reinterpret_cast<void*>(this);
  const tag_CartOrderRequest request = KeptAddress();
  EXPECT_EQ(Hex(service.CartOrderBegin(&request, nullptr, &context)), Hex(rc::kCartEmpty));
  // Any other outcome than 0 or a check code leaves the caller's pointer as it was.
  EXPECT_EQ(context, reinterpret_cast<void*>(this));
  // An empty cart ends before any confirmation request.
  EXPECT_TRUE(Sent(kConfirmInfoPath).empty());
}

TEST_F(CartTest, ACheckCodeRound) {
  buying->SetCheckCodeRequired(true);
  Put(kEarphones, 0, 2);
  ASSERT_EQ(Hex(Begin(KeptAddress())), Hex(rc::kCheckCodeRequired));
  ASSERT_NE(context, nullptr);
  std::string picture;
  ASSERT_EQ(Hex(Picture(picture)), Hex(rc::kOk));
  // The picture's first two bytes are the same pair Choose checks for.
  EXPECT_EQ(picture.substr(0, 2), "\xFF\xD8");
  const auto fetched = Sent("/auction/checkcode");
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].Header("Host"),
            "checkout-checkcode.taobao.localhost:" + std::to_string(sim.port()));
  // The picture's sessionID value is sent again as encrypterString in the check-code request.
  const std::string encrypter = QueryValue(fetched[0], "sessionID");
  EXPECT_NE(encrypter, "<none>");

  tag_OrderChoice choice;
  const std::string shown = buying->LastCheckCode();
  // Whichever of "1111" and "2222" differs from the shown code, so the check is sure to fail.
  choice.check_code = T(shown == "1111" ? "2222" : "1111");
  std::string result;
  // A wrong code fails the finish, returns no result, sends newCheckCode=false and places no
  // order.
  EXPECT_EQ(Hex(Finish(choice, result)), Hex(rc::kFail));
  EXPECT_EQ(result, "<null>");
  EXPECT_EQ(Field(OrderBody(), "newCheckCode"), "false");
  EXPECT_TRUE(buying->Orders().empty());

  // A refused code may be retried with the code of a new picture.
  ASSERT_EQ(Hex(Picture(picture)), Hex(rc::kOk));
  choice.check_code = T(buying->LastCheckCode());
  ASSERT_EQ(Hex(Finish(choice, result)), Hex(rc::kOk));
  EXPECT_EQ(result, PlacedText(0, 1));

  // One check-code request was sent per finish, so the second belongs to the successful attempt.
  const auto tests = Sent(kCheckCodeTestPath);
  ASSERT_EQ(tests.size(), 2u);
  const std::string gmtCreate = QueryValue(tests[1], "gmtCreate");
  ASSERT_GE(gmtCreate.size(), 3u);
  EXPECT_EQ(QueryValue(tests[1], "isCheckCode"), "true");
  EXPECT_EQ(QueryValue(tests[1], "encrypterString"), encrypter);
  EXPECT_EQ(QueryValue(tests[1], "cartId"), Field(OrderBody(), "cartId"));
  EXPECT_EQ(QueryValue(tests[1], "checkCode"), buying->LastCheckCode());
  // rnd is gmtCreate with its last three characters replaced by "999": "1700000000123" gives
  // "1700000000999".
  EXPECT_EQ(QueryValue(tests[1], "rnd"), gmtCreate.substr(0, gmtCreate.size() - 3) + "999");
  EXPECT_EQ(tests[1].Header("x-requested-with"), "XMLHttpRequest");
  EXPECT_EQ(Field(OrderBody(), "checkCode"), buying->LastCheckCode());
  EXPECT_EQ(service.ReleaseBuyContext(u"pay_cart", context), rc::kOk);
}

// A confirmation page whose form holds the given hidden fields, for the one shop of the cart
// page it follows.
std::string ConfirmPage(const std::vector<std::pair<std::string, std::string>>& fields) {
  // A scripted confirmation page: hidden fields, then the seeded shop's row with cart id 7 and one
  // freight option of value "2", all GBK-encoded.
  std::string page = "<html><body><form id=\"J_Form\">";
  for (const auto& [name, value] : fields) {
    page += "<input type=\"hidden\" name=\"" + name + "\" value=\"" + value + "\">";
  }
  return Gbk(page +
             "<table><tbody><tr class=\"shop\"><td><a title=\"测试卖家的时尚小店\">x</a></td></tr>"
             "<tr data-cartid=\"7\"><td class=\"s-freight\"><select><option value=\"2\" "
             "data-fare=\"1500\">"
             "</option></select></td></tr></tbody></table></form></body></html>");
}

TEST_F(CartTest, PageValuesAreEncodedAndAShortCreationTimeGivesRnd999) {
  Put(kSkuItem, FirstSku(kSkuItem), 1);
  // Values chosen to need encoding: an undecoded entity, a space and a comma.
  sim.Script(kConfirmInfoPath, CannedAnswer::Page(ConfirmPage({{"isCheckCode", "true"},
                                                               {"encrypterString", "a&amp;b"},
                                                               {"sid", "s 1"},
                                                               {"gmtCreate", "12"},
                                                               {"cartId", "7,8"},
                                                               {"orderInfoString", "s_1:2:7"}})));
  ASSERT_EQ(Hex(Begin(KeptAddress())), Hex(rc::kCheckCodeRequired));
  std::string picture;
  ASSERT_EQ(Hex(Picture(picture)), Hex(rc::kOk));
  // The page's encrypterString is sent undecoded, only percent-encoded.
  EXPECT_EQ(Sent("/auction/checkcode").at(0).target, "/auction/checkcode?sessionID=a%26amp%3Bb");
  tag_OrderChoice choice;
  choice.check_code = T("1 2&");
  std::string result;
  // Only the requests matter here, so the finish's outcome is not checked.
  Finish(choice, result);
  const auto tests = Sent(kCheckCodeTestPath);
  ASSERT_EQ(tests.size(), 1u);
  EXPECT_EQ(tests[0].target,
            std::string(kCheckCodeTestPath) +
                "?isCheckCode=true&encrypterString=a%26amp%3Bb&sid=s%201&gmtCreate=12"
                "&cartId=7%2C8&checkCode=1%202%26&rnd=999");
  EXPECT_EQ(service.ReleaseBuyContext(u"pay_cart", context), rc::kOk);
}

TEST_F(CartTest, ShopsWithoutAnOrderKeyWriteNoFields) {
  Put(kSkuItem, FirstSku(kSkuItem), 1);
  sim.Script(
      kConfirmInfoPath,
      CannedAnswer::Page(ConfirmPage({{"isCheckCode", "false"}, {"orderInfoString", "none"}})));
  ASSERT_EQ(Hex(Begin(KeptAddress())), Hex(rc::kOk));
  EXPECT_EQ(View().shops.front().order_key, u"");
  tag_OrderChoice choice;
  choice.shops = {Choice("", "7", "")};
  std::string result;
  Finish(choice, result);
  const std::string body = OrderBody();
  // Without a key no post or memo field is written, neither raw nor with "|" encoded.
  EXPECT_EQ(Field(body, ":2|post"), "<none>");
  EXPECT_EQ(body.find("%7Cpost"), std::string::npos);
  EXPECT_EQ(body.find("|post"), std::string::npos);
  EXPECT_EQ(service.ReleaseBuyContext(u"pay_cart", context), rc::kOk);
}

TEST_F(CartTest, ACheckCodeWithoutAPictureToFetch) {
  Put(kSkuItem, FirstSku(kSkuItem), 1);
  sim.Script(kConfirmInfoPath,
             CannedAnswer::Page(ConfirmPage({{"isCheckCode", "true"}, {"encrypterString", ""}})));
  context = reinterpret_cast<void*>(this);
  const tag_CartOrderRequest request = KeptAddress();
  // kCheckCodeNoPicture is such an outcome, so the preset pointer survives.
  EXPECT_EQ(Hex(service.CartOrderBegin(&request, nullptr, &context)), Hex(rc::kCheckCodeNoPicture));
  EXPECT_EQ(context, reinterpret_cast<void*>(this));
}

// ---- The one-call checkout -------------------------------------------------------------------

// The caller of the one-call checkout: its answers in turn (the last repeating); each time it
// reads the shops and the picture through the context and chooses express for the seeded shop,
// with the code the simulator showed.
struct ChoosingCaller {
  // Set by Order to the simulator, whose last shown code Choose sends.
  marketsim::WebBuyingHost* host = nullptr;
  std::vector<int32_t> answers;
  int calls = 0;
  // Stays true only while every call passes reserved 0, code size 64 and choice size 56.
  bool sizesSound = true;
  std::vector<size_t> shopsSeen;
  std::vector<bool> pictureSeen;
};

int32_t Choose(int32_t reserved, void* orderContext, int32_t codeSize, tag_OrderChoice* choice,
               int32_t choiceSize, void* userData) {
  ChoosingCaller& caller = *static_cast<ChoosingCaller*>(userData);
  caller.sizesSound = caller.sizesSound && reserved == 0 && codeSize == 64 && choiceSize == 56;
  const auto& view = *static_cast<const COrderContextView*>(orderContext);
  caller.shopsSeen.push_back(view.shops.size());
  const bool picture = view.check_code_picture != nullptr && view.check_code_picture_size > 2 &&
                       view.check_code_picture[0] == '\xFF' && view.check_code_picture[1] == '\xD8';
  caller.pictureSeen.push_back(picture);
  choice->check_code = picture ? T(caller.host->LastCheckCode()) : tstring();
  // Only the first shop gets a choice: postage "2" and a memo.
  choice->shops = {{view.shops.front().order_key, u"2", T("周末送达")}};
  // Picks the answer for this call, then counts it: answers {1, 0} give 1 then 0, and {9} gives 9
  // on every call.
  return caller.answers[std::min<size_t>(caller.calls++, caller.answers.size() - 1)];
}

class CartOrderOneCallTest : public CartTest {
 protected:
  ResultCode Order(ChoosingCaller* caller, std::string& result) {
    tag_CartOrderRequest request = KeptAddress();
    // Without a caller the request keeps no callback, so CartOrder has nobody to ask.
    if (caller != nullptr) {
      caller->host = buying.get();
      request.callback = Choose;
      request.user_data = caller;
    }
    tag_OrderChoice choice;
    TaobaoWebBuyResult* placed = reinterpret_cast<TaobaoWebBuyResult*>(this);
    const ResultCode code = service.CartOrder(&request, &choice, &placed, nullptr);
    result = ResultText(placed);
    if (placed != nullptr) service.ReleaseObject(u"TaobaoWebBuyResult", placed);
    return code;
  }
};

TEST_F(CartOrderOneCallTest, TheCallbackChoosesWithANewPictureEachTime) {
  buying->SetCheckCodeRequired(true);
  Put(kSkuItem, FirstSku(kSkuItem), 1);
  ChoosingCaller caller;
  caller.answers = {1, 0};
  std::string result;
  // Each answer of 1 brings another call with a new picture, and 0 lets the order go through, so
  // two pictures are served for two calls.
  ASSERT_EQ(Hex(Order(&caller, result)), Hex(rc::kOk));
  EXPECT_EQ(caller.calls, 2);
  EXPECT_TRUE(caller.sizesSound);
  EXPECT_EQ(caller.shopsSeen, (std::vector<size_t>{1, 1}));
  EXPECT_EQ(caller.pictureSeen, (std::vector<bool>{true, true}));
  EXPECT_EQ(buying->CheckCodePicturesServed(), 2);
  EXPECT_EQ(result, PlacedText(0, 1));
  EXPECT_EQ(buying->Orders().at(0).memo, "周末送达");
  EXPECT_EQ(buying->Orders().at(0).postage, "2");
}

TEST_F(CartOrderOneCallTest, WithoutACheckCodeTheCallbackSeesNoPicture) {
  Put(kEarphones, 0, 1);
  ChoosingCaller caller;
  caller.answers = {1, 1, 0};
  std::string result;
  ASSERT_EQ(Hex(Order(&caller, result)), Hex(rc::kOk));
  // Without a check code, no picture is offered on any of the three calls, and the cart page is
  // fetched only once.
  EXPECT_EQ(caller.pictureSeen, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(buying->CheckCodePicturesServed(), 0);
  EXPECT_EQ(Sent(kCartPath).size(), 1u);
  EXPECT_EQ(result, PlacedText(0, 1));
}

TEST_F(CartOrderOneCallTest, WhatEndsItWithoutAnOrder) {
  Put(kEarphones, 0, 1);
  ChoosingCaller cancelling;
  cancelling.answers = {9};
  std::string result;
  // An answer of 9 ends the checkout as cancelled, with no result.
  EXPECT_EQ(Hex(Order(&cancelling, result)), Hex(rc::kCheckoutCancelled));
  EXPECT_EQ(result, "<null>");
  // Without a callback nothing is asked for at all.
  sim.ClearRequests();
  EXPECT_EQ(Hex(Order(nullptr, result)), Hex(rc::kFail));
  EXPECT_TRUE(sim.Requests().empty());
  EXPECT_TRUE(Sent(kOrderPath).empty());
  EXPECT_TRUE(buying->Orders().empty());
}

// ---- The contexts ----------------------------------------------------------------------------

TEST_F(CartTest, EachContextAnswersOnlyToItsOwnKindAndName) {
  buying->SetCheckCodeRequired(true);
  Put(kEarphones, 0, 1);
  ASSERT_EQ(Hex(Begin(KeptAddress())), Hex(rc::kCheckCodeRequired));
  // A cart context, still awaiting its code, and a buy-now context below, so each kind can be
  // handed to the other's calls.
  void* cart = context;
  tag_BuyNowRequest buyNow;
  buyNow.item_num_id = T(std::to_string(kPowerBank));
  TaobaoWebBuyResult* placed = nullptr;
  void* now = nullptr;
  ASSERT_EQ(Hex(service.BuyNowBegin(&buyNow, &placed, nullptr, &now)), Hex(rc::kCheckCodeRequired));
  ASSERT_NE(now, nullptr);
  int unknownObject = 0;
  void* unknown = &unknownObject;

  std::string* picture = nullptr;
  tag_OrderChoice choice;
  // Cart calls refuse a buy-now context, an unknown pointer and null, and the outputs stay null.
  for (void* wrong : {now, unknown, static_cast<void*>(nullptr)}) {
    EXPECT_EQ(Hex(service.CartOrderFinish(wrong, 0, &choice, &placed, nullptr)), Hex(rc::kFail));
    EXPECT_EQ(placed, nullptr);
    EXPECT_EQ(Hex(service.GetCartCheckCodeImage(wrong, &picture, nullptr)), Hex(rc::kFail));
    EXPECT_EQ(picture, nullptr);
  }
  // Buy-now calls likewise refuse the cart context.
  for (void* wrong : {cart, unknown, static_cast<void*>(nullptr)}) {
    EXPECT_EQ(Hex(service.BuyNowFinish(wrong, 0, u"1234", &placed, nullptr)), Hex(rc::kFail));
    EXPECT_EQ(Hex(service.GetBuyNowCheckCodeImage(wrong, &picture, nullptr)), Hex(rc::kFail));
  }
  EXPECT_TRUE(Sent(kOrderPath).empty());
  EXPECT_TRUE(Sent("/auction/buy_now.htm").empty());

  // A name of the other kind, an unknown name or none frees nothing.
  for (const char16_t* name : {u"pay_now", u"pay", u"", static_cast<const char16_t*>(nullptr)}) {
    EXPECT_EQ(Hex(service.ReleaseBuyContext(name, cart)), Hex(rc::kFail));
  }
  EXPECT_EQ(Hex(service.ReleaseBuyContext(u"pay_cart", now)), Hex(rc::kFail));
  EXPECT_EQ(Hex(service.ReleaseBuyContext(u"pay_cart", unknown)), Hex(rc::kFail));
  EXPECT_EQ(Hex(service.ReleaseBuyContext(u"pay_cart", nullptr)), Hex(rc::kFail));
  // Both are still alive and usable.
  ASSERT_EQ(Hex(service.GetCartCheckCodeImage(cart, &picture, nullptr)), Hex(rc::kOk));
  service.ReleaseObject(u"string", picture);
  ASSERT_EQ(Hex(service.GetBuyNowCheckCodeImage(now, &picture, nullptr)), Hex(rc::kOk));
  service.ReleaseObject(u"string", picture);
  EXPECT_EQ(Hex(service.ReleaseBuyContext(u"pay_cart", cart)), Hex(rc::kOk));
  EXPECT_EQ(Hex(service.ReleaseBuyContext(u"pay_now", now)), Hex(rc::kOk));
}

// ---- Order keys ------------------------------------------------------------------------------

TEST(OrderInfo, KeysBeforeEachMark) {
  const struct {
    const char* text;
    std::vector<tstring> keys;
  } cases[] = {
      {"s_1:2:11,12:s_2:2:21", {u"s_1", u"s_2"}},
      {"s_1:2:", {u"s_1"}},
      {"x:s_1:2:", {u"s_1"}},
      // The key runs from the nearest ":" before the mark, whatever stands between.
      {"s_1:2:11;s_2:2:21", {u"s_1", u"11;s_2"}},
      {":2::2:", {u""}},  // the search goes on four characters after a mark's start
      {"no marks", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The list starts with one entry, so the check shows the keys are appended after it rather
    // than replacing it.
    std::list<tstring> keys{u"kept"};
    pelmora::SplitOrderInfo(T(c.text), keys);
    keys.pop_front();
    EXPECT_EQ(std::vector<tstring>(keys.begin(), keys.end()), c.keys);
  }
}

}  // namespace
}  // namespace buyingtest
