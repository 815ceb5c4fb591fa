/*
 * Builds the buying tests on top of the log-in fixture. It adds the buyer account and starts the
 * simulator's buying host with the item, check-code and pay addresses that host links to. It then
 * routes the checkout pictures to that host and points the service's settings at the simulator.
 * The remaining helpers read back what the flows hand out and what the simulator recorded.
 */
#include "tests/web/test_buying_support.h"

#include "pelmora/globals.h"
#include "shared/http/http_session.h"

namespace buyingtest {

// Trade ids are joined with commas and no trailing comma, so two ids give "ids=1,2 account=…".
std::string ResultText(const TaobaoWebBuyResult* result) {
  if (result == nullptr) return "<null>";
  std::string ids;
  for (const tstring& id : result->trade_ids) ids += (ids.empty() ? "" : ",") + U8(id);
  return "ids=" + ids + " account=" + U8(result->pay_account_no);
}

void BuyingWebTest::SetUp() {
  logintest::WebLoginTest::SetUp();
  // A fatal failure in the base set-up leaves nothing to build on, so the rest is skipped.
  if (HasFatalFailure()) return;
  login->AddAccount(logintest::Member(kBuyer, kBuyerPassword));
  marketsim::BuyingOptions options;
  // The buying host asks the log-in host which nick a cookie string belongs to, so its pages
  // follow who is logged in.
  options.webSessionNick = [this](std::string_view cookies) {
    return login->WebSessionNick(cookies);
  };
  options.itemBaseUrl = Named("item");
  options.checkCodeBaseUrl = Named("checkout-checkcode");
  options.payBaseUrl = Named("pay");
  buying = std::make_unique<marketsim::WebBuyingHost>(sim, gateway->shop(), options);
  // The checkout's check-code pictures are answered by the buying host, which is created just
  // above so the handler has a host to call.
  login->PassCheckoutPictures([this](const httplib::Request& req, httplib::Response& res) {
    buying->OnCheckCode(req, res);
  });

  settings.search = T(Named("search"));
  settings.promotion = T(Named("promotion"));
  settings.item = T(Named("item"));
  settings.buy = T(Named("buy"));
  settings.checkoutCheckcode = T(Named("checkout-checkcode"));
  // The cookie "t" that vouches for the cart's requests is read from the home page's cookies.
  CHttpSession* http = PelmoraHttpSession();
  HttpOptions httpOptions = http->options();
  httpOptions.homePageUrl = settings.home;
  http->Configure(httpOptions);
}

void BuyingWebTest::LogInBuyer() {
  ASSERT_EQ(Hex(LoginWithCode(kBuyer, kBuyerPassword)), Hex(rc::kOk));
}

// Returns 0 when the item is missing or has no SKUs.
uint64_t BuyingWebTest::FirstSku(uint64_t numIid) {
  return gateway->shop().With([&](marketsim::ShopData& data) {
    const marketsim::Item* item = data.FindItem(numIid);
    return item != nullptr && !item->skus.empty() ? item->skus.front().skuId : uint64_t{0};
  });
}

std::string BuyingWebTest::QueryValue(const marketsim::RecordedRequest& request,
                                      const std::string& name) {
  const size_t query = request.target.find('?');
  // A target without a query has no values.
  if (query == std::string::npos) return "<none>";
  return Field(request.target.substr(query + 1), name);
}

std::string BuyingWebTest::Field(const std::string& body, const std::string& name) {
  // If the form repeats a name, the first field with that name wins.
  for (const auto& [key, value] : logintest::SplitForm(body)) {
    if (key == name) return value;
  }
  return "<none>";
}

void BuyingWebTest::FillNewAddress(tag_BuyNowRequest& request) {
  request.address_id = u"0";
  request.form_deli = T("李雷");
  request.form_de = T("文三路 100 号");
  request.form_d = u"13900139000";
  request.post_code = u"310012";
  request.n_prov = T("浙江省");
  request.n_city = T("杭州市");
  request.n_area = T("西湖区");
}

void BuyingWebTest::FillNewAddress(tag_CartOrderRequest& request) {
  request.address_id = u"0";
  request.receiver_name = T("李雷");
  request.receiver_mobile = u"13900139000";
  request.street_address = T("文三路 100 号");
  request.post_code = u"310012";
  request.n_prov = T("浙江省");
  request.n_city = T("杭州市");
  request.n_area = T("西湖区");
}

ResultCode BuyingWebTest::CheckBuyLogin(const std::string& itemId, const std::string& itemNumId) {
  // The converted ids are kept in locals so the pointers passed to slot 30 stay valid through the
  // call.
  const tstring id = T(itemId);
  const tstring numId = T(itemNumId);
  return service.CheckBuyLogin(id.c_str(), numId.c_str(), nullptr);
}

}  // namespace buyingtest
