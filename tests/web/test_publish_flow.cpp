// Publishing through the web form (slot 51) against the simulator's publish pages: the three
// requests, the item that then exists in the shop, and every way the flow can end without one.
#include <gtest/gtest.h>

#include "pelmora/publish_context.h"
#include "tests/web/test_publish_support.h"

namespace publishtest {
namespace {

using marketsim::CannedAnswer;

// Every step of the publish flow targets this path, so the number of requests recorded for it
// shows how far a call got.
constexpr char kPublishPath[] = "/auction/publish/publish.htm";

class PublishFlowTest : public SellerWebTest {
 protected:
  // Slot 51; the new id, or "<null>".
  ResultCode Publish(const CTOPItem& item, const std::string& picture, std::string& id) {
    // numIid starts as null, so a call that hands back nothing reads as "<null>". An empty picture
    // name is passed as nullptr rather than as an empty string.
    tstring* numIid = nullptr;
    const tstring path = T(picture);
    const ResultCode result =
        service.AddItemByWeb(&item, picture.empty() ? nullptr : path.c_str(), &numIid, nullptr);
    id = numIid != nullptr ? U8(*numIid) : "<null>";
    // The id is copied before the returned string is handed back to the service under its type
    // name.
    if (numIid != nullptr) service.ReleaseObject(u"tstring", numIid);
    return result;
  }

  // Together with FormPage and a redirect, these scripted pages are enough for a publish to
  // succeed without logging in, as TheNewIdComesFromThisRequestsLastRedirect shows.
  static std::string CategoryPage() {
    return Gbk("<html><body><div class=\"category-filter\"><form>"
               "<input type=\"hidden\" name=\"step\" value=\"1\"></form></div></body></html>");
  }
  static std::string FormPage() {
    return Gbk("<html><body><form id=\"J_MainForm\">"
               "<input type=\"hidden\" name=\"_tb_token_\" value=\"t\">"
               "<input type=\"hidden\" name=\"_fma.pu._0.i\" value=\"f\"></form></body></html>");
  }
};

TEST_F(PublishFlowTest, PublishesAnItemThatThenExistsInTheShop) {
  LogIn();
  const std::string jpeg = marketsim::PlaceholderJpeg();
  const std::string picture = PictureFile("主图.jpg", jpeg);
  const size_t itemsBefore = ShopItemCount();
  // Requests are cleared after logging in, so the counts and indexes below cover only the publish
  // flow.
  sim.ClearRequests();

  std::string id;
  ASSERT_EQ(Hex(Publish(ValidItem(), picture, id)), Hex(rc::kOk));
  ASSERT_NE(id, "<null>");
  const std::optional<marketsim::Item> item = ShopItem(std::stoull(id));
  ASSERT_TRUE(item);
  EXPECT_EQ(ShopItemCount(), itemsBefore + 1);
  EXPECT_EQ(item->nick, logintest::kSeller);
  EXPECT_EQ(item->title, "2012春装新款 雪纺碎花连衣裙");
  EXPECT_EQ(item->desc, "<p>雪纺面料，轻盈飘逸，春夏皆宜。</p>");
  EXPECT_EQ(item->cid, 50010850u);
  EXPECT_EQ(item->type, "fixed");
  EXPECT_EQ(item->price, "129.00");
  EXPECT_EQ(item->num, 20);
  EXPECT_EQ(item->stuffStatus, "new");
  EXPECT_EQ(item->sellerCids, "11,22");
  EXPECT_EQ(item->props, "1627207:28320;20509:28314");
  EXPECT_EQ(item->inputPids, "13021751");
  EXPECT_EQ(item->inputStr, "XL-2012");
  EXPECT_EQ(item->state, "浙江");
  EXPECT_EQ(item->city, "杭州");
  EXPECT_EQ(item->freightPayer, "buyer");
  EXPECT_EQ(item->postFee, "10.00");
  EXPECT_EQ(item->expressFee, "15.00");
  EXPECT_EQ(item->emsFee, "0.0");
  EXPECT_EQ(item->validThru, 14);
  EXPECT_TRUE(item->hasInvoice);
  EXPECT_EQ(item->approveStatus, "onsale");
  EXPECT_TRUE(item->hasShowcase);
  ASSERT_FALSE(item->picUrl.empty());
  // The bytes the shop stored under the item's picture address must equal the file that was sent.
  const std::string stored = gateway->shop().With([&](const marketsim::ShopData& data) {
    const auto found = data.pictureBytes.find(data.PictureKeyOf(item->picUrl));
    return found == data.pictureBytes.end() ? std::string() : found->second;
  });
  EXPECT_EQ(stored, jpeg);
  // No form stays open after a successful publish. A body the builder refuses leaves one open (see
  // AnItemTheFormCannotCarryIsNotPosted).
  EXPECT_EQ(publish->OpenForms(), 0u);

  // The category page, the step posted back, the multipart form; then the item page that the
  // answer redirected to.
  const auto requests = RequestsTo(kPublishPath);
  ASSERT_EQ(requests.size(), 3u);
  const std::string host = Named("publish");
  EXPECT_EQ(requests[0].method, "GET");
  // A fixed-price item asks for auction_type=b; the auction test expects auction_type=a.
  EXPECT_EQ(requests[0].target, "/auction/publish/publish.htm?auction_type=b&auth_alert=true");
  EXPECT_EQ(requests[0].Header("Accept"), "*/*");
  EXPECT_EQ(requests[0].Header("Accept-Language"), "zh-cn");
  // The Referer header follows the chain: none on the first request, the first request's full
  // target on the second, and the bare path on the third.
  EXPECT_EQ(requests[0].HeaderCount("Referer"), 0u);

  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, kPublishPath);
  EXPECT_EQ(requests[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[1].Header("Connection"), "Keep-Alive");
  EXPECT_EQ(requests[1].Header("Referer"), host + requests[0].target);
  // The step's fields posted back in name order, the entity in the page's value decoded and
  // the code page's bytes percent-encoded; radio buttons and unticked boxes left out.
  const auto step = logintest::SplitForm(requests[1].body);
  std::vector<std::string> names;
  for (const auto& [name, value] : step) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"_tb_token_", "auction_type",
                                             "event_submit_do_choose_category", "remember",
                                             "stepTitle"}));
  EXPECT_EQ(step.back().second, Gbk("选择类目 & 发布"));
  // " & " percent-encodes as "%20%26%20", which shows that the page's entity was decoded to a real
  // ampersand before encoding.
  EXPECT_NE(requests[1].body.find("%20%26%20"), std::string::npos) << requests[1].body;

  EXPECT_EQ(requests[2].method, "POST");
  EXPECT_EQ(requests[2].Header("Content-Type"),
            "multipart/form-data; boundary=---------------------------7da1e4230ada");
  EXPECT_EQ(requests[2].Header("Referer"), host + kPublishPath);
  // The multipart post carries exactly one Cookie header, holding the jar's text.
  EXPECT_EQ(requests[2].Header("Cookie"), JarText());
  EXPECT_EQ(requests[2].HeaderCount("Cookie"), 1u);
  // The first two rely on the session's own cookie store, which holds the log-in's cookies.
  for (int i = 0; i < 2; ++i) EXPECT_NE(requests[i].Header("Cookie").find("cookie2="), std::string::npos);
}

