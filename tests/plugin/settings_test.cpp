/*
 * Checks how the settings are loaded. A missing file gives empty texts and default timeouts of
 * 15000, 15000 and 30000 ms. Values come only from the pelmora section, whose name matches in any
 * case. The file is UTF-8 and may start with a byte order mark, key names ignore case, spaces
 * around '=' are trimmed and a trailing slash on a host is dropped. Upper-case PELMORA_
 * environment variables override single keys, a timeout that is not a valid positive number keeps
 * its default, and the process-wide settings are read once.
 */
#include "pelmora/settings.h"
#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Each test starts with no PELMORA_ variable set and a private folder for its settings file.
class SettingsTest : public ::testing::Test {
 protected:
  // The names are collected before any is unset, because unsetenv changes the environ array being
  // walked.
  void SetUp() override {
    std::vector<std::string> names;
    for (char** e = environ; *e; ++e) {
      const std::string entry(*e);
      if (entry.rfind("PELMORA_", 0) == 0) names.push_back(entry.substr(0, entry.find('=')));
    }
    for (const std::string& name : names) unsetenv(name.c_str());

    // The process id and test name make the folder private to this test and this run.
    folder_ = std::filesystem::temp_directory_path() /
              ("pelmora_settings_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Binary mode writes the bytes exactly as given. Each call overwrites the same file, which the
  // timeout loop relies on.
  std::string WriteIni(const std::string& content) {
    const std::string path = (folder_ / "pelmora.ini").string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(SettingsTest, MissingFileGivesEmptyHostsAndDefaultTimeouts) {
  // absent.ini is never created, so this is the no-file path.
  const PelmoraSettings s = LoadPelmoraSettings((folder_ / "absent.ini").string());
  EXPECT_EQ(s.gateway, u"");
  EXPECT_EQ(s.checkoutCheckcode, u"");
  EXPECT_EQ(s.appSecret, u"");
  EXPECT_EQ(s.caFile, "");
  EXPECT_EQ(s.httpConnectTimeoutMs, 15000);
  EXPECT_EQ(s.httpIoTimeoutMs, 15000);
  EXPECT_EQ(s.httpWaitTimeoutMs, 30000);
}

TEST_F(SettingsTest, FileIsReadFromItsSectionInUtf8) {
  // The BOM must be skipped, and the gateway in the other section must be ignored.
  const std::string path = WriteIni(
      "\xEF\xBB\xBF"
      "[other]\n"
      "gateway=http://wrong.example\n"
      "[PELMORA]\n"
      "Gateway = http://127.0.0.1:9001/\n"
      "container=http://127.0.0.1:9002\n"
      "checkout_checkcode=https://127.0.0.1:9443\n"
      "logistics=http://127.0.0.1:9003\n"
      "picture_domain=.pictures.localhost\n"
      "cookie_domain=.taobao.localhost\n"
      "app_key=测试应用\n"
      "app_secret=s3cret\n"
      "login_constant=abcdefghij0123456789abcdefghij\n"
      "ca_file=/tmp/测试/ca.pem\n"
      "http_connect_timeout_ms=250\n"
      "http_io_timeout_ms=300\n"
      "http_wait_timeout_ms=400\n");
  const PelmoraSettings s = LoadPelmoraSettings(path);
  EXPECT_EQ(s.gateway, u"http://127.0.0.1:9001") << "the trailing slash goes";
  EXPECT_EQ(s.container, u"http://127.0.0.1:9002");
  EXPECT_EQ(s.checkoutCheckcode, u"https://127.0.0.1:9443");
  EXPECT_EQ(s.logistics, u"http://127.0.0.1:9003");
  EXPECT_EQ(s.login, u"") << "a key the file does not name stays empty";
  EXPECT_EQ(s.pictureDomain, u".pictures.localhost");
  EXPECT_EQ(s.cookieDomain, u".taobao.localhost");
  EXPECT_EQ(s.appKey, u"测试应用");
  EXPECT_EQ(s.appSecret, u"s3cret");
  EXPECT_EQ(s.loginConstant, u"abcdefghij0123456789abcdefghij");
  // The CA path is a narrow string and keeps its UTF-8 bytes, while the other values are UTF-16
  // texts.
  EXPECT_EQ(s.caFile, "/tmp/测试/ca.pem");
  EXPECT_EQ(s.httpConnectTimeoutMs, 250);
  EXPECT_EQ(s.httpIoTimeoutMs, 300);
  EXPECT_EQ(s.httpWaitTimeoutMs, 400);
}

TEST_F(SettingsTest, EnvironmentOverridesEachKey) {
  const std::string path = WriteIni(
      "[pelmora]\n"
      "gateway=http://127.0.0.1:9001\n"
      "buy=http://127.0.0.1:9005\n"
      "checkout_checkcode=http://127.0.0.1:9006\n"
      "app_secret=from-file\n"
      "http_wait_timeout_ms=400\n");
  setenv("PELMORA_GATEWAY", "http://127.0.0.1:8080", 1);
  // The trailing slash is also stripped from a value taken from the environment.
  setenv("PELMORA_CHECKOUT_CHECKCODE", "http://127.0.0.1:8081/", 1);
  setenv("PELMORA_APP_SECRET", "", 1);
  setenv("PELMORA_HTTP_WAIT_TIMEOUT_MS", "120", 1);
  setenv("PELMORA_CA_FILE", "/etc/test-ca.pem", 1);
  // A lower-case variable name is set as well, but the upper-case value is the one that wins.
  setenv("PELMORA_gateway", "http://lower-case-name.example", 1);

  const PelmoraSettings s = LoadPelmoraSettings(path);
  EXPECT_EQ(s.gateway, u"http://127.0.0.1:8080");
  EXPECT_EQ(s.checkoutCheckcode, u"http://127.0.0.1:8081");
  EXPECT_EQ(s.appSecret, u"") << "a set variable overrides, also when empty";
  EXPECT_EQ(s.httpWaitTimeoutMs, 120);
  EXPECT_EQ(s.caFile, "/etc/test-ca.pem");
  // The file's values survive for keys with no variable set.
  EXPECT_EQ(s.buy, u"http://127.0.0.1:9005") << "keys without a variable keep the file's value";
}

TEST_F(SettingsTest, TimeoutThatIsNotAPositiveNumberKeepsTheDefault) {
  // Letters, zero, a negative number, empty, trailing junk, a lone space and a value above the int
  // range all fall back to 15000.
  for (const char* value : {"abc", "0", "-5", "", "12x", " ", "99999999999"}) {
    SCOPED_TRACE(value);
    const PelmoraSettings s = LoadPelmoraSettings(
        WriteIni(std::string("[pelmora]\nhttp_connect_timeout_ms=") + value + "\n"));
    EXPECT_EQ(s.httpConnectTimeoutMs, 15000);
  }
}

TEST_F(SettingsTest, ShippedFilePointsEveryHostAtTheSimulator) {
  // Reads the settings file from the source tree, not a temporary copy.
  const PelmoraSettings s = LoadPelmoraSettings(VELQOR_SOURCE_DIR "/pelmora/pelmora.ini");
  // Every host is a name of the cookie domain on the simulator's default port, so the log-in
  // cookies of that domain reach every page.
  const tstring suffix = u".taobao.localhost:18080";
  for (const tstring* host : {&s.gateway, &s.container, &s.login, &s.checkcode, &s.shop, &s.trade,
                              &s.payment, &s.home, &s.search, &s.promotion, &s.item, &s.buy,
                              &s.checkoutCheckcode, &s.publish, &s.seller, &s.logistics}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(*host));
    EXPECT_EQ(host->rfind(u"http://", 0), 0u);
    // Guards the substr below against a host shorter than the suffix.
    ASSERT_GT(host->size(), suffix.size());
    EXPECT_EQ(host->substr(host->size() - suffix.size()), suffix);
  }
  EXPECT_EQ(s.pictureDomain, u".taobao.localhost");
  EXPECT_EQ(s.cookieDomain, u".taobao.localhost");
  EXPECT_EQ(s.appKey, u"simulator-app-key");
  EXPECT_FALSE(s.appSecret.empty());
  EXPECT_FALSE(s.loginConstant.empty());
  EXPECT_EQ(s.caFile, "");
  EXPECT_EQ(s.httpConnectTimeoutMs, 15000);
  EXPECT_EQ(s.httpIoTimeoutMs, 15000);
  EXPECT_EQ(s.httpWaitTimeoutMs, 30000);
}

// The second call must return the same object and ignore the variable set in between, so the
// settings are loaded only once per process.
TEST_F(SettingsTest, ProcessSettingsAreReadOnce) {
  const PelmoraSettings& first = GetPelmoraSettings();
  const tstring gateway = first.gateway;
  // SetUp unsets every PELMORA_ variable, so this one does not reach later tests.
  setenv("PELMORA_GATEWAY", "http://127.0.0.1:1", 1);
  const PelmoraSettings& again = GetPelmoraSettings();
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(again.gateway, gateway);
}

}  // namespace
