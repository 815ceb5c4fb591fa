// The manager's set-up: a plug-in that will not bind ends the program after telling why; a sound
// one is bound with the plug-in told where local pictures may come from; either way the window
// learns that nobody is logged in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "platform/codepage.h"
#include "tests/link/test_link_manager_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log_file.h"
#include "velqor/link/plug_taobao.h"

namespace managertest {
namespace {

using linktest::T;
using linktest::U8;

// The program log's text, read back as UTF-8.
std::string LogText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 2) return {};
  return platform::Utf16ToUtf8(platform::Utf16LeToUtf16(bytes.substr(2)));
}

class ManagerInitTest : public linktest::LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    logPath_ = U8(StoreRoot()) + "/Log/manager_init.log";
    ProgramLog().Close();
    ProgramLog().SetPath(T(logPath_));
    ASSERT_TRUE(ProgramLog().Open());
  }
  void TearDown() override {
    ProgramLog().Close();
    LinkTest::TearDown();
  }

  std::string logPath_;
  RecordingShell shell;
  RecordingPrompt prompt;
};

TEST_F(ManagerInitTest, RefusedPluginIsLoggedShownAndEndsTheProgram) {
  CTbManager manager(nullptr, T(LINK_FAKE_PLUGINS_DIR "/service_refused"));
  EXPECT_EQ(manager.Init(&shell, &prompt, nullptr), 0);

  EXPECT_NE(LogText(logPath_).find("初始化淘宝模块失败！"), std::string::npos);
  const std::vector<Box> boxes = prompt.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, T("初始化淘宝模块失败，系统无法继续！"));
  EXPECT_EQ(boxes[0].caption, T("提示"));
  EXPECT_EQ(boxes[0].type, kMbOk | kMbIconInformation);
  EXPECT_EQ(shell.Quits(), 1);
  EXPECT_EQ(shell.Commands(), std::vector<int>{kCommandLoggedOut});
  // The link object stays, unbound.
  ASSERT_NE(manager.Link(), nullptr);
  EXPECT_FALSE(manager.Link()->IsLoaded());
  manager.Exit();
}

TEST_F(ManagerInitTest, SoundPluginIsBoundAndToldThePictureFolders) {
  const char* kept = getenv("PELMORA_PICTURE_FOLDERS");
  const std::string fixtureFolders = kept ? kept : "";
  unsetenv("PELMORA_PICTURE_FOLDERS");

  CTbManager manager(nullptr, BinFolder());
  EXPECT_EQ(manager.Init(&shell, &prompt, nullptr), 1);

  const char* set = getenv("PELMORA_PICTURE_FOLDERS");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(std::string(set), U8(StoreRoot()) + "/data/__pictures:" + U8(StoreRoot()) + "/TMP");
  EXPECT_TRUE(manager.Link()->IsLoaded());
  EXPECT_NE(manager.UploadStep(), nullptr);
  EXPECT_TRUE(prompt.Boxes().empty());
  EXPECT_EQ(shell.Quits(), 0);
  EXPECT_EQ(shell.Commands(), std::vector<int>{kCommandLoggedOut});
  manager.Exit();
  EXPECT_EQ(manager.Link(), nullptr);

  // A folder list given by whoever started the program is left as it is.
  setenv("PELMORA_PICTURE_FOLDERS", "/given/elsewhere", 1);
  CTbManager second(nullptr, BinFolder());
  second.Init(&shell, &prompt, nullptr);
  EXPECT_STREQ(getenv("PELMORA_PICTURE_FOLDERS"), "/given/elsewhere");
  second.Exit();
  setenv("PELMORA_PICTURE_FOLDERS", fixtureFolders.c_str(), 1);
}

}  // namespace
}  // namespace managertest
