// Opening addresses in the desktop's browser: the address handed over, and the opener started
// with it as one argument (a stand-in opener on PATH records what it got).
#include "velqor/foundation/browser.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "test_folders_support.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::ScopedEnv;
using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;

TEST(BrowserAddress, AddsTheSchemeWhereItIsMissing) {
  struct Case {
    tstring_view given;
    tstring_view opened;
  };
  const Case cases[] = {
      {u"item.example/item.htm?id=1", u"http://item.example/item.htm?id=1"},
      {u"http://127.0.0.1:8080/web/startedit.html?num_iid=1&winid=2",
       u"http://127.0.0.1:8080/web/startedit.html?num_iid=1&winid=2"},
      {u"https://shop.example/", u"https://shop.example/"},
      {u"http:relative", u"http:relative"},
      {u"HTTP://shop.example/", u"http://HTTP://shop.example/"},
      {u"javascript:alert(1)", u"http://javascript:alert(1)"},
      {u"file:///etc/passwd", u"http://file:///etc/passwd"},
      {u"-option", u"http://-option"},
      {u"", u"http://"},
  };
  for (const Case& c : cases) EXPECT_EQ(BrowserAddress(c.given), c.opened) << std::string(c.given.begin(), c.given.end());
  EXPECT_EQ(BrowserAddress(u"http://a/\nb"), u"");
  EXPECT_EQ(BrowserAddress(tstring(u"http://a/\0b", 11)), u"");
}

class OpenUrl : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The stand-in writes each argument on a line of its own, then renames the record into
    // place so the test never reads half of it.
    const std::string opener = Path("xdg-open");
    WriteBytes(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\nmv \"$0.part\" \"$0.args\"\n");
    ::chmod(opener.c_str(), 0755);
    const char* path = std::getenv("PATH");
    env_.Set("PATH", dir_.string() + ":" + (path ? path : "/usr/bin:/bin"));
  }
  std::string Recorded() {
    const std::string record = Path("xdg-open.args");
    for (int i = 0; i < 3000 && !std::filesystem::exists(record); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ReadBytes(record);
  }
  ScopedEnv env_;
};

TEST_F(OpenUrl, TheOpenerGetsTheAddressAsOneArgument) {
  ASSERT_TRUE(OpenUrlInIE(u"shop.example/search?q=连衣裙 红色;rm -rf x&y=$(id)"));
  EXPECT_EQ(Recorded(), "http://shop.example/search?q=连衣裙 红色;rm -rf x&y=$(id)\n");
}

TEST_F(OpenUrl, NothingIsStartedForARefusedAddressOrWithoutAnOpener) {
  EXPECT_FALSE(OpenUrlInIE(u"http://a/\r\nb"));
  env_.Set("PATH", Path("nowhere"));
  EXPECT_FALSE(OpenUrlInIE(u"http://a/"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(Path("xdg-open.args")));
}

}  // namespace
