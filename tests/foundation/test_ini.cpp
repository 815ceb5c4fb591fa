// INI access: reading with letter case ignored, conversions, and writes that change one line.
#include "velqor/foundation/ini.h"

#include <climits>

#include "platform/atomic_file.h"
#include "platform/library.h"
#include "test_folders_support.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;

// Every test uses the same INI file name inside its own temporary folder.
class IniTest : public TempFolderTest {
 protected:
  std::string IniPath() const { return Path("Preferences.ini"); }
  tstring WideIni() const { return WidePath("Preferences.ini"); }
};

TEST_F(IniTest, ReadsKeysOfTheCurrentSectionWithoutLetterCase) {
  // "店铺" in the system code page.
  WriteBytes(IniPath(), "[Brenquil]\r\nNetworkTp = lan \r\nShop=\xB5\xEA\xC6\xCC\r\n[TbSetup]\r\nTbAutoUpload=3600\r\n");
  // The section is given in lower case yet matches [Brenquil], and keys are compared without
  // letter case too.
  CIni ini(WideIni(), u"brenquil");
  // Spaces around the stored value " lan " are trimmed.
  EXPECT_EQ(ini.GetString(u"auto", u"networktp"), u"lan");
  // The value's bytes are decoded from the system code page into UTF-16.
  EXPECT_EQ(ini.GetString(u"", u"SHOP"), u"店铺");
  // Only the current section is searched, so a key of TbSetup gives the default.
  EXPECT_EQ(ini.GetString(u"fallback", u"TbAutoUpload"), u"fallback");  // another section's key
  EXPECT_EQ(ini.GetString(u"", u"missing"), u"");

  // A named section stays the current one for later calls.
  EXPECT_EQ(ini.GetInt(u"TbSetup", u"tbautoupload", -1), 3600);
  EXPECT_EQ(ini.section(), u"TbSetup");
  // After the switch, Brenquil's key is no longer found.
  EXPECT_EQ(ini.GetString(u"none", u"NetworkTp"), u"none");
  EXPECT_EQ(ini.GetInt(u"", u"TbAutoUpload", -1), 3600);
}

TEST_F(IniTest, NumbersConvertAsTheCLibraryDoes) {
  struct Case {
    const char* text;
    int expected;
  };
  // A sign is taken and digits stop at the first other character. A hex prefix gives 0, and a
  // leading space is skipped but a space after the sign gives 0. Values beyond int clamp to
  // INT_MAX or INT_MIN.
  const Case cases[] = {{"42", 42},        {"-7", -7},         {"+8", 8},         {"12abc", 12},
                        {"abc", 0},        {"", 0},            {"0x10", 0},       {" 1 2", 1},
                        {"- 5", 0},        {"2147483647", INT_MAX}, {"99999999999", INT_MAX},
                        {"-99999999999", INT_MIN}, {"-2147483648", INT_MIN}};
  std::string body = "[s]\r\n";
  // Each case gets its own key: k0, k1 and so on.
  for (size_t i = 0; i < std::size(cases); ++i) body += "k" + std::to_string(i) + "=" + cases[i].text + "\r\n";
  WriteBytes(IniPath(), body);
  CIni ini(WideIni(), u"s");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const tstring key = u"k" + platform::Utf8ToUtf16(std::to_string(i));
    EXPECT_EQ(ini.GetInt(u"", key, 99), cases[i].expected) << cases[i].text;
    // Any non-zero number reads as 1, and a present key with no digits reads as 0, not as the
    // default.
    EXPECT_EQ(ini.GetBool(u"", key, 99), cases[i].expected != 0 ? 1 : 0) << cases[i].text;
  }
  EXPECT_EQ(ini.GetInt(u"", u"missing", 77), 77);
  // A missing key gives the default, with a non-zero default turned into 1.
  EXPECT_EQ(ini.GetBool(u"", u"missing", 5), 1);
}

