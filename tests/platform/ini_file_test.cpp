/*
 * Checks IniFile, which reads INI text into sections and keys matched without ASCII letter case,
 * with trimmed keys and values. Parse replaces anything read before; Get returns an optional and
 * GetOr a fallback. Load reads a file in a given code page and tells three cases apart: a missing
 * file loads as empty, an unreadable one fails, and one whose bytes hold no INI text loads but
 * reports damaged(). The exported helpers for case-free comparison and trimming are checked too.
 * IniFileOnDisk writes each case into a per-process temporary folder that TearDown removes.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The text mixes \r\n and \n endings. A key sits before any section, and a '#' line and a line
// without '=' are no keys. "[ other ]" is found as "Other", so the section name is trimmed.
const char16_t kText[] =
    u"; settings\r\n"
    u"orphan=before any section\r\n"
    u"[Pelmora]\r\n"
    u"  Gateway =  http://127.0.0.1:8080/router/rest?a=b  \r\n"
    u"app_key=12345\r\n"
    u"empty=\r\n"
    u"# comment=not a key\r\n"
    u"not a key line\r\n"
    u"[ other ]\n"
    u"gateway=elsewhere\n"
    u"\tname\t=\t店铺\t\n";

TEST(IniFile, SectionsAndKeysIgnoreLetterCase) {
  IniFile ini;
  ini.Parse(kText);
  // The value is split at the first '=', so the "=b" in the query stays, and blanks around it are
  // trimmed.
  EXPECT_EQ(ini.Get(u"pelmora", u"GATEWAY"), u"http://127.0.0.1:8080/router/rest?a=b");
  EXPECT_EQ(ini.Get(u"PELMORA", u"gateway"), u"http://127.0.0.1:8080/router/rest?a=b");
  EXPECT_EQ(ini.Get(u"Other", u"Gateway"), u"elsewhere");
  EXPECT_EQ(ini.Get(u"pelmora", u"App_Key"), u"12345");
}

TEST(IniFile, ValuesAreTrimmed) {
  IniFile ini;
  ini.Parse(kText);
  EXPECT_EQ(ini.Get(u"other", u"name"), u"店铺");
  // "empty=" gives a present but empty value, unlike a missing key.
  ASSERT_TRUE(ini.Get(u"pelmora", u"empty").has_value());
  EXPECT_EQ(*ini.Get(u"pelmora", u"empty"), u"");
}

TEST(IniFile, MissingKeysAndNonKeyLines) {
  IniFile ini;
  ini.Parse(kText);
  EXPECT_FALSE(ini.Get(u"pelmora", u"missing").has_value());
  EXPECT_FALSE(ini.Get(u"nosection", u"gateway").has_value());
  // orphan comes before the first section, so no section holds it.
  EXPECT_FALSE(ini.Get(u"pelmora", u"orphan").has_value());
  EXPECT_FALSE(ini.Get(u"pelmora", u"# comment").has_value());
  EXPECT_FALSE(ini.Get(u"pelmora", u"not a key line").has_value());
  EXPECT_FALSE(ini.Get(u"pelmora", u"name").has_value());  // keys belong to their own section
  EXPECT_EQ(ini.GetOr(u"pelmora", u"missing", u"fallback"), u"fallback");
  EXPECT_EQ(ini.GetOr(u"pelmora", u"app_key", u"fallback"), u"12345");
}

TEST(IniFile, ParseReplacesEarlierContent) {
  IniFile ini;
  ini.Parse(kText);
  // The second Parse drops every section of the first.
  ini.Parse(u"[x]\na=1\n");
  EXPECT_FALSE(ini.Get(u"pelmora", u"gateway").has_value());
  EXPECT_EQ(ini.Get(u"x", u"a"), u"1");
}

TEST(EqualsNoCaseAscii, ComparesAsciiLettersWithoutCase) {
  EXPECT_TRUE(EqualsNoCaseAscii(u"Gateway", u"gATEWAY"));
  EXPECT_FALSE(EqualsNoCaseAscii(u"gateway", u"gateway2"));
  // '[' (0x5B) and '{' (0x7B) differ by 0x20, just like 'A' and 'a', so folding only letters keeps
  // them apart.
  EXPECT_FALSE(EqualsNoCaseAscii(u"[", u"{"));  // not letters: no case folding
  EXPECT_TRUE(EqualsNoCaseAscii(u"", u""));
}

TEST(StartsWithNoCaseAscii, MatchesPrefixWithoutCase) {
  EXPECT_TRUE(StartsWithNoCaseAscii(u"HTTPS://host/a", u"https://"));
  EXPECT_TRUE(StartsWithNoCaseAscii(u"http", u""));
  EXPECT_FALSE(StartsWithNoCaseAscii(u"http:", u"https://"));  // shorter than the prefix
  EXPECT_FALSE(StartsWithNoCaseAscii(u"ftp://host", u"http://"));
}

TEST(TrimBlanks, TrimsBlanksTabsAndLineEnds) {
  EXPECT_EQ(TrimBlanks(u" \t\r\n a b \r\n"), u"a b");
  EXPECT_EQ(TrimBlanks(u"   "), u"");
  // Only ASCII blanks, tabs and line ends are trimmed.
  EXPECT_EQ(TrimBlanks(u"\u3000x"), u"\u3000x");  // the ideographic space is text
}

class IniFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at once from sharing a folder.
    dir_ = fs::temp_directory_path() / ("velqor_ini_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // Binary mode writes the bytes unchanged, with no line-end translation.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  fs::path dir_;
};

TEST_F(IniFileOnDisk, Utf8FileWithAndWithoutByteOrderMark) {
  const std::string body = "[pelmora]\r\nshop = 小店 \r\n";
  // A UTF-8 byte order mark before the first section is skipped.
  for (const std::string& bytes : {body, "\xEF\xBB\xBF" + body}) {
    IniFile ini;
    ASSERT_TRUE(ini.Load(Write("pelmora.ini", bytes), CodePage::kUtf8));
    EXPECT_EQ(ini.Get(u"Pelmora", u"SHOP"), u"小店");
  }
}

TEST_F(IniFileOnDisk, SystemCodePageFile) {
  IniFile ini;
  // These bytes are 小店 in the system code page.
  ASSERT_TRUE(ini.Load(Write("Preferences.ini", "[Main]\nname=\xD0\xA1\xB5\xEA\n"), kSystemCodePage));
  EXPECT_EQ(ini.Get(u"main", u"name"), u"小店");
}

TEST_F(IniFileOnDisk, MissingFileReadsAsEmpty) {
  IniFile ini;
  ini.Parse(u"[a]\nb=c\n");
  // A missing file still loads successfully and clears what the earlier Parse held.
  EXPECT_TRUE(ini.Load((dir_ / "missing.ini").string(), CodePage::kUtf8));
  EXPECT_FALSE(ini.Get(u"a", u"b").has_value());
}

// A file that exists but cannot be read must not pass for an empty one, and a load reports
// failure by its result.
TEST_F(IniFileOnDisk, UnreadableFileIsAFailure) {
  // A folder with the file's name exists but cannot be read as a file.
  fs::create_directories(dir_ / "folder.ini");
  IniFile ini;
  EXPECT_FALSE(ini.Load((dir_ / "folder.ini").string(), CodePage::kUtf8));
}

// A file that reads but holds no INI text is damaged: bytes of no text file, or not one section.
// Lines that are no key, comments and keys before the first section are no damage.
TEST_F(IniFileOnDisk, AFileWithoutIniTextIsDamaged) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string bytes;
    bool damaged;
  } cases[] = {
      {"settings", "[Brenquil]\r\nLogLevel=6\r\n", false},
      {"settings with other lines", "; mine\r\norphan=1\r\nnot a key\r\n[Brenquil]\r\n\tLogLevel = 6\r\n", false},
      {"a section without keys", "[Brenquil]", false},
      {"empty", "", true},
      {"blank lines only", "\r\n  \r\n", true},
      {"keys without a section", "LogLevel=6\r\nTbAutoUpload=900\r\n", true},
      {"zeros a crash left", std::string(512, '\0'), true},
      {"settings cut by zeros", "[Brenquil]\r\nLogLevel=6\r\n"s + std::string(64, '\0'), true},
      {"saved as UTF-16", "\xFF\xFE[\0B\0]\0\r\0\n\0"s, true},
      {"another control character", "[Brenquil]\r\nLogLevel=6\x1A\r\n", true},
  };
  for (const auto& c : cases) {
    IniFile ini;
    // Every case here loads successfully; damage is reported only by damaged().
    ASSERT_TRUE(ini.Load(Write("Preferences.ini", c.bytes), kSystemCodePage)) << c.what;
    EXPECT_EQ(ini.damaged(), c.damaged) << c.what;
  }
  IniFile missing;
  // A missing file reads as empty yet is not counted as damaged, unlike an empty file on disk.
  ASSERT_TRUE(missing.Load((dir_ / "missing.ini").string(), kSystemCodePage));
  EXPECT_FALSE(missing.damaged());
}

}  // namespace
}  // namespace platform
