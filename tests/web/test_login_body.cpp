// The log-in post as it reaches the log-in host: request line, headers and the exact body with
// its ticket and time stamp.
#include <gtest/gtest.h>

#include <ctime>

#include "tests/web/test_login_support.h"

namespace logintest {
namespace {

struct BodyCase {
  const char* user;      // UTF-8
  const char* password;  // UTF-8
  const char* code;
  const char* userInBody;  // as the body must carry it, before the code-page conversion
  const char* codeFields;
};

TEST_F(WebLoginTest, LoginBodyHasItsExactFormTicketAndTimeStamp) {
  const BodyCase cases[] = {
      {kSeller, kSellerPassword, "", kSeller, "TPL_checkcode=&need_check_code="},
      {kCodeUser, kCodeUserPassword, "Ab12", kCodeUser, "TPL_checkcode=Ab12&need_check_code=1"},
      // Characters that would split the form are escaped; the host reads the same name back.
      {"a&b=c+d%", "密码Pw", "", "a%26b%3Dc%2Bd%25", "TPL_checkcode=&need_check_code="},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.user);
    sim.ClearRequests();
    LoginWithCode(c.user, c.password, c.code);
    const auto posts = RequestsTo("/member/loginByCl.do");
    ASSERT_EQ(posts.size(), 1u);
    const marketsim::RecordedRequest& post = posts[0];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.version, "HTTP/1.0");
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.Header("Accept"), "*/*");
    EXPECT_EQ(post.Header("Accept-Language"), "zh-cn");

    // Everything but the ticket and the time stamp is fixed text.
    const std::string body = FromGbk(post.body);
    const std::string head = std::string("TPL_username=") + c.userInBody + "&ticket=";
    ASSERT_EQ(body.substr(0, head.size()), head);
    const std::string ticket = body.substr(head.size(), 32);
    const std::string middle = std::string("&") + c.codeFields +
                               "&version==4.6.0.4&from=devorirozuzud&_input_charset=utf-8"
                               "&timestamp=";
    ASSERT_EQ(body.substr(head.size() + 32, middle.size()), middle);
    const std::string stamp = body.substr(head.size() + 32 + middle.size());

    ASSERT_GT(stamp.size(), 3u);
    EXPECT_EQ(stamp.substr(stamp.size() - 3), "000");
    const long long seconds = std::stoll(stamp.substr(0, stamp.size() - 3));
    EXPECT_LE(std::llabs(seconds - static_cast<long long>(std::time(nullptr))), 60);
    // The same stamp is inside the ticket.
    EXPECT_EQ(ticket, Md5Hex(stamp + Md5Hex(std::string(kLoginConstant) + Gbk(c.password))));
  }
}

TEST_F(WebLoginTest, TheHostReadsAChineseNameFromTheSystemCodePage) {
  login->AddAccount(Member("张三&李四", "pw"));
  EXPECT_EQ(Hex(LoginWithCode("张三&李四", "pw")), Hex(rc::kOk));
  EXPECT_EQ(U8(service.Nick()), "张三&李四");
}

TEST_F(WebLoginTest, TheLoginConstantIsTheSetting) {
  // A plug-in whose constant differs from the marketplace's makes tickets it refuses.
  settings.loginConstant = u"another-constant";
  EXPECT_EQ(Hex(LoginWithCode(kSeller, kSellerPassword)), Hex(rc::kLoginWrongPassword));
  settings.loginConstant = T(kLoginConstant);
  // After a refused password the host wants a check code first.
  EXPECT_EQ(Hex(LoginWithCode(kSeller, kSellerPassword)), Hex(rc::kLoginCheckCodeNeeded));
}

}  // namespace
}  // namespace logintest
