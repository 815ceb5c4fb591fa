// The item page's address and its opening: the host from the plug-in's settings, the address for
// an item id, and the page opened through the logged-in session or in the desktop's browser (a
// stand-in opener first on PATH records what it was given).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "tests/link/link_fixture.h"
#include "tests/wait_until.h"
#include "velqor/link/item_page.h"

namespace {

using linktest::T;
using linktest::U8;
namespace fs = std::filesystem;

fs::path NewTempFolder(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// Form encoding of an address: letters, digits and "-_.~" stay, everything else is %XX.
std::string Encoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

// Sets (or, with nothing, removes) an environment variable for the scope and restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// The host comes from PELMORA_ITEM when that is set (also empty), else from the plug-in's file.
TEST(ItemPageHostTest, TheHostComesFromThePluginsSettings) {
  struct Case {
    const char* name;
    std::optional<std::string> environment;
    std::optional<std::string> fileLine;  // the "[pelmora]" line of "Plugs/pelmora.ini"; none: no file
    std::string expected;
  };
  const Case cases[] = {
      {"variable", "https://item.example.test:8443/", "item=http://other.example.test", "https://item.example.test:8443"},
      {"empty variable wins", "", "item=http://other.example.test", ""},
      {"file", std::nullopt, "item = http://item.example.test:18080/", "http://item.example.test:18080"},
      {"file without scheme", std::nullopt, "item=item.example.test", "http://item.example.test"},
      {"file without the key", std::nullopt, "gateway=http://gw.example.test", ""},
      {"no file", std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path program = NewTempFolder("item_host");
    ASSERT_FALSE(program.empty());
    if (c.fileLine) {
      fs::create_directories(program / "Plugs");
      std::ofstream(program / "Plugs" / "pelmora.ini") << "; settings\n[other]\nitem=http://wrong.example.test\n"
                                                       << "[pelmora]\n" << *c.fileLine << "\n";
    }
    ScopedEnv environment("PELMORA_ITEM", c.environment);
    EXPECT_EQ(U8(ItemPageHost(T(program.string()))), c.expected);
    std::error_code ignored;
    fs::remove_all(program, ignored);
  }
}

// A stand-in for the desktop's opener, first on PATH, that records the address it was given.
class ItemPageTest : public linktest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    if (HasFatalFailure()) return;
    folder_ = NewTempFolder("item_page_opener");
    ASSERT_FALSE(folder_.empty());
    const std::string opener = (folder_ / "xdg-open").string();
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.part\"\nmv \"$0.part\" \"$0.args\"\n";
    ::chmod(opener.c_str(), 0755);
    path_.emplace("PATH", folder_.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
  }
  void TearDown() override {
    path_.reset();
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
    LinkTest::TearDown();
  }

  // What the opener was given; empty when it was not started within a few seconds.
  std::string Opened() const {
    const fs::path record = folder_ / "xdg-open.args";
    test_wait::WaitUntil([&] { return fs::exists(record); });
    std::ifstream in(record);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool OpenedAnything() const { return fs::exists(folder_ / "xdg-open.args"); }
  void ForgetOpened() const { fs::remove(folder_ / "xdg-open.args"); }

  // The fixture points the plug-in's "item" host at the simulator through PELMORA_ITEM.
  std::string ItemAddress(const std::string& id) const { return HostOf("item") + "/item.htm?id=" + id; }

 private:
  fs::path folder_;
  std::optional<ScopedEnv> path_;
};

TEST_F(ItemPageTest, TheAddressNamesTheItemOnTheItemPagesHost) {
  struct Case {
    const char* id;
    std::string expected;
  };
  const Case cases[] = {
      {"12345678901", ItemAddress("12345678901")},
      {"", ItemAddress("")},
      {"123&seller=x", ""},  // only decimal digits go into the address
      {"12 3", ""},
      {"１２３", ""},  // full-width digits are no item id
  };
  for (const Case& c : cases) EXPECT_EQ(U8(FormatItemUrl(T(c.id))), c.expected) << c.id;
}

TEST_F(ItemPageTest, LoggedOutThePlainAddressOpensInTheBrowser) {
  EXPECT_EQ(OpenItemPage(u"bad id", false, &link), 0);
  EXPECT_FALSE(OpenedAnything());

  EXPECT_EQ(OpenItemPage(u"12345678901", false, &link), 0);
  EXPECT_EQ(Opened(), ItemAddress("12345678901"));
}

TEST_F(ItemPageTest, LoggedInThePageOpensThroughTheSession) {
  // The manager's flag is set but the session is gone: the plain address opens instead.
  EXPECT_EQ(OpenItemPage(u"12345678901", true, &link), 0);
  EXPECT_EQ(Opened(), ItemAddress("12345678901"));
  ForgetOpened();

  LogInSeller();
  EXPECT_EQ(OpenItemPage(u"12345678901", true, &link), 1);
  const std::string opened = Opened();
  EXPECT_EQ(opened.rfind(HostOf("login") + "/", 0), 0u) << opened;
  EXPECT_NE(opened.find("&url=" + Encoded(ItemAddress("12345678901"))), std::string::npos) << opened;
}

}  // namespace
