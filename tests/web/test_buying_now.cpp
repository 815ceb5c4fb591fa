// Buy-now through the service object (slots 10, 17, 18, 19, 20) against the simulator: the order
// placed at once or after a check code, the fields each step posts, the rules of quantity, SKU,
// postage and address, and the check-code picture's address.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pelmora/buy_context.h"
#include "tests/web/test_buying_support.h"

namespace buyingtest {
namespace {

using marketsim::CannedAnswer;

constexpr char kBuyNowAccount[] = "2088158000002";  // "2088" and the seeded buyer's user id
constexpr char kOpenOrderPath[] = "/auction/buy_now.jhtml";
constexpr char kPlaceOrderPath[] = "/auction/buy_now.htm";

class BuyNowTest : public BuyingWebTest {
 protected:
  void SetUp() override {
    BuyingWebTest::SetUp();
    if (HasFatalFailure()) return;
    LogInBuyer();
  }

  // Builds a buy-now request for the seeded buyer's address; a skuId of 0 leaves sku_id unset,
  // which is how the tests ask for an item with no SKU or provoke the missing-SKU refusal.
  tag_BuyNowRequest Request(uint64_t numIid, uint64_t skuId, int32_t quantity) {
    tag_BuyNowRequest request;
    request.item_num_id = T(std::to_string(numIid));
    if (skuId != 0) request.sku_id = T(std::to_string(skuId));
    request.quantity = quantity;
    request.address_id = T(std::to_string(kBuyerAddressId));
    return request;
  }

  // Slot 17; the result as text, and whether a context was handed out (kept in `context`).
  ResultCode Begin(const tag_BuyNowRequest& request, std::string& result) {
    TaobaoWebBuyResult* placed = nullptr;
    // Cleared before every call so that a handle left over from an earlier round cannot pass a
    // later check that expects none.
    context = nullptr;
    const ResultCode code = service.BuyNowBegin(&request, &placed, nullptr, &context);
    result = ResultText(placed);
    // The result is released under its type name, the same way every helper here hands objects
    // back to the service.
    if (placed != nullptr) service.ReleaseObject(u"TaobaoWebBuyResult", placed);
    return code;
  }
  // Slot 18.
  ResultCode Finish(const std::string& code, std::string& result) {
    // Seeded with a non-null pointer that is no result, so the service must overwrite it; a null
    // written on failure is what makes the text "<null>" and skips the release below.
    TaobaoWebBuyResult* placed = reinterpret_cast<TaobaoWebBuyResult*>(this);
    const ResultCode outcome = service.BuyNowFinish(context, 0, T(code).c_str(), &placed, nullptr);
    result = ResultText(placed);
    if (placed != nullptr) service.ReleaseObject(u"TaobaoWebBuyResult", placed);
    return outcome;
  }
  // Slot 19; the picture's bytes, or "<null>".
  ResultCode Picture(std::string& bytes) {
    std::string* picture = nullptr;
    // Reads the picture for the context kept by the last Begin; a released or absent context has
    // nothing to fetch.
    const ResultCode code = service.GetBuyNowCheckCodeImage(context, &picture, nullptr);
    bytes = picture != nullptr ? *picture : "<null>";
    if (picture != nullptr) service.ReleaseObject(u"string", picture);
    return code;
  }
  std::string OrderBody() const {
    const auto posts = Sent(kPlaceOrderPath);
    // Only the last order post is looked at, since several cases and retries post more than once
    // in one test.
    return posts.empty() ? "<no order post>" : posts.back().body;
  }
  std::string PlacedText(const marketsim::TakenOrder& order) const {
    // The text a placed order is expected to produce: the simulator's trade id and the fixed
    // buy-now account.
    return "ids=" + std::to_string(order.tradeId) + " account=" + kBuyNowAccount;
  }

