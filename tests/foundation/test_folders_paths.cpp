// The documents folder as the desktop names it, and the one safe path join.
#include "platform/paths.h"

#include "test_folders_support.h"

namespace {

using foundation_test::ScopedEnv;
using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;

// Points HOME and the config folder into the temporary folder. The config folder exists, but it
// holds no user-dirs file until a test writes one.
class DocumentsFolder : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    env_.Set("HOME", Path("home"));
    env_.Set("XDG_CONFIG_HOME", Path("config"));
    std::filesystem::create_directories(dir_ / "config");
  }
  ScopedEnv env_;
};

TEST_F(DocumentsFolder, FollowsTheUserDirsEntry) {
  struct Case {
    std::string file;
    std::string expected;  // below the temporary folder
  };
  // These entries are accepted: a trailing slash is dropped, leading spaces are allowed, an
  // escaped quote is unescaped, and the last entry wins. A comment, a relative path, $HOMEWORK, an
  // unclosed quote or another key all fall back to home/Documents.
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "home/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/我的 文档/\"\n", "home/我的 文档"},
      {"  XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", "home/a\"b"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/first\"\nXDG_DOCUMENTS_DIR=\"$HOME/second\"\n", "home/second"},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/commented\"\n", "home/Documents"},
      {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", "home/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/docs\"\n", "home/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/unclosed\n", "home/Documents"},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "home/Documents"},
  };
  // Every case overwrites the same file, so nothing carries over from the case before.
  for (const Case& c : cases) {
    WriteBytes(Path("config/user-dirs.dirs"), c.file);
    EXPECT_EQ(platform::DocumentsFolder(), Path(c.expected)) << c.file;
  }
  // An absolute path without $HOME is taken as it stands.
  WriteBytes(Path("config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"" + Path("elsewhere/docs") + "\"\n");
  EXPECT_EQ(platform::DocumentsFolder(), Path("elsewhere/docs"));
}

TEST_F(DocumentsFolder, WithoutUserDirsItIsDocumentsInTheHomeFolder) {
  EXPECT_EQ(platform::DocumentsFolder(), Path("home/Documents"));
  env_.Unset("XDG_CONFIG_HOME");  // then the file is looked for in $HOME/.config
  // The fallback location must exist before the file can be written into it.
  std::filesystem::create_directories(dir_ / "home/.config");
  WriteBytes(Path("home/.config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  EXPECT_EQ(platform::DocumentsFolder(), Path("home/Docs"));
}

TEST(JoinPath, StaysInsideItsBaseFolder) {
  EXPECT_EQ(platform::JoinPath(u"/store/data", u"小店"), u"/store/data/小店");
  EXPECT_EQ(platform::JoinPath(u"/store/data/", u"a.b c"), u"/store/data/a.b c");
  // Three dots are refused as well, though they are neither "." nor "..".
  EXPECT_EQ(platform::JoinPath(u"/store/data", u"..."), std::nullopt);
  // Besides the separators and dot names, a tab, DEL and an embedded NUL are all unsafe; the
  // length 5 keeps the NUL.
  for (const std::u16string& bad : {std::u16string(), std::u16string(u"."), std::u16string(u".."),
                                    std::u16string(u"../x"), std::u16string(u"x/.."), std::u16string(u"a/b"),
                                    std::u16string(u"a\\b"), std::u16string(u"tab\there"),
                                    std::u16string(u"del\x7f"), std::u16string(u"nul\0x", 5)}) {
    EXPECT_FALSE(platform::IsSafePathName(bad)) << platform::Utf16ToUtf8(bad);
    EXPECT_EQ(platform::JoinPath(u"/store/data", bad), std::nullopt);
  }
  // An empty base gives no path, even when the name is safe.
  EXPECT_EQ(platform::JoinPath(u"", u"name"), std::nullopt);
}

}  // namespace