TEST_F(PublishFlowTest, AnAuctionOpensTheAuctionCategoryPageAndBuyerPostageIsNotSent) {
  LogIn();
  CTOPItem item = ValidItem();
  item.type = u"auction";
  item.increment = u"5";
  item.approve_status = u"instock";
  sim.ClearRequests();
  std::string id;
  ASSERT_EQ(Hex(Publish(item, "", id)), Hex(rc::kOk));
  const auto requests = RequestsTo(kPublishPath);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].target, "/auction/publish/publish.htm?auction_type=a&auth_alert=true");
  const std::optional<marketsim::Item> stored = ShopItem(std::stoull(id));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type, "auction");
  EXPECT_EQ(stored->increment, "5");
  EXPECT_EQ(stored->freightPayer, "seller");
  EXPECT_EQ(stored->approveStatus, "instock");
  EXPECT_FALSE(stored->hasShowcase);
  EXPECT_TRUE(stored->picUrl.empty());
}

TEST_F(PublishFlowTest, AnAnswerWithoutTheNewItemLeavesTheOutcomeUnknown) {
  LogIn();
  CTOPItem item = ValidItem();
  item.cid = 16;  // a parent category: the form comes back with the reason, not a redirect
  const size_t itemsBefore = ShopItemCount();
  std::string id;
  EXPECT_EQ(Hex(Publish(item, "", id)), Hex(rc::kFail));
  EXPECT_EQ(id, "<null>");
  EXPECT_EQ(LastErrorText(), kPublishOutcomeUnknown);
  EXPECT_EQ(ShopItemCount(), itemsBefore);

  // A redirect that names no item is no better.
  sim.Script(kPublishPath, CannedAnswer::Page(CategoryPage()));
  sim.Script(kPublishPath, CannedAnswer::Page(FormPage()));
  sim.Script(kPublishPath, CannedAnswer::Redirect("/item.htm?id=15200000001"));
  EXPECT_EQ(Hex(Publish(ValidItem(), "", id)), Hex(rc::kFail));
  EXPECT_EQ(LastErrorText(), kPublishOutcomeUnknown);

  // Nor is an answer cut short once the post went out; its transport code stays.
  CannedAnswer cut = CannedAnswer::Page("<html><body>处理中</body></html>");
  // The answer is cut after six bytes, so the call returns kReadFailed instead of kFail, and the
  // error text still reports an unknown outcome.
  cut.closeAfterBytes = 6;
  sim.Script(kPublishPath, CannedAnswer::Page(CategoryPage()));
  sim.Script(kPublishPath, CannedAnswer::Page(FormPage()));
  sim.Script(kPublishPath, cut);
  EXPECT_EQ(Hex(Publish(ValidItem(), "", id)), Hex(rc::kReadFailed));
  EXPECT_EQ(id, "<null>");
  EXPECT_EQ(LastErrorText(), kPublishOutcomeUnknown);
}

