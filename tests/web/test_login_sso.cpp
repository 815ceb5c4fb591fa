// Single-sign-on addresses: their exact form, the token, the percent-encoding of the nick and
// the target, the fixed targets of the pay and bought-list slots, and no address without a
// logged-in member.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <functional>
#include <list>

#include "tests/web/test_login_support.h"

namespace logintest {
namespace {

// Upper-case percent-encoding that keeps letters, digits and ' ( ) * - . _
std::string Encode(std::string_view bytes) {
  // Bytes are read as unsigned char, so the high bytes of GBK or UTF-8 text reach isalnum as
  // non-negative values and are escaped. Example: ' ' becomes "%20", '&' becomes "%26" and '_' is
  // kept. hex holds '%', two digits and the terminator.
  std::string out;
  for (unsigned char b : bytes) {
    if (std::isalnum(b) ||
        std::string_view("'()*-._").find(static_cast<char>(b)) != std::string_view::npos) {
      out.push_back(static_cast<char>(b));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", b);
      out += hex;
    }
  }
  return out;
}

// The fixture adds helpers that rebuild the exact address a logged-in seller should get and read
// its target back.
class SsoTest : public WebLoginTest {
 protected:
  // Every single-sign-on result starts with this address. GetSsoUrl appends "&" and the
  // parameters, while GetSsoPost returns the address alone.
  std::string SignInAddress() const {
    return Named("login") + "/member/loginByIm.do?_input_charset=utf-8";
  }

  // The parameters of a single-sign-on address as they must be for the logged-in seller, with
  // the time the address itself carries.
  std::string ExpectedParameters(const std::string& parameters, const std::string& targetUtf8) {
    // The time is read from the fourth field of the actual parameters, because the test cannot
    // know the second the service stamped; it is only required to be within 60 seconds of now. The
    // token is the MD5 hex of the fixed uid prefix, the nick, that time and the credential. The
    // target is converted to GBK before it is encoded.
    const auto fields = SplitForm(parameters);
    EXPECT_GE(fields.size(), 4u);
    // With fewer than four fields, the empty result makes the caller's equality check fail instead
    // of indexing past the end.
    if (fields.size() < 4) return {};
    const std::string time = fields[3].second;
    EXPECT_LE(std::llabs(std::stoll(time) - static_cast<long long>(std::time(nullptr))), 60);
    const std::string credential = ExpectedCredential(kSellerPassword);
    return "uid=cntaobao" + Encode(kSeller) +
           "&token=" + Md5Hex(std::string("cntaobao") + kSeller + time + credential) +
           "&act=SignIn&time=" + time +
           "&asker=VuzivaDedodorav&asker_version=4.1.0.3&url=" + Encode(Gbk(targetUtf8)) +
           "&errurl=" + Encode(Named("www"));
  }

  // The target a single-sign-on address leads to, read back from its "url" parameter.
  static std::string TargetOf(const std::string& url) {
    for (const auto& [name, value] : SplitForm(url.substr(url.find('?') + 1))) {
      if (name == "url") return FromGbk(value);
    }
    return "<none>";
  }

