#pragma once
// Shared by the tests of picture downloads, the image library and the picture index: a store
// root of its own in a temporary folder, and the program log written to a file the test reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/foundation/test_folders_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log_file.h"
#include "velqor/foundation/preferences.h"

namespace store_test {

class StoreFolderTest : public foundation_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    env_.Set("VELQOR_STORE_ROOT", Path("store"));
    ASSERT_TRUE(InitFolders());
    ProgramLog().Close();
    ASSERT_TRUE(ProgramLog().SetPath(WidePath("test.log")));
    ASSERT_TRUE(ProgramLog().Open());
    // The download's failure lines are written from level 6 on.
    ChangePreferences([](tag_Preferences& p) { p.LogLevel = 6; });
  }
  void TearDown() override {
    ProgramLog().Close();
    TempFolderTest::TearDown();
  }

  // The messages of the log's lines, without their time stamps, as UTF-8.
  std::vector<std::string> LogMessages() const {
    const std::string bytes = foundation_test::ReadBytes(Path("test.log"));
    const std::string text = platform::Utf16ToUtf8(platform::Utf16LeToUtf16(bytes));
    std::vector<std::string> messages;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
      const std::string line = text.substr(start, end - start);
      messages.push_back(line.size() > 20 ? line.substr(20) : line);  // "YYYY-MM-DD hh:mm:ss "
      start = end + 2;
    }
    return messages;
  }

  std::string StorePath(const std::string& name) const { return Path("store/" + name); }
  std::string PicturePath(const std::string& name) const { return StorePath("data/__pictures/" + name); }

  foundation_test::ScopedEnv env_;
};

}  // namespace store_test
