// The check-code picture over the secure host, the log-in with a typed code, the log-in with the
// caller's check-code callback, and what each does to the password and the session.
#include <gtest/gtest.h>

#include <vector>

#include "pelmora/globals.h"
#include "shared/http/http_session.h"
#include "tests/web/test_login_support.h"

namespace logintest {
namespace {

bool IsJpeg(const std::string& bytes) {
  return bytes.size() > 4 && bytes.compare(0, 2, "\xFF\xD8") == 0 &&
         bytes.compare(bytes.size() - 2, 2, "\xFF\xD9") == 0;
}

TEST_F(WebLoginTest, CheckCodeRoundEndsWithTheContainersKeyAsTheSessionKey) {
  // A refused password makes the host ask for a check code next time.
  EXPECT_EQ(Hex(LoginWithCode(kSeller, "wrong")), Hex(rc::kLoginWrongPassword));
  EXPECT_EQ(Hex(LoginWithCode(kSeller, kSellerPassword)), Hex(rc::kLoginCheckCodeNeeded));

  std::string* picture = nullptr;
  ASSERT_EQ(Hex(service.GetCheckCodeImage(&picture, nullptr)), Hex(rc::kOk));
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(IsJpeg(*picture));
  EXPECT_EQ(service.ReleaseObject(u"string", picture), rc::kOk);
  // The picture came from the secure host, not from the plain one.
  EXPECT_EQ(login->CheckCodePicturesServed(), 1);
  EXPECT_TRUE(RequestsTo("/auction/checkcode").empty());

  const std::string code = login->CurrentCheckCode();
  ASSERT_EQ(code.size(), 4u);
  EXPECT_EQ(Hex(LoginWithCode(kSeller, kSellerPassword, code)), Hex(rc::kOk));

  const tstring key = service.SessionKey();
  ASSERT_FALSE(key.empty());
  EXPECT_EQ(sessions().NickOf(U8(key)), kSeller);
  EXPECT_EQ(U8(service.Nick()), kSeller);
  EXPECT_EQ(U8(service.Credential()), ExpectedCredential(kSellerPassword));
  // The container got the cookies the log-in set, as the cookie line now holds them.
  const auto container = RequestsTo("/container");
  ASSERT_EQ(container.size(), 1u);
  EXPECT_EQ(container[0].body, "tid=26");
  EXPECT_EQ("Cookie: " + container[0].Header("Cookie"), U8(service.CookieLine()));
  EXPECT_NE(U8(service.CookieLine()).find("cookie2="), std::string::npos);

  // The key opens the gateway as the member who logged in: the record holds the fields that
  // only the session's own member sees.
  TOPUserSelf* self = nullptr;
  ASSERT_EQ(Hex(service.GetUserSelf(&self, nullptr)), Hex(rc::kOk));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(U8(self->nick), kSeller);
  EXPECT_FALSE(self->type.empty());
  EXPECT_EQ(service.ReleaseObject(u"TOPUserSelf", self), rc::kOk);
}

TEST_F(WebLoginTest, AWrongCodeIsRefusedAndTheNextPictureGivesANewOne) {
  std::string* picture = nullptr;
  ASSERT_EQ(service.GetCheckCodeImage(&picture, nullptr), rc::kOk);
  service.ReleaseObject(u"string", picture);
  const std::string code = login->CurrentCheckCode();
  const std::string wrong = code == "1111" ? "2222" : "1111";
  EXPECT_EQ(Hex(LoginWithCode(kCodeUser, kCodeUserPassword, wrong)), Hex(rc::kLoginWrongCheckCode));
  // The code was used up by the attempt.
  EXPECT_EQ(Hex(LoginWithCode(kCodeUser, kCodeUserPassword, code)), Hex(rc::kLoginWrongCheckCode));
  ASSERT_EQ(service.GetCheckCodeImage(&picture, nullptr), rc::kOk);
  service.ReleaseObject(u"string", picture);
  EXPECT_EQ(Hex(LoginWithCode(kCodeUser, kCodeUserPassword, login->CurrentCheckCode())),
            Hex(rc::kOk));
}

TEST_F(WebLoginTest, ThePictureIsFetchedOnlyFromAVerifiedPeer) {
  CHttpSession* http = PelmoraHttpSession();
  HttpOptions options = http->options();
  options.caFile.clear();  // the system's bundle does not know the test CA
  http->Configure(options);
  std::string* picture = reinterpret_cast<std::string*>(this);
  const ResultCode result = service.GetCheckCodeImage(&picture, nullptr);
  EXPECT_TRUE(rc::IsNetworkCode(result)) << Hex(result);
  EXPECT_EQ(picture, nullptr);
  EXPECT_EQ(login->CheckCodePicturesServed(), 0);
}

// A callback that answers from a script: 1 writes "zz" into the buffer first, 0 writes the code
// the simulator's current picture shows. It records what each call saw.
struct CallbackScript {
  marketsim::WebLoginHost* host = nullptr;
  std::vector<int32_t> answers;
  size_t calls = 0;
  std::vector<std::u16string> buffersSeen;
  std::vector<int32_t> sizesSeen;
  bool picturesWereJpeg = true;
  std::string typedCode;
};

int32_t ScriptedCallback(int32_t reserved, const char* picture, int32_t length, char16_t* code,
                         int32_t size, void* userData) {
  auto* script = static_cast<CallbackScript*>(userData);
  script->buffersSeen.emplace_back(code);
  script->sizesSeen.push_back(size);
  script->picturesWereJpeg =
      script->picturesWereJpeg && reserved == 0 && IsJpeg(std::string(picture, length));
  const int32_t answer = script->answers.at(script->calls++);
  if (answer == 0) script->typedCode = script->host->CurrentCheckCode();
  const tstring typed = answer == 0 ? T(script->typedCode) : u"zz";
  typed.copy(code, typed.size());
  code[typed.size()] = 0;
  return answer;
}

TEST_F(WebLoginTest, LoginAsksTheCallbackForCodesUntilItTypesOneOrGivesUp) {
  struct Case {
    const char* name;
    bool withCallback;
    std::vector<int32_t> answers;
    ResultCode expected;
    int pictures;
    size_t posts;
  };
  const Case cases[] = {
      {"two new pictures, then a code", true, {1, 1, 0}, rc::kOk, 3, 2},
      {"the callback's own value", true, {0x1234}, 0x1234, 1, 1},
      {"a failure code of the callback",
       true,
       {1, static_cast<int32_t>(0x89020204u)},
       static_cast<int32_t>(0x89020204u),
       2,
       1},
      // Nobody can read a picture: the refusal comes back instead of another post.
      {"no callback", false, {}, rc::kLoginCheckCodeNeeded, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim.ClearRequests();
    const int picturesBefore = login->CheckCodePicturesServed();
    CallbackScript script;
    script.host = login.get();
    script.answers = c.answers;
    tag_LoginRequest request;
    request.user_name = T(kCodeUser);
    request.password = T(kCodeUserPassword);
    request.callback = c.withCallback ? &ScriptedCallback : nullptr;
    request.user_data = &script;

    EXPECT_EQ(Hex(service.Login(&request, nullptr)), Hex(c.expected));
    EXPECT_EQ(login->CheckCodePicturesServed() - picturesBefore, c.pictures);
    const auto posts = RequestsTo("/member/loginByCl.do");
    ASSERT_EQ(posts.size(), c.posts);
    EXPECT_TRUE(script.picturesWereJpeg);
    for (int32_t size : script.sizesSeen) EXPECT_EQ(size, 32);
    // The buffer is emptied once, before the first post: later calls see what the callback
    // itself left there.
    for (size_t i = 0; i < script.buffersSeen.size(); ++i) {
      EXPECT_EQ(U8(script.buffersSeen[i]), i == 0 ? "" : "zz") << "call " << i;
    }
    if (c.posts == 2) {
      // The second post carries the code the callback typed.
      const auto fields = SplitForm(posts[1].body);
      ASSERT_GE(fields.size(), 4u);
      EXPECT_EQ(fields[2].first, "TPL_checkcode");
      EXPECT_EQ(fields[2].second, script.typedCode);
      EXPECT_EQ(fields[3].second, "1");
    }
  }
}

TEST_F(WebLoginTest, AFailedPictureEndsTheLoginWithItsCode) {
  settings.checkcode = T("https://checkcode.taobao.localhost:" + std::to_string(ClosedPort()));
  CallbackScript script;
  script.host = login.get();
  tag_LoginRequest request;
  request.user_name = T(kCodeUser);
  request.password = T(kCodeUserPassword);
  request.callback = &ScriptedCallback;
  request.user_data = &script;
  EXPECT_EQ(Hex(service.Login(&request, nullptr)), Hex(rc::kConnectFailed));
  EXPECT_EQ(script.calls, 0u);
}

TEST_F(WebLoginTest, LoginLowerCasesThePasswordInPlaceAndLoginWithCodeDoesNot) {
  login->AddAccount(Member("lower_member", "mixedcase7"));
  login->AddAccount(Member("mixed_member", "MixedCase7"));

  tag_LoginRequest request;
  request.user_name = u"lower_member";
  request.password = u"MixedCase7";
  EXPECT_EQ(Hex(service.Login(&request, nullptr)), Hex(rc::kOk));
  EXPECT_EQ(request.password, u"mixedcase7");
  EXPECT_EQ(U8(service.Credential()), ExpectedCredential("mixedcase7"));

  EXPECT_EQ(Hex(LoginWithCode("lower_member", "MixedCase7")), Hex(rc::kLoginWrongPassword));
  tag_LoginRequest exact;
  exact.user_name = u"mixed_member";
  exact.password = u"MixedCase7";
  EXPECT_EQ(Hex(service.LoginWithCode(&exact, nullptr)), Hex(rc::kOk));
  EXPECT_EQ(exact.password, u"MixedCase7");
  EXPECT_EQ(U8(service.Credential()), ExpectedCredential("MixedCase7"));
  EXPECT_EQ(service.Nick(), u"mixed_member");
}

TEST_F(WebLoginTest, AFailingContainerDoesNotFailTheLogIn) {
  settings.container = T("http://container.taobao.localhost:" + std::to_string(ClosedPort()));
  EXPECT_EQ(Hex(LoginWithCode(kSeller, kSellerPassword)), Hex(rc::kOk));
  EXPECT_EQ(service.SessionKey(), u"");
  EXPECT_EQ(U8(service.Nick()), kSeller);
  // The next refresh reports it.
  EXPECT_EQ(Hex(service.RefreshSession(nullptr)), Hex(rc::kConnectFailed));
}

}  // namespace
}  // namespace logintest
