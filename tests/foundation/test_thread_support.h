#pragma once
// Shared by the thread and job tests: the program log written to a file of the test's own, at a
// chosen level, and read back as text.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "test_folders_support.h"
#include "velqor/foundation/log_file.h"
#include "velqor/foundation/preferences.h"

namespace foundation_test {

class LogCaptureTest : public TempFolderTest {
 protected:
  void StartLog(int level) {
    ProgramLog().Close();
    ASSERT_TRUE(ProgramLog().SetPath(WidePath("test.log")));
    ASSERT_TRUE(ProgramLog().Open());
    ChangePreferences([level](tag_Preferences& p) { p.LogLevel = level; });
  }
  void TearDown() override {
    ProgramLog().Close();
    ChangePreferences([](tag_Preferences& p) { p.LogLevel = tag_Preferences{}.LogLevel; });
    TempFolderTest::TearDown();
  }
  // The log's lines so far, as UTF-8.
  std::string LogText() const { return platform::Utf16ToUtf8(platform::Utf16LeToUtf16(ReadBytes(Path("test.log")))); }
};

}  // namespace foundation_test
