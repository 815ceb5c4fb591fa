// How a log-in answer is read: the refusals the log-in host gives for each member's state, and
// answers that hold several markers, or "ok" inside a refusal.
#include <gtest/gtest.h>

#include "tests/web/test_login_support.h"

namespace logintest {
namespace {

using marketsim::CannedAnswer;
namespace answer = marketsim::login_answer;

TEST_F(WebLoginTest, EachRefusalGivesItsCodeAndTheAnswerAsTheLastErrorText) {
  struct Case {
    const char* user;
    const char* password;
    const char* code;
    ResultCode expected;
    std::string_view text;
  };
  const Case cases[] = {
      {kSeller, "not-the-password", "", rc::kLoginWrongPassword, answer::kWrongPassword},
      {"无此用户", "whatever", "", rc::kLoginNoSuchUser, answer::kNoSuchUser},
      {kCodeUser, kCodeUserPassword, "", rc::kLoginCheckCodeNeeded, answer::kCheckCodeNeeded},
      // No picture was fetched, so no code can be right.
      {kCodeUser, kCodeUserPassword, "1234", rc::kLoginWrongCheckCode, answer::kWrongCheckCode},
      {kProtectedUser, "guarded", "", rc::kLoginProtected, answer::kProtected},
      {kFrozenUser, "frozen", "", rc::kLoginOther, kFrozenText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    EXPECT_EQ(Hex(LoginWithCode(c.user, c.password, c.code)), Hex(c.expected));
    // Read from the system code page the host answers in.
    EXPECT_EQ(U8(LastErrorText()), c.text);
  }
  // A refused log-in leaves the service logged out.
  EXPECT_EQ(service.SessionKey(), u"");
  EXPECT_EQ(service.CookieLine(), u"");
  EXPECT_EQ(service.Nick(), u"");
  EXPECT_EQ(service.Credential(), u"");
  EXPECT_TRUE(RequestsTo("/container").empty());
}

TEST_F(WebLoginTest, RefusalMarkersAreReadBeforeAcceptance) {
  struct Case {
    const char* answer;
    ResultCode expected;
  };
  const Case cases[] = {
      // Both markers: the table's order decides.
      {"fail|3501-密码错误 fail|5-用户不存在", rc::kLoginWrongPassword},
      {"fail|5-用户不存在 fail|3526-保护", rc::kLoginNoSuchUser},
      // A refusal whose own text holds "ok" is still a refusal.
      {"fail|1000-验证码错误, look again", rc::kLoginWrongCheckCode},
      {"fail|20-token expired", rc::kLoginOther},
      {"", rc::kLoginOther},
      {"请稍后再试", rc::kLoginOther},
      // Acceptance: "ok" anywhere in an answer that refuses nothing.
      {"<script>top.location='ok'</script>", rc::kOk},
      {"ok", rc::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    sim.Script("/member/loginByCl.do", CannedAnswer::Page(Gbk(c.answer)));
    EXPECT_EQ(Hex(LoginWithCode(kSeller, kSellerPassword)), Hex(c.expected));
    if (c.expected != rc::kOk) {
      EXPECT_EQ(U8(LastErrorText()), c.answer);
    }
  }
}

TEST_F(WebLoginTest, TransportFailureOfTheLogInIsReturnedUnchanged) {
  settings.login = T("http://login.taobao.localhost:" + std::to_string(ClosedPort()));
  EXPECT_EQ(Hex(LoginWithCode(kSeller, kSellerPassword)), Hex(rc::kConnectFailed));
  EXPECT_EQ(service.Nick(), u"");
}

}  // namespace
}  // namespace logintest
