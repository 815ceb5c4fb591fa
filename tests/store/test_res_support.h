#pragma once
// Shared by the dictionary, account-table, tooltip and column-set tests: a private folder per
// test, file helpers, the log's lines, and the program's shipped resource files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "shared/tstring.h"
#include "velqor/foundation/log_file.h"

namespace res_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Text in the system code page, as the program's files hold it.
inline std::string Gbk(std::u16string_view text) { return platform::Utf16ToGb936(text); }

inline tstring Wide(const fs::path& path) { return platform::Utf8ToUtf16(path.string()); }

// A file of the program's res folder as shipped in the source tree.
inline fs::path ShippedRes(const std::string& name) { return fs::path(VELQOR_SOURCE_DIR) / "res" / name; }

// A fresh folder per test, removed afterwards; the program's log goes into it.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velqor_store_res_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ProgramLog().Close();
    ASSERT_TRUE(ProgramLog().SetPath(Wide(dir_ / "test.log")));
    ASSERT_TRUE(ProgramLog().Open());
  }
  void TearDown() override {
    ProgramLog().Close();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path Path(const std::string& name) const { return dir_ / name; }
  tstring WidePath(const std::string& name) const { return Wide(Path(name)); }

  // The messages of the log's lines, without their time stamps.
  std::vector<std::u16string> LogMessages() const {
    const std::u16string text = platform::Utf16LeToUtf16(ReadBytes(dir_ / "test.log"));
    std::vector<std::u16string> messages;
    size_t pos = 0;
    for (size_t end = text.find(u"\r\n"); end != std::u16string::npos; end = text.find(u"\r\n", pos)) {
      const std::u16string line = text.substr(pos, end - pos);
      messages.push_back(line.size() > 20 ? line.substr(20) : std::u16string());
      pos = end + 2;
    }
    return messages;
  }

  fs::path dir_;
};

}  // namespace res_test