TEST_F(IniTest, LongValuesAreReadAsTheirFirst255Characters) {
  WriteBytes(IniPath(), "[s]\nlong=" + std::string(300, 'v') + "\n");
  CIni ini(WideIni(), u"s");
  // 300 characters are read back as exactly kMaxValueLength of them.
  EXPECT_EQ(ini.GetString(u"", u"long"), tstring(CIni::kMaxValueLength, u'v'));
}

TEST_F(IniTest, AWriteChangesOnlyItsOwnLine) {
  const std::string before =
      "; kept comment\r\n"
      "[Brenquil]\r\n"
      "  udpport = 4183  \r\n"
      "odd line without equals\r\n"
      "\r\n"
      "[Velqor_MainCmdBar]\r\n"
      "State=\xB5\xEA\r\n";
  WriteBytes(IniPath(), before);
  CIni ini(WideIni(), u"Brenquil");
  // The key is found without letter case and its whole line is rewritten, so the old spacing and
  // spelling give way to the written ones.
  ASSERT_TRUE(ini.WriteInt(u"", u"UDPPort", 4186));
  ASSERT_TRUE(ini.WriteString(u"", u"NetworkTp", u"  rasdial "));  // values are trimmed
  // A non-empty section switches to TbSetup, and since that section is missing it is added at the
  // end of the file. The bool is stored as the number 7.
  ASSERT_TRUE(ini.WriteBool(u"TbSetup", u"TbAdvanceUpload", 7));
  // The comment, the odd line, the blank line and the other section stay byte for byte. The new
  // key goes after the last non-blank line of its section, so the blank line still comes before
  // the next header.
  EXPECT_EQ(ReadBytes(IniPath()),
            "; kept comment\r\n"
            "[Brenquil]\r\n"
            "UDPPort=4186\r\n"
            "odd line without equals\r\n"
            "NetworkTp=rasdial\r\n"  // a new key follows the section's last line
            "\r\n"
            "[Velqor_MainCmdBar]\r\n"
            "State=\xB5\xEA\r\n"
            "[TbSetup]\r\n"
            "TbAdvanceUpload=7\r\n");
  EXPECT_EQ(ini.GetInt(u"", u"tbadvanceupload", 0), 7);  // reads see the writes
}

TEST_F(IniTest, NewFilesAndLineFeedFilesKeepTheirOwnLineEnds) {
  // A missing file is created with a section header and CR LF line ends, and the key and value are
  // written in the system code page.
  ASSERT_TRUE(CIni(WideIni(), u"a").WriteString(u"", u"店", u"铺"));
  EXPECT_EQ(ReadBytes(IniPath()), "[a]\r\n\xB5\xEA=\xC6\xCC\r\n");

  WriteBytes(Path("lf.ini"), "[a]\nx=1");  // no line end after the last line
  ASSERT_TRUE(CIni(WidePath("lf.ini"), u"a").WriteString(u"", u"y", u"2"));
  // A file that uses line feeds gets a line feed, and its missing final line end is added before
  // the new line.
  EXPECT_EQ(ReadBytes(Path("lf.ini")), "[a]\nx=1\ny=2\n");
}

TEST_F(IniTest, ValuesThatCannotStandInALineAreRefused) {
  WriteBytes(IniPath(), "[a]\r\nx=1\r\n");
  CIni ini(WideIni(), u"a");
  // Refused writes: a value with line breaks that would start a new section, a value with a NUL,
  // keys holding "=", starting with "[" or made of spaces only, and a section holding "]".
  EXPECT_FALSE(ini.WriteString(u"", u"x", u"1\r\n[evil]\r\ny=2"));
  EXPECT_FALSE(ini.WriteString(u"", u"x", tstring(u"a\0b", 3)));
  EXPECT_FALSE(ini.WriteString(u"", u"k=v", u"1"));
  EXPECT_FALSE(ini.WriteString(u"", u"[k", u"1"));
  EXPECT_FALSE(ini.WriteString(u"", u"  ", u"1"));
  EXPECT_FALSE(ini.WriteString(u"a]b", u"k", u"1"));
  // After all the refused writes the file is unchanged.
  EXPECT_EQ(ReadBytes(IniPath()), "[a]\r\nx=1\r\n");
}