  // Handed out by slot 17 only when a check code is needed, then passed to slots 18 and 19 and to
  // ReleaseBuyContext.
  void* context = nullptr;
};

TEST_F(BuyNowTest, WithoutACheckCodeTheOrderIsPlacedInTheSameCall) {
  const uint64_t sku = FirstSku(kSkuItem);
  tag_BuyNowRequest request = Request(kSkuItem, sku, 3);
  request.shipping_option = u"7";
  std::string result;
  ASSERT_EQ(Hex(Begin(request, result)), Hex(rc::kOk));
  // No check code was asked for, so no context is kept for a second step.
  EXPECT_EQ(context, nullptr);

  const auto orders = buying->Orders();
  ASSERT_EQ(orders.size(), 1u);
  const marketsim::TakenOrder& order = orders[0];
  EXPECT_EQ(result, PlacedText(order));
  EXPECT_EQ(order.via, "buy_now");
  EXPECT_EQ(order.buyer, kBuyer);
  EXPECT_EQ(order.seller, logintest::kSeller);
  ASSERT_EQ(order.lines.size(), 1u);
  EXPECT_EQ(order.lines[0].numIid, kSkuItem);
  EXPECT_EQ(order.lines[0].skuId, sku);
  EXPECT_EQ(order.lines[0].quantity, 3);
  EXPECT_EQ(order.postage, "7");
  // The fare is the one the order page showed for postage choice 7, as recorded by the simulator.
  EXPECT_EQ(order.fare, "25.00");
  EXPECT_EQ(order.addressId, std::to_string(kBuyerAddressId));
  EXPECT_EQ(order.receiverName, "王小明");
  // Neither anonymous nor paid by somebody else, though the page offered both.
  EXPECT_FALSE(order.anonymous);
  EXPECT_FALSE(order.payForAnother);

  // The item page by its number, its buy form posted back with the quantity and SKU.
  EXPECT_EQ(Sent("/auction/item_detail.htm").at(0).target,
            "/auction/item_detail.htm?item_num_id=" + std::to_string(kSkuItem));
  const auto open = Sent(kOpenOrderPath);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(Field(open[0].body, "quantity"), "3");
  EXPECT_EQ(Field(open[0].body, "skuId"), std::to_string(sku));
  EXPECT_EQ(Field(open[0].body, "x_id"), marketsim::WebBuyingHost::ItemXId(kSkuItem));
  EXPECT_EQ(Field(open[0].body, "memo"), "<none>");
  const std::string body = OrderBody();
  EXPECT_EQ(Field(body, "_fma.b._0.sh"), "7");
  EXPECT_EQ(Field(body, "_shipping_option"), "7");
  // The page's checkboxes for both options are left out of the order post rather than posted as
  // false.
  EXPECT_EQ(Field(body, "anony"), "<none>");
  EXPECT_EQ(Field(body, "pay_for_another"), "<none>");
  EXPECT_EQ(Field(body, "address"), std::to_string(kBuyerAddressId));
  // Exactly one order post: the whole flow happened inside Begin.
  EXPECT_EQ(Sent(kPlaceOrderPath).size(), 1u);
}

TEST_F(BuyNowTest, QuantityShippingAndAddressRules) {
  struct Case {
    const char* what;
    uint64_t item;
    int32_t quantity;
    const char* shipping;
    const char* addressId;
    std::string quantitySent;  // in the buy form
    std::string shippingSent;  // "_fma.b._0.sh"
    std::string optionSent;    // "_shipping_option"
    std::string addressSent;
  };
  const Case cases[] = {
      {"a quantity of 1 keeps the page's", kPowerBank, 1, "", "3100003", "1", "0", "<none>",
       "3100003"},
      {"a quantity of 0 keeps the page's", kPowerBank, 0, "", "3100003", "1", "0", "<none>",
       "3100003"},
      {"a quantity above 1 is sent", kPowerBank, 3, "", "3100003", "3", "0", "<none>", "3100003"},
      // The seller pays the postage: the page's "0" stays, whatever the caller chose.
      {"seller-paid postage keeps 0", kEarphones, 1, "7", "3100003", "1", "0", "<none>", "3100003"},
      {"no choice is express", kPlainSkuItem, 1, "", "3100003", "1", "2", "2", "3100003"},
      {"the choice is sent twice", kPlainSkuItem, 2, "1", "3100003", "2", "1", "1", "3100003"},
      {"address 0 is a new one", kPowerBank, 1, "", "0", "1", "0", "<none>", "-1"},
      {"no address is a new one", kPowerBank, 1, "", "", "1", "0", "<none>", "-1"},
  };
  size_t posts = 0;
  for (const Case& c : cases) {
    // Each case runs in the same fixture, so orders and posts pile up; `posts` counts the buy-form
    // posts expected so far, one per case.
    SCOPED_TRACE(c.what);
    tag_BuyNowRequest request =
        Request(c.item, c.item == kPlainSkuItem ? FirstSku(c.item) : 0, c.quantity);
    request.shipping_option = T(c.shipping);
    // Any address other than the seeded one means a new address, so its receiver fields are
    // filled; "0" and "" both map to "-1" in the post.
    if (std::string(c.addressId) != "3100003") FillNewAddress(request);
    request.address_id = T(c.addressId);
    std::string result;
    ASSERT_EQ(Hex(Begin(request, result)), Hex(rc::kOk));
    ASSERT_EQ(Sent(kOpenOrderPath).size(), ++posts);
    EXPECT_EQ(Field(Sent(kOpenOrderPath).back().body, "quantity"), c.quantitySent);
    const std::string body = OrderBody();
    EXPECT_EQ(Field(body, "_fma.b._0.sh"), c.shippingSent);
    EXPECT_EQ(Field(body, "_shipping_option"), c.optionSent);
    EXPECT_EQ(Field(body, "address"), c.addressSent);
    const marketsim::TakenOrder order = buying->Orders().back();
    EXPECT_EQ(result, PlacedText(order));
    // The simulator's line quantity follows what the buy form sent, so a requested 0 becomes 1, as
    // the form's page value.
    EXPECT_EQ(order.lines.at(0).quantity, std::stoi(c.quantitySent));
  }
}

TEST_F(BuyNowTest, ANewAddressFillsTheOrderForm) {
  tag_BuyNowRequest request = Request(kEarphones, 0, 2);
  FillNewAddress(request);
  std::string result;
  ASSERT_EQ(Hex(Begin(request, result)), Hex(rc::kOk));
  const std::string body = OrderBody();
  // New-address fields are posted in GBK, while the simulator's recorded order holds them decoded.
  EXPECT_EQ(Field(body, "_fma.b._0.deli"), Gbk("李雷"));
  EXPECT_EQ(Field(body, "_fma.b._0.de"), Gbk("文三路 100 号"));
  EXPECT_EQ(Field(body, "_fma.b._0.d"), "13900139000");
  EXPECT_EQ(Field(body, "_fma.b._0.po"), "310012");
  EXPECT_EQ(Field(body, "n_prov"), Gbk("浙江省"));
  EXPECT_EQ(Field(body, "n_city"), Gbk("杭州市"));
  EXPECT_EQ(Field(body, "n_area"), Gbk("西湖区"));
  EXPECT_EQ(Field(body, "_fma.b._0.di"), Gbk("西湖区"));
  const marketsim::TakenOrder order = buying->Orders().at(0);
  // A new address has no id, and seller-paid postage leaves the fare empty.
  EXPECT_EQ(order.addressId, "");
  EXPECT_EQ(order.receiverName, "李雷");
  EXPECT_EQ(order.street, "文三路 100 号");
  EXPECT_EQ(order.area, "西湖区");
  EXPECT_EQ(order.postage, "0");
  EXPECT_EQ(order.fare, "");
}

TEST_F(BuyNowTest, AnItemSoldBySkuNeedsASkuIdBeforeAnythingIsPosted) {
  std::string result;
  // The SKU check happens after the item page is read and before the buy form is posted, so
  // exactly one item page fetch and no order-page post appear.
  EXPECT_EQ(Hex(Begin(Request(kSkuItem, 0, 1), result)), Hex(rc::kCartRefused));
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(result, "<null>");
  EXPECT_EQ(Sent("/auction/item_detail.htm").size(), 1u);
  EXPECT_TRUE(Sent(kOpenOrderPath).empty());

  // One-call buy-now refuses the same way.
  TaobaoWebBuyResult* placed = nullptr;
  const tag_BuyNowRequest request = Request(kSkuItem, 0, 1);
  // The one-call entry refuses the same request with the same code, and writes null into `placed`.
  EXPECT_EQ(Hex(service.BuyNow(&request, &placed, nullptr)), Hex(rc::kCartRefused));
  EXPECT_EQ(placed, nullptr);
  EXPECT_TRUE(Sent(kOpenOrderPath).empty());
  EXPECT_TRUE(buying->Orders().empty());
}

TEST_F(BuyNowTest, PagesThatEndTheFlowEarly) {
  std::string result;
  // No such item: the item page has no buy form.
  EXPECT_EQ(Hex(Begin(Request(99, 0, 1), result)), Hex(rc::kPageNotExpected));
  // The order page is an error box: the marketplace would not sell the seller its own item.
  LoginSeller();
  // Logged in as the seller, buying its own item gets an error page in place of the order form,
  // reported as a plain failure.
  EXPECT_EQ(Hex(Begin(Request(kSkuItem, FirstSku(kSkuItem), 1), result)), Hex(rc::kFail));
  EXPECT_EQ(context, nullptr);
  EXPECT_TRUE(Sent(kPlaceOrderPath).empty());
  EXPECT_TRUE(buying->Orders().empty());
}

TEST_F(BuyNowTest, ACheckCodeRoundInTwoSteps) {
  buying->SetCheckCodeRequired(true);
  std::string result;
  // The order page asks for a check code, so Begin returns a context and posts no order yet.
  ASSERT_EQ(Hex(Begin(Request(kPowerBank, 0, 1), result)), Hex(rc::kCheckCodeRequired));
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(result, "<null>");
  EXPECT_TRUE(Sent(kPlaceOrderPath).empty());

  std::string picture;
  ASSERT_EQ(Hex(Picture(picture)), Hex(rc::kOk));
  // Every picture served starts with the JPEG start-of-image bytes.
  EXPECT_EQ(picture.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(buying->CheckCodePicturesServed(), 1);
  const auto fetched = Sent("/auction/checkcode");
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_NE(QueryValue(fetched[0], "sessionID"), "<none>");
  // Without an address of its own, the picture is fetched from the check-code host on the
  // simulator's port.
  EXPECT_EQ(fetched[0].Header("Host"),
            "checkout-checkcode.taobao.localhost:" + std::to_string(sim.port()));

  // A wrong code is refused and may be tried again with the code of a new picture.
  const std::string shown = buying->LastCheckCode();
  // Picks a code that surely differs from the shown one, so this Finish is a refusal whatever the
  // simulator drew.
  EXPECT_EQ(Hex(Finish(shown == "1111" ? "2222" : "1111", result)), Hex(rc::kFail));
  EXPECT_EQ(result, "<null>");
  EXPECT_TRUE(buying->Orders().empty());
  ASSERT_EQ(Hex(Picture(picture)), Hex(rc::kOk));
  // A new picture was fetched first, so the code to type is the newest one the simulator showed.
  ASSERT_EQ(Hex(Finish(buying->LastCheckCode(), result)), Hex(rc::kOk));
  ASSERT_EQ(buying->Orders().size(), 1u);
  EXPECT_EQ(result, PlacedText(buying->Orders()[0]));
  EXPECT_EQ(Field(OrderBody(), "_fma.b._0.c"), buying->LastCheckCode());

  // Once placed, the order is never posted again: the context answers as it did.
  std::string again;
  EXPECT_EQ(Hex(Finish("", again)), Hex(rc::kOk));
  EXPECT_EQ(again, result);
  EXPECT_EQ(buying->Orders().size(), 1u);
  // Two order posts: the refused code and the accepted one; the third Finish only repeated the
  // stored answer.
  EXPECT_EQ(Sent(kPlaceOrderPath).size(), 2u);

  // The kind name matches whatever its letter case, as the lowercase releases in later tests show;
  // a second release of the same handle fails because the context is gone.
  EXPECT_EQ(Hex(service.ReleaseBuyContext(u"PAY_NOW", context)), Hex(rc::kOk));
  // Released: the handle names nothing any more.
  EXPECT_EQ(Hex(service.ReleaseBuyContext(u"pay_now", context)), Hex(rc::kFail));
  // Finish on a released handle fails without posting.
  EXPECT_EQ(Hex(Finish("1", result)), Hex(rc::kFail));
}

TEST_F(BuyNowTest, AnOrderPostWhoseAnswerWasLostIsNeverPostedAgain) {
  buying->SetCheckCodeRequired(true);
  std::string result;
  ASSERT_EQ(Hex(Begin(Request(kPowerBank, 0, 1), result)), Hex(rc::kCheckCodeRequired));
  std::string picture;
  ASSERT_EQ(Hex(Picture(picture)), Hex(rc::kOk));
  const std::string code = buying->LastCheckCode();

  // Nothing reached the marketplace: the order may be posted again.
  const tstring buyHost = settings.buy;
  // Pointing the buy host at a closed port makes the connection fail before any byte is sent, so
  // the order stays safe to post again.
  settings.buy = T("http://127.0.0.1:" + std::to_string(ClosedPort()));
  EXPECT_EQ(Hex(Finish(code, result)), Hex(rc::kConnectFailed));
  settings.buy = buyHost;
  // The post went out and its answer broke off: the order may have been placed.
  CannedAnswer cut =
      CannedAnswer::Page(Gbk("<html><body><div id=\"Content\">处理中</div></body></html>"));
  // The simulator closes the connection after 10 bytes of its answer, so the post arrived but its
  // outcome is unknown.
  cut.closeAfterBytes = 10;
  sim.Script(kPlaceOrderPath, cut);
  const ResultCode lost = Finish(code, result);
  EXPECT_TRUE(rc::IsNetworkCode(lost)) << Hex(lost);
  EXPECT_EQ(LastErrorText(), tstring(kOrderOutcomeUnknown));
  // From now on Finish repeats the same network code and posts nothing; the post count stays 1
  // because the closed-port attempt never reached the simulator.
  EXPECT_EQ(Hex(Finish(code, result)), Hex(lost));
  EXPECT_EQ(result, "<null>");
  EXPECT_EQ(Sent(kPlaceOrderPath).size(), 1u);
  EXPECT_EQ(service.ReleaseBuyContext(u"pay_now", context), rc::kOk);
}

// The caller of one-call buy-now: its answers in turn (the last one repeating), each time typing
// the code the simulator showed, or, with `fillWhole`, filling every unit of the buffer.
struct CodeAnswers {
  marketsim::WebBuyingHost* host = nullptr;
  std::vector<int32_t> answers;
  bool fillWhole = false;
  int calls = 0;
  // Starts true and is only ever and-ed with each call's checks, so one bad call leaves it false.
  bool sound = true;  // every call had 0, a JPEG picture, an emptied buffer of 64 units
};

int32_t AnswerCheckCode(int32_t reserved, const char* picture, int32_t length, char16_t* code,
                        int32_t size, void* userData) {
  CodeAnswers& caller = *static_cast<CodeAnswers*>(userData);
  // The callback must get reserved 0, a picture longer than 2 bytes with the JPEG start bytes, and
  // a buffer of 64 units, all zero.
  caller.sound = caller.sound && reserved == 0 && size == 64 && length > 2 &&
                 picture[0] == '\xFF' && picture[1] == '\xD8' &&
                 std::all_of(code, code + size, [](char16_t c) { return c == 0; });
  // The answer index stops at the last entry: for {1, 0} calls 0, 1 and 2 get 1, 0 and 0.
  const int32_t answer =
      caller.answers[std::min<size_t>(caller.calls++, caller.answers.size() - 1)];
  if (caller.fillWhole) {
    // Fills all 64 units with no terminator left, so the service must take the buffer's size as
    // the code's end.
    std::fill(code, code + size, u'7');
  } else {
    const tstring shown = T(caller.host->LastCheckCode());
    // Copies the shown code without a terminator, relying on the buffer having arrived zeroed, as
    // checked above.
    std::copy(shown.begin(), shown.end(), code);
  }
  return answer;
}

class BuyNowOneCallTest : public BuyNowTest {
 protected:
  // Without a caller no callback is set, which tests what the one-call flow does when it cannot
  // ask for a code.
  ResultCode BuyNow(CodeAnswers* caller, std::string& result) {
    tag_BuyNowRequest request = Request(kPowerBank, 0, 1);
    if (caller != nullptr) {
      caller->host = buying.get();
      request.callback = AnswerCheckCode;
      request.user_data = caller;
    }
    TaobaoWebBuyResult* placed = reinterpret_cast<TaobaoWebBuyResult*>(this);
    const ResultCode code = service.BuyNow(&request, &placed, nullptr);
    result = ResultText(placed);
    if (placed != nullptr) service.ReleaseObject(u"TaobaoWebBuyResult", placed);
    return code;
  }
};

TEST_F(BuyNowOneCallTest, ACallbackThatAsksForANewPictureThenTypesItsCode) {
  buying->SetCheckCodeRequired(true);
  CodeAnswers caller;
  // Answer 1 asks for a new picture and answer 0 submits the typed code, so two pictures are
  // served and one order placed.
  caller.answers = {1, 0};
  std::string result;
  ASSERT_EQ(Hex(BuyNow(&caller, result)), Hex(rc::kOk));
  EXPECT_EQ(caller.calls, 2);
  EXPECT_TRUE(caller.sound);
  EXPECT_EQ(buying->CheckCodePicturesServed(), 2);
  ASSERT_EQ(buying->Orders().size(), 1u);
  EXPECT_EQ(result, PlacedText(buying->Orders()[0]));
  EXPECT_EQ(Field(OrderBody(), "_fma.b._0.c"), buying->LastCheckCode());
}

TEST_F(BuyNowOneCallTest, ACodeThatFillsTheWholeBufferIsReadToItsEnd) {
  buying->SetCheckCodeRequired(true);
  CodeAnswers caller;
  caller.answers = {0};
  caller.fillWhole = true;
  std::string result;
  EXPECT_EQ(Hex(BuyNow(&caller, result)), Hex(rc::kFail));  // the simulator refuses the code
  // All 64 typed units reach the order post; the simulator then refuses this code.
  EXPECT_EQ(Field(OrderBody(), "_fma.b._0.c"), std::string(64, '7'));
  EXPECT_TRUE(buying->Orders().empty());
}

TEST_F(BuyNowOneCallTest, WhatEndsItWithoutAnOrder) {
  buying->SetCheckCodeRequired(true);
  CodeAnswers cancelling;
  cancelling.answers = {5};
  std::string result;
  // Answer 5 ends the flow with a cancellation and no result.
  EXPECT_EQ(Hex(BuyNow(&cancelling, result)), Hex(rc::kCheckoutCancelled));
  EXPECT_EQ(result, "<null>");
  // Without a callback nobody can read the picture: nothing is posted past the order page.
  EXPECT_EQ(Hex(BuyNow(nullptr, result)), Hex(rc::kFail));
  EXPECT_EQ(result, "<null>");
  // Each of the two BuyNow calls posted the buy form once, and neither posted an order.
  EXPECT_EQ(Sent(kOpenOrderPath).size(), 2u);
  EXPECT_TRUE(Sent(kPlaceOrderPath).empty());
  // A picture that cannot be fetched ends it with the transport's code.
  settings.buy = T("http://127.0.0.1:" + std::to_string(ClosedPort()));
  // The same caller is reused; with the buy host unreachable the flow ends with a network code
  // before any order exists.
  EXPECT_TRUE(rc::IsNetworkCode(BuyNow(&cancelling, result)));
  EXPECT_TRUE(buying->Orders().empty());
}

TEST_F(BuyNowOneCallTest, WithoutACheckCodeNoCallbackIsNeeded) {
  std::string result;
  ASSERT_EQ(Hex(BuyNow(nullptr, result)), Hex(rc::kOk));
  ASSERT_EQ(buying->Orders().size(), 1u);
  EXPECT_EQ(result, PlacedText(buying->Orders()[0]));
  // No check code was asked for, so the order post carries no code field.
  EXPECT_EQ(Field(OrderBody(), "_fma.b._0.c"), "<none>");
}

// ---- The check-code picture's address --------------------------------------------------------

TEST(CheckCodeAddress, WebAddressesOnlyRelativeOnesOnTheBuyHost) {
  const struct {
    const char* address;
    const char* buyHost;
    const char* resolved;
  } cases[] = {
      {"http://cc.example/auction/checkcode?sessionID=1", "http://buy.example",
       "http://cc.example/auction/checkcode?sessionID=1"},
      {"HTTPS://cc.example/x", "http://buy.example", "HTTPS://cc.example/x"},
      {"/auction/checkcode?sessionID=1", "http://buy.example:81",
       "http://buy.example:81/auction/checkcode?sessionID=1"},
      {"/x", "https://buy.example", "https://buy.example/x"},
      {"//cdn.example/x", "https://buy.example", "https://cdn.example/x"},
      {"checkcode.htm?a=b:c", "http://buy.example",
       "http://buy.example/auction/checkcode.htm?a=b:c"},
      {"file:///etc/passwd", "http://buy.example", ""},
      {"javascript:alert(1)", "http://buy.example", ""},
      {"ftp://cc.example/x", "http://buy.example", ""},
      {"", "http://buy.example", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // Only http and https addresses are kept, with the scheme matched in any case; "//" takes the
    // buy host's scheme, a leading "/" the buy host's origin, and a bare name resolves under
    // /auction/ even with a colon in its query; anything else gives "".
    EXPECT_EQ(U8(pelmora::ResolveCheckCodeAddress(T(c.address), T(c.buyHost))), c.resolved);
  }
}

// An order page asking for a check code whose picture has the given address.
std::string CheckCodeOrderPage(const std::string& src) {
  // The smallest order page that asks for a check code: the flag, one postage field and the
  // picture with the given address.
  return Gbk(
      "<html><body><form id=\"J_OrderForm\"><input type=\"hidden\" name=\"isCheckCode\" "
      "value=\"true\">"
      "<input type=\"hidden\" name=\"_fma.b._0.sh\" value=\"0\"></form><img id=\"checkCodeImg\" "
      "src=\"" +
      src + "\"></body></html>");
}

TEST_F(BuyNowTest, APictureAddressThatIsNoWebAddressIsNeverFetched) {
  std::string result;
  for (const char* src : {"file:///etc/passwd", ""}) {
    SCOPED_TRACE(src);
    sim.Script(kOpenOrderPath, CannedAnswer::Page(CheckCodeOrderPage(src)));
    // A picture address that resolves to nothing ends Begin at once with its own code and no
    // context.
    EXPECT_EQ(Hex(Begin(Request(kPowerBank, 0, 1), result)), Hex(rc::kCheckCodeNoPicture));
    EXPECT_EQ(context, nullptr);
  }
  // A relative one is read from the buy host.
  sim.Script(kOpenOrderPath,
             CannedAnswer::Page(CheckCodeOrderPage("/auction/checkcode?sessionID=rel")));
  ASSERT_EQ(Hex(Begin(Request(kPowerBank, 0, 1), result)), Hex(rc::kCheckCodeRequired));
  std::string picture;
  ASSERT_EQ(Hex(Picture(picture)), Hex(rc::kOk));
  EXPECT_EQ(picture.substr(0, 2), "\xFF\xD8");
  const auto fetched = Sent("/auction/checkcode");
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].target, "/auction/checkcode?sessionID=rel");
  // A relative address is fetched from the buy host, not from the check-code host used by default.
  EXPECT_EQ(fetched[0].Header("Host"), "buy.taobao.localhost:" + std::to_string(sim.port()));
  EXPECT_EQ(service.ReleaseBuyContext(u"pay_now", context), rc::kOk);
}

}  // namespace
}  // namespace buyingtest
