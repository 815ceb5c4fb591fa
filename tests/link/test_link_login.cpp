// The link's log-in through the real plug-in and the simulator's log-in host: the check-code
// round, the log-in kept for logging in again (only a successful one, until it is forgotten),
// the service's last error text, and opening a page through the logged-in session.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/link/link_fixture.h"

namespace linktest {
namespace {

constexpr char kLoginPath[] = "/member/loginByCl.do";

// The user-name field of a log-in post, as sent.
std::string UserNameSent(const std::string& body) {
  const size_t start = body.find("TPL_username=");
  if (start == std::string::npos) return "<none>";
  return body.substr(start, body.find('&', start) - start);
}

TEST_F(LinkTest, LogsInWithTheCheckCodeThePictureShows) {
  EXPECT_EQ(Hex(link.LoginWithCode(T(kCodeUser), T(kCodeUserPassword), u"", nullptr)),
            Hex(rc::kLoginCheckCodeNeeded));
  EXPECT_EQ(link.KeptUserName(), u"");

  const JorlithBitmapPtr picture = link.GetCheckCodeBitmap(nullptr);
  ASSERT_NE(picture, nullptr) << "the check-code picture was not fetched or not decoded";
  EXPECT_GT(picture->width, 0);
  EXPECT_GT(picture->height, 0);
  const std::string code = loginHost().CurrentCheckCode();
  ASSERT_FALSE(code.empty());

  EXPECT_EQ(Hex(link.LoginWithCode(T(kCodeUser), T(kCodeUserPassword), T(code), nullptr)), Hex(0));
  EXPECT_EQ(U8(link.KeptUserName()), kCodeUser);
  // The typed code went with the log-in.
  const auto posts = RequestsTo(kLoginPath);
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_NE(posts[1].body.find("TPL_checkcode=" + code), std::string::npos) << posts[1].body;
}

TEST_F(LinkTest, OnlyASuccessfulLogInIsKeptForLoggingInAgainUntilItIsForgotten) {
  // Nothing kept: nothing to log in with, and nothing is sent.
  EXPECT_EQ(link.Relogin(nullptr), 0);
  EXPECT_TRUE(RequestsTo(kLoginPath).empty());

  LogInSeller();
  EXPECT_EQ(link.Relogin(nullptr), 1);
  EXPECT_EQ(RequestsTo(kLoginPath).size(), 2u);

  // A refused log-in of someone else leaves the kept one alone.
  EXPECT_EQ(Hex(link.LoginWithCode(u"无此用户", u"whatever", u"", nullptr)), Hex(rc::kLoginNoSuchUser));
  EXPECT_EQ(U8(link.KeptUserName()), kSeller);
  EXPECT_EQ(link.Relogin(nullptr), 1);
  const auto posts = RequestsTo(kLoginPath);
  ASSERT_EQ(posts.size(), 4u);
  // Logged in again as the seller, not as the refused name.
  EXPECT_EQ(UserNameSent(posts[3].body), UserNameSent(posts[0].body));

  // Log-out forgets it.
  link.ForgetLogin();
  EXPECT_EQ(link.KeptUserName(), u"");
  EXPECT_EQ(link.Relogin(nullptr), 0);
  EXPECT_EQ(RequestsTo(kLoginPath).size(), 4u);

  // A refused password is never kept.
  EXPECT_EQ(Hex(link.LoginWithCode(T(kSeller), u"not-the-password", u"", nullptr)), Hex(rc::kLoginWrongPassword));
  EXPECT_EQ(link.KeptUserName(), u"");
  EXPECT_EQ(link.Relogin(nullptr), 0);
}

TEST_F(LinkTest, TheLastErrorTextIsTheCallingThreadsOwnCopy) {
  EXPECT_EQ(Hex(link.LoginWithCode(T(kSeller), u"not-the-password", u"", nullptr)), Hex(rc::kLoginWrongPassword));
  const std::optional<tstring> text = link.GetLastErrorText();
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(U8(*text), marketsim::login_answer::kWrongPassword);

  // Another thread made no failed call: it reads its own text, and the first thread's stays.
  std::optional<tstring> other;
  std::thread([&] { other = link.GetLastErrorText(); }).join();
  EXPECT_TRUE(!other.has_value() || other->empty()) << U8(other.value_or(u""));
  EXPECT_EQ(link.GetLastErrorText(), text);
}

// A stand-in for the desktop's opener, first on PATH, that records the address it was given.
class LinkBrowserTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    if (HasFatalFailure()) return;
    char pattern[] = "/tmp/link_opener_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    const std::string opener = (folder_ / "xdg-open").string();
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.part\"\nmv \"$0.part\" \"$0.args\"\n";
    ::chmod(opener.c_str(), 0755);
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "/usr/bin:/bin";
    setenv("PATH", (folder_.string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override {
    if (!folder_.empty()) {
      setenv("PATH", savedPath_.c_str(), 1);
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
    LinkTest::TearDown();
  }
  // What the opener was given; empty when it was not started within a few seconds.
  std::string Opened() {
    const std::filesystem::path record = folder_ / "xdg-open.args";
    for (int i = 0; i < 3000 && !std::filesystem::exists(record); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path folder_;
  std::string savedPath_;
};

TEST_F(LinkBrowserTest, OpensThePageThroughTheLoggedInSession) {
  const std::string target = HostOf("trade") + "/trade/itemlist/list_sold_items.htm";
  // Logged out there is no address to open.
  EXPECT_EQ(link.OpenSsoPage(T(target)), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "xdg-open.args"));

  LogInSeller();
  tstring address;
  ASSERT_EQ(link.GetSsoUrl(T(target), address), 1);
  EXPECT_EQ(U8(address).rfind(HostOf("login") + "/", 0), 0u) << U8(address);
  EXPECT_EQ(link.OpenSsoPage(T(target)), 1);
  const std::string opened = Opened();
  // The address carries a time of its own (to the second) and a token made with it: two addresses
  // made a second apart differ there, so only the part before them is compared.
  const std::string fixed = U8(address).substr(0, U8(address).find("&token="));
  EXPECT_EQ(opened.substr(0, fixed.size()), fixed);
  EXPECT_NE(opened.find("&token="), std::string::npos) << opened;
  EXPECT_NE(opened.find("&act=SignIn&time="), std::string::npos) << opened;
  EXPECT_NE(opened.find("&url="), std::string::npos) << opened;
}

}  // namespace
}  // namespace linktest