TEST_F(IniTest, WritersOfOneFileDoNotLoseEachOthersKeys) {
  CIni first(WideIni(), u"a");
  CIni second(WideIni(), u"a");
  ASSERT_TRUE(first.WriteString(u"", u"one", u"1"));
  ASSERT_TRUE(second.WriteString(u"", u"two", u"2"));
  ASSERT_TRUE(first.WriteString(u"", u"three", u"3"));
  // Each write is applied to the file as it is on disk at that moment, so the second object's key
  // survives the first object's later write.
  EXPECT_EQ(ReadBytes(IniPath()), "[a]\r\none=1\r\ntwo=2\r\nthree=3\r\n");
}

TEST_F(IniTest, GroupedWritesLandTogetherOnCommit) {
  WriteBytes(IniPath(), "[a]\r\nx=0\r\n");
  CIni ini(WideIni(), u"a");
  // From here on, writes are held in memory until CommitWrites.
  ini.BeginWrites();
  ASSERT_TRUE(ini.WriteInt(u"", u"x", 1));
  ASSERT_TRUE(ini.WriteInt(u"b", u"y", 2));
  // A refused write inside the group does not cancel the writes held before it.
  EXPECT_FALSE(ini.WriteString(u"", u"bad", u"line\nbreak"));
  // Reads made meanwhile already see the held value.
  EXPECT_EQ(ini.GetInt(u"a", u"x", 0), 1);
  EXPECT_EQ(ReadBytes(IniPath()), "[a]\r\nx=0\r\n");  // nothing on disk yet
  ASSERT_TRUE(CIni(WideIni(), u"a").WriteString(u"", u"other", u"kept"));  // another writer meanwhile
  // The commit merges the held changes into the file as the other writer left it.
  ASSERT_TRUE(ini.CommitWrites());
  EXPECT_EQ(ReadBytes(IniPath()), "[a]\r\nx=1\r\nother=kept\r\n[b]\r\ny=2\r\n");
}

TEST_F(IniTest, AFileThatCannotBeReadIsNeverWritten) {
  // A folder at the file's path makes the file unreadable.
  std::filesystem::create_directory(IniPath());
  CIni ini(WideIni(), u"a");
  EXPECT_FALSE(ini.readable());
  // Reads from an unreadable file give their defaults.
  EXPECT_EQ(ini.GetInt(u"", u"x", 5), 5);
  EXPECT_FALSE(ini.WriteInt(u"", u"x", 1));
  ini.BeginWrites();
  ini.WriteInt(u"", u"x", 1);
  EXPECT_FALSE(ini.CommitWrites());
  // Neither the single write nor the grouped one replaced the folder.
  EXPECT_TRUE(std::filesystem::is_directory(IniPath()));
}

TEST(IniFileName, EmptyAndRelativeNamesAreInTheProgramFolder) {
  const tstring program = platform::Utf8ToUtf16(platform::ProgramDirectory());
  // A relative name is resolved against the program directory, and an empty section becomes
  // "Velqor".
  CIni relative(u"Config/x.ini", u"");
  EXPECT_EQ(relative.file(), program + u"/Config/x.ini");
  EXPECT_EQ(relative.section(), u"Velqor");
  CIni unnamed(u"", u"s");
  // An empty file name gives foundation_test.ini in the program directory.
  EXPECT_EQ(unnamed.file(), program + u"/foundation_test.ini");
  CIni absolute(u"/etc/velqor.ini", u"s");
  // An absolute name is kept as given.
  EXPECT_EQ(absolute.file(), u"/etc/velqor.ini");
}

}  // namespace