  // The text is copied and then handed back through the service, so each returned tstring is
  // released. "<null>" stands for a missing result in the comparison.
  std::string Take(tstring* text) {
    if (text == nullptr) return "<null>";
    const std::string copy = U8(*text);
    EXPECT_EQ(service.ReleaseObject(u"tstring", text), rc::kOk);
    return copy;
  }
};

TEST_F(SsoTest, SsoUrlCarriesTokenTimeAndEncodedTarget) {
  LoginSeller();
  // The target mixes Chinese characters, a space, '&' and '=', so the encoding is exercised;
  // TargetOf decodes it back to show the target survives unchanged.
  const std::string target = "http://trade.taobao.localhost/我的订单.htm?a=1&b=两 个";
  tstring* url = nullptr;
  ASSERT_EQ(Hex(service.GetSsoUrl(T(target).c_str(), &url)), Hex(rc::kOk));
  const std::string text = Take(url);
  const std::string prefix = SignInAddress() + "&";
  ASSERT_EQ(text.substr(0, prefix.size()), prefix);
  const std::string parameters = text.substr(prefix.size());
  EXPECT_EQ(parameters, ExpectedParameters(parameters, target));
  EXPECT_EQ(TargetOf(text), target);
}

TEST_F(SsoTest, SsoPostSplitsAddressAndBody) {
  LoginSeller();
  const std::string target = "http://seller.taobao.localhost/auction/list.htm?type=1";
  tstring* address = nullptr;
  std::string* body = nullptr;
  // The post form carries the same parameters as GetSsoUrl, but in the body, and the address has
  // nothing appended.
  ASSERT_EQ(Hex(service.GetSsoPost(T(target).c_str(), &address, &body)), Hex(rc::kOk));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(Take(address), SignInAddress());
  EXPECT_EQ(*body, ExpectedParameters(*body, target));
  EXPECT_EQ(service.ReleaseObject(u"string", body), rc::kOk);
}

TEST_F(SsoTest, FixedTargetsOfThePayAndBoughtListSlots) {
  LoginSeller();
  const std::string trade = Named("trade");
  const std::string payment = Named("payment");
  struct Case {
    const char* name;
    std::function<ResultCode(tstring**)> call;
    std::string target;
  };
  // Each slot is wrapped in a lambda over the service so that one loop checks them all, comparing
  // the sign-in prefix and the decoded url target. Batch pay joins trade ids with ';'. An account
  // of "0" or "" leaves out sign_account_no, while "2088" adds it. With no trades, tradeList is
  // left empty.
  const Case cases[] = {
      {"batch pay, account 0",
       [&](tstring** url) {
         return service.GetBatchPayUrl({u"1", u"2"}, u"0", url);
       },
       payment + "/trade/batch_payment.htm?tradeList=1;2"},
      {"batch pay, no account",
       [&](tstring** url) { return service.GetBatchPayUrl({u"31"}, u"", url); },
       payment + "/trade/batch_payment.htm?tradeList=31"},
      {"batch pay, signing account",
       [&](tstring** url) {
         return service.GetBatchPayUrl({u"7", u"8", u"9"}, u"2088", url);
       },
       payment + "/trade/batch_payment.htm?tradeList=7;8;9&sign_account_no=2088"},
      {"batch pay, no trades", [&](tstring** url) { return service.GetBatchPayUrl({}, u"0", url); },
       payment + "/trade/batch_payment.htm?tradeList="},
      {"pay one order", [&](tstring** url) { return service.GetPayUrl(u"1001", url); },
       trade + "/trade/pay.htm?biz_order_id=1001&biz_type=200&ispayforanother=false"},
      // An order id cannot add parameters of its own to the pay page.
      {"pay, id with a separator",
       [&](tstring** url) { return service.GetPayUrl(u"5&biz_type=1", url); },
       trade + "/trade/pay.htm?biz_order_id=5%26biz_type%3D1&biz_type=200&ispayforanother=false"},
      {"bought list", [&](tstring** url) { return service.GetBoughtListUrl(url); },
       trade + "/trade/itemlist/list_bought_items.htm?event_submit_do_query=1&user_type=0"
               "&pageNum=1&isArchive=false&order=&isArchiveDefault=0&visibility=&_fmt.q._0.a="
               "&_fmt.q._0.bi=&_fmt.q._0.bizo=&_fmt.q._0.c=I_HAS_NOT_COMMENT&_fmt.q._0.s="
               "&_fmt.q._0.au=ALL&_fmt.q._0.t=ALL&_fmt.q._0.l=ALL&action=itemlist%2FQueryAction"
               "&fromTag=true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tstring* url = nullptr;
    ASSERT_EQ(Hex(c.call(&url)), Hex(rc::kOk));
    const std::string text = Take(url);
    EXPECT_EQ(text.substr(0, SignInAddress().size()), SignInAddress());
    EXPECT_EQ(TargetOf(text), c.target);
  }
}

TEST_F(SsoTest, NoAddressWithoutALoggedInMember) {
  const auto expectRefused = [&](const char* when) {
    SCOPED_TRACE(when);
    // Each output starts as a non-null pointer (the fixture's own address), so the check shows
    // that a refusal writes null rather than leaving the pointer untouched. It is reset before
    // every call for the same reason.
    tstring* url = reinterpret_cast<tstring*>(this);
    std::string* body = reinterpret_cast<std::string*>(this);
    EXPECT_EQ(Hex(service.GetSsoUrl(u"http://www.taobao.localhost/", &url)), Hex(rc::kFail));
    EXPECT_EQ(url, nullptr);
    url = reinterpret_cast<tstring*>(this);
    EXPECT_EQ(Hex(service.GetSsoPost(u"http://www.taobao.localhost/", &url, &body)),
              Hex(rc::kFail));
    EXPECT_EQ(url, nullptr);
    EXPECT_EQ(body, nullptr);
    url = reinterpret_cast<tstring*>(this);
    EXPECT_EQ(Hex(service.GetPayUrl(u"1", &url)), Hex(rc::kFail));
    EXPECT_EQ(url, nullptr);
    url = reinterpret_cast<tstring*>(this);
    EXPECT_EQ(Hex(service.GetBoughtListUrl(&url)), Hex(rc::kFail));
    EXPECT_EQ(url, nullptr);
    url = reinterpret_cast<tstring*>(this);
    EXPECT_EQ(Hex(service.GetBatchPayUrl({u"1"}, u"0", &url)), Hex(rc::kFail));
    EXPECT_EQ(url, nullptr);
  };
  expectRefused("before the first log-in");
  // A refused log-in is not a log-in.
  EXPECT_EQ(LoginWithCode("无此用户", "x"), rc::kLoginNoSuchUser);
  expectRefused("after a refused log-in");
  // A real log-in followed by Logout must bring the refusals back.
  LoginSeller();
  ASSERT_EQ(service.Logout(0, nullptr), rc::kOk);
  expectRefused("after log-out");
}

}  // namespace
}  // namespace logintest
