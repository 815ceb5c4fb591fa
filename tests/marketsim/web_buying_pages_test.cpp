// The simulator's buyer pages seen from a plain client: one cart per web session, the cart's
// requests vouched for by the cookie "t", and the check-code pictures of the log-in and of the
// checkout told apart on their shared path.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <string>

#include "tools/marketsim/gateway.h"
#include "tools/marketsim/money_text.h"
#include "tools/marketsim/server.h"
#include "tools/marketsim/web_buying.h"
#include "tools/marketsim/web_login.h"

namespace {

constexpr uint64_t kPowerBank = marketsim::WebBuyingHost::kOtherFirstItemId + 1;

class BuyingPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    gateway = std::make_unique<marketsim::Gateway>(sim);
    login = std::make_unique<marketsim::WebLoginHost>(sim, gateway->shop().sessions());
    marketsim::BuyingOptions options;
    // The cookie "s" names the buyer.
    options.webSessionNick = [](std::string_view cookies) {
      static const std::map<std::string, std::string> buyers{{"a", "买家小王"},
                                                             {"b", "快乐购物123"}};
      const auto found = buyers.find(marketsim::CookieValue(cookies, "s"));
      return found != buyers.end() ? found->second : std::string();
    };
    buying = std::make_unique<marketsim::WebBuyingHost>(sim, gateway->shop(), options);
    login->PassCheckoutPictures([this](const httplib::Request& req, httplib::Response& res) {
      buying->OnCheckCode(req, res);
    });
  }

  // The add page for one power bank, as the buyer with that cookie text asks for it.
  httplib::Result Add(const std::string& cookies, const std::string& ct) {
    httplib::Client client("127.0.0.1", sim.port());
    const std::string path =
        "/auction/cart/add_cart_item.htm?item_id=" + std::to_string(kPowerBank) +
        "&bankfrom=&outer_id=" + std::to_string(kPowerBank) +
        "&outer_id_type=1&quantity=1&x_id=" + marketsim::WebBuyingHost::ItemXId(kPowerBank) +
        "&nekot=1&ct=" + ct;
    return client.Get(path, {{"Cookie", cookies}});
  }

  marketsim::Server sim;
  std::unique_ptr<marketsim::Gateway> gateway;
  std::unique_ptr<marketsim::WebLoginHost> login;
  std::unique_ptr<marketsim::WebBuyingHost> buying;
};

TEST_F(BuyingPagesTest, EachWebSessionHasItsOwnCart) {
  ASSERT_TRUE(Add("s=a; t=ta", "ta"));
  ASSERT_TRUE(Add("s=a; t=ta", "ta"));
  ASSERT_TRUE(Add("s=b; t=tb", "tb"));
  const auto first = buying->CartOf("买家小王");
  ASSERT_EQ(first.size(), 1u);  // the same goods twice make one row
  EXPECT_EQ(first[0].quantity, 2);
  const auto second = buying->CartOf("快乐购物123");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0].cartId, first[0].cartId);

  httplib::Client client("127.0.0.1", sim.port());
  const auto page = client.Get("/auction/cart/my_cart.htm", {{"Cookie", "s=b"}});
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("data-cartid=\"" + std::to_string(second[0].cartId) + "\""),
            std::string::npos);
  EXPECT_EQ(page->body.find("data-cartid=\"" + std::to_string(first[0].cartId) + "\""),
            std::string::npos);
}

TEST_F(BuyingPagesTest, TheCartTakesOnlyRequestsVouchedForByTheCookieT) {
  for (const auto& [cookies, ct] :
       {std::pair<std::string, std::string>{"s=a", ""}, {"s=a; t=ta", "other"}}) {
    const auto answer = Add(cookies, ct);
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->body.find("error"), std::string::npos) << cookies;
  }
  EXPECT_TRUE(buying->CartOf("买家小王").empty());
  // Without a web session the page is the log-in page, not a cart result.
  const auto anonymous = Add("t=ta", "ta");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->body.find("TB.Detail.CartResult"), std::string::npos);
}

TEST_F(BuyingPagesTest, CheckCodePicturesAreToldApartByTheirSessionId) {
  httplib::Client client("127.0.0.1", sim.port());
  ASSERT_TRUE(client.Get("/auction/checkcode?"));
  EXPECT_EQ(login->CheckCodePicturesServed(), 1);
  EXPECT_EQ(buying->CheckCodePicturesServed(), 0);
  const std::string loginCode = login->CurrentCheckCode();

  const auto checkout = client.Get("/auction/checkcode?sessionID=abc");
  ASSERT_TRUE(checkout);
  EXPECT_EQ(checkout->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(login->CheckCodePicturesServed(), 1);
  EXPECT_EQ(buying->CheckCodePicturesServed(), 1);
  EXPECT_EQ(buying->LastCheckCode().size(), 4u);
  // The log-in's code is untouched by the checkout's picture.
  EXPECT_EQ(login->CurrentCheckCode(), loginCode);
}

// The seeded prices and fares, and the prices a search compares, are read by one parser.
TEST(MoneyText, ReadsYuanAsCentsAndWritesThemBack) {
  const struct {
    const char* text;
    std::optional<int64_t> cents;
  } cases[] = {
      {"129.00", 12900}, {"129", 12900},        {"129.5", 12950},      {"129.", 12900},
      {".5", 50},        {"0.059", 5},          {"", std::nullopt},    {"1.2.3", std::nullopt},
      {"-1", std::nullopt}, {"12a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(marketsim::Cents(c.text), c.cents) << c.text;
  EXPECT_EQ(marketsim::YuanText(12950), "129.50");
  EXPECT_EQ(marketsim::YuanText(5), "0.05");
}

}  // namespace
