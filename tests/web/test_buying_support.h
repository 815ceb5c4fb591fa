#pragma once
// What the buying tests share: the simulator with its log-in host and its buyer's pages, a
// service object pointed at them, a buyer who can log in, and readers for what the flows hand
// out and what the simulator recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/web/test_login_support.h"
#include "tools/marketsim/web_buying.h"

namespace buyingtest {

using logintest::Gbk;
using logintest::Hex;
using logintest::T;
using logintest::U8;

// The seeded buyer, with a kept address, and the seeded seller's goods (sold by SKU, postage
// paid by the buyer: 平邮 10.00, 快递 15.00, EMS 25.00).
inline constexpr char kBuyer[] = "买家小王";
inline constexpr char kBuyerPassword[] = "buyer-pass";
inline constexpr uint64_t kBuyerAddressId = 3100003;
// Seeded items 0 and 1: 0 is on a time-limited promotion, 1 is not; both sold by SKU.
inline constexpr uint64_t kSkuItem = 15200000001;
inline constexpr uint64_t kPlainSkuItem = 15200000002;
// The second shop's goods: no SKUs, postage paid by the seller.
inline constexpr uint64_t kEarphones = marketsim::WebBuyingHost::kOtherFirstItemId;
inline constexpr uint64_t kPowerBank = marketsim::WebBuyingHost::kOtherFirstItemId + 1;

// A buy result as a text: "ids=1,2 account=…", or "<null>".
std::string ResultText(const TaobaoWebBuyResult* result);

class BuyingWebTest : public logintest::WebLoginTest {
 protected:
  void SetUp() override;

  void LogInBuyer();
  // The first SKU id of a seeded item.
  uint64_t FirstSku(uint64_t numIid);
  // The requests whose path is `path` (without the query).
  std::vector<marketsim::RecordedRequest> Sent(const std::string& path) const {
    return RequestsTo(path);
  }
  // The query value of a recorded request's target, percent-decoded; "<none>" when absent.
  static std::string QueryValue(const marketsim::RecordedRequest& request, const std::string& name);
  // A field of a form body, percent-decoded; "<none>" when absent.
  static std::string Field(const std::string& body, const std::string& name);
  // A new delivery address for a buy-now request (receiver 李雷 in 杭州 西湖区).
  static void FillNewAddress(tag_BuyNowRequest& request);
  static void FillNewAddress(tag_CartOrderRequest& request);

  // Slot 30.
  ResultCode CheckBuyLogin(const std::string& itemId, const std::string& itemNumId);

  std::unique_ptr<marketsim::WebBuyingHost> buying;
};

}  // namespace buyingtest