// There is no log-in here, since every page is scripted. The first redirect's itemNumId=1 is not
// taken; the id comes from the last redirect in the chain. The hop to /step is not counted under
// kPublishPath.
TEST_F(PublishFlowTest, TheNewIdComesFromThisRequestsLastRedirect) {
  sim.Script(kPublishPath, CannedAnswer::Page(CategoryPage()));
  sim.Script(kPublishPath, CannedAnswer::Page(FormPage()));
  sim.Script(kPublishPath, CannedAnswer::Redirect("/step?itemNumId=1"));
  sim.Script("/step", CannedAnswer::Redirect("/landing?Item_Num_Id=123&from=publish"));
  std::string id;
  ASSERT_EQ(Hex(Publish(ValidItem(), "", id)), Hex(rc::kOk));
  EXPECT_EQ(id, "123");
  EXPECT_EQ(RequestsTo(kPublishPath).size(), 3u);
}

// The check runs before any request is made: the simulator records nothing at all, and the error
// text names the missing field.
TEST_F(PublishFlowTest, AnItemThatFailsTheCheckIsNeverSent) {
  LogIn();
  CTOPItem item = ValidItem();
  item.cid = 0;
  sim.ClearRequests();
  std::string id;
  EXPECT_EQ(Hex(Publish(item, "", id)), Hex(rc::kFail));
  EXPECT_EQ(id, "<null>");
  EXPECT_EQ(U8(LastErrorText()), "【宝贝类目】未设置");
  EXPECT_TRUE(sim.Requests().empty());
}

// An empty page ends the flow with kBadAnswer, and a page missing the expected step or form ends
// it with kFail. The requests field counts how many publish requests were made before the flow
// stopped.
TEST_F(PublishFlowTest, MissingPagesAndTransportFailuresEndTheFlowWithTheirCodes) {
  struct Case {
    const char* what;
    std::vector<CannedAnswer> answers;
    ResultCode expected;
    size_t requests;
  };
  const std::vector<Case> cases = {
      {"empty category page", {CannedAnswer::Page("")}, rc::kBadAnswer, 1},
      {"no category step", {CannedAnswer::Page(Gbk("<html><body>请先登录</body></html>"))}, rc::kFail, 1},
      {"no publish form", {CannedAnswer::Page(CategoryPage()), CannedAnswer::Page("<html></html>")},
       rc::kFail, 2},
      {"empty publish form page", {CannedAnswer::Page(CategoryPage()), CannedAnswer::Page("")},
       rc::kBadAnswer, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim.ClearRequests();
    for (const CannedAnswer& answer : c.answers) sim.Script(kPublishPath, answer);
    std::string id;
    EXPECT_EQ(Hex(Publish(ValidItem(), "", id)), Hex(c.expected));
    EXPECT_EQ(id, "<null>");
    EXPECT_EQ(RequestsTo(kPublishPath).size(), c.requests);
  }

  // Pointing the publish address at a port where nothing listens makes the call return
  // kConnectFailed, with no id.
  settings.publish = T("http://publish.taobao.localhost:" + std::to_string(ClosedPort()));
  std::string id;
  EXPECT_EQ(Hex(Publish(ValidItem(), "", id)), Hex(rc::kConnectFailed));
  EXPECT_EQ(id, "<null>");
}

// Without logging in, only the first publish request is made, and the call fails.
TEST_F(PublishFlowTest, WithoutTheWebSessionThePublishPageIsNotReached) {
  std::string id;
  EXPECT_EQ(Hex(Publish(ValidItem(), "", id)), Hex(rc::kFail));
  EXPECT_EQ(RequestsTo(kPublishPath).size(), 1u);
}

// The description holds the delimiter line, so the builder refuses the body after the category and
// form requests. The error text differs from the unknown-outcome text because nothing was posted,
// and the form is left open.
TEST_F(PublishFlowTest, AnItemTheFormCannotCarryIsNotPosted) {
  LogIn();
  CTOPItem item = ValidItem();
  item.desc = T("描述 ---------------------------7da1e4230ada 结束");
  sim.ClearRequests();
  std::string id;
  EXPECT_EQ(Hex(Publish(item, "", id)), Hex(rc::kFail));
  EXPECT_NE(LastErrorText(), kPublishOutcomeUnknown);
  // The form was opened; the multipart post never left.
  EXPECT_EQ(RequestsTo(kPublishPath).size(), 2u);
  EXPECT_EQ(publish->OpenForms(), 1u);
}

}  // namespace
}  // namespace publishtest
