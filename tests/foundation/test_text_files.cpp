// Whole-file text reading and writing, file times and counts.
#include "velqor/foundation/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "test_folders_support.h"
#include "velqor/foundation/log_file.h"
#include "velqor/foundation/preferences.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;
namespace fs = std::filesystem;

using TextFiles = TempFolderTest;

// The second, shorter write leaves only its own bytes, so the file is replaced as a whole and
// nothing of the longer first text remains.
TEST_F(TextFiles, ToFileWritesTheSystemCodePage) {
  ASSERT_TRUE(ToFile(WidePath("desc.html"), u"<p>店铺</p>"));
  EXPECT_EQ(ReadBytes(Path("desc.html")), "<p>\xB5\xEA\xC6\xCC</p>");
  ASSERT_TRUE(ToFile(WidePath("desc.html"), u"短"));
  EXPECT_EQ(ReadBytes(Path("desc.html")), "\xB6\xCC");
}

// Empty text deletes the file instead of writing it, and the result reports whether a deletion
// happened. A second call finds no file and gives false.
TEST_F(TextFiles, ToFileWithNoTextDeletesTheFileAndReportsTheDeletion) {
  WriteBytes(Path("desc.html"), "old");
  EXPECT_TRUE(ToFile(WidePath("desc.html"), u""));
  EXPECT_FALSE(fs::exists(Path("desc.html")));
  EXPECT_FALSE(ToFile(WidePath("desc.html"), u""));  // nothing left to delete
}

// The log needs a path, must be open and must be at level 3 before the failing call, or no line is
// written. The log is closed before it is read back as UTF-16 LE. The expected line carries the
// system's message for a missing folder in brackets after the call that failed.
TEST_F(TextFiles, AFailedToFileIsLoggedWithTheSystemsText) {
  CLogFile& log = ProgramLog();
  ASSERT_TRUE(log.SetPath(WidePath("Velqor.log")));
  ASSERT_TRUE(log.Open());
  ChangePreferences([](tag_Preferences& p) { p.LogLevel = 3; });
  EXPECT_FALSE(ToFile(WidePath("missing/desc.html"), u"text"));
  log.Close();
  const std::u16string text = platform::Utf16LeToUtf16(ReadBytes(Path("Velqor.log")));
  EXPECT_NE(text.find(u" ToFile error CreateFile[文件或文件夹不存在]\r\n"), std::u16string::npos)
      << platform::Utf16ToUtf8(text);
}

// The written bytes include an embedded NUL, so the length comes from the string and not from a
// terminator. A missing folder gives false.
TEST_F(TextFiles, WriteWholeFileReplacesOrReports) {
  ASSERT_TRUE(WriteWholeFile(WidePath("goods.csv"), std::string("a\0b", 3)));
  EXPECT_EQ(ReadBytes(Path("goods.csv")), std::string("a\0b", 3));
  EXPECT_FALSE(WriteWholeFile(WidePath("missing/goods.csv"), "x"));
}

// The reason starts at kUnreadable so that each call is seen to overwrite it. An empty file gives
// no text with kNone, which tells it apart from a missing file (kMissing) and from a folder
// (kUnreadable).
TEST_F(TextFiles, ReadAnsiTextFileTellsWhyItGaveNothing) {
  WriteBytes(Path("goods.dic"), "\xB5\xEA\xC6\xCC\r\n");
  WriteBytes(Path("empty.dic"), "");
  fs::create_directory(dir_ / "folder.dic");
  platform::ReadFailure why = platform::ReadFailure::kUnreadable;
  EXPECT_EQ(ReadAnsiTextFile(WidePath("goods.dic"), &why), u"店铺\r\n");
  EXPECT_EQ(why, platform::ReadFailure::kNone);
  EXPECT_EQ(ReadAnsiTextFile(WidePath("empty.dic"), &why), std::nullopt);
  EXPECT_EQ(why, platform::ReadFailure::kNone);
  EXPECT_EQ(ReadAnsiTextFile(WidePath("missing.dic"), &why), std::nullopt);
  EXPECT_EQ(why, platform::ReadFailure::kMissing);
  EXPECT_EQ(ReadAnsiTextFile(WidePath("folder.dic"), &why), std::nullopt);
  EXPECT_EQ(why, platform::ReadFailure::kUnreadable);
}

TEST_F(TextFiles, FileTimes) {
  WriteBytes(Path("TbCategory.csv"), "x");
  fs::create_directory(dir_ / "folder");
  EXPECT_TRUE(GetFileWriteTime(WidePath("TbCategory.csv")));
  EXPECT_FALSE(GetFileWriteTime(WidePath("missing.csv")));
  EXPECT_FALSE(GetFileWriteTime(WidePath("folder")));

  // UTIME_OMIT leaves the access time alone, and the second entry sets the modification time. The
  // fields come back in UTC: hour 4, not the local hour. The 250000000 ns become 250 ms.
  const timespec times[2] = {{0, UTIME_OMIT}, {1330144230, 250000000}};  // 2012-02-25 04:30:30.25 UTC
  ASSERT_EQ(::utimensat(AT_FDCWD, Path("TbCategory.csv").c_str(), times, 0), 0);
  const std::optional<SystemTime> written = GetFileWriteSystemTime(WidePath("TbCategory.csv"));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->year, 2012);
  EXPECT_EQ(written->month, 2);
  EXPECT_EQ(written->day, 25);
  EXPECT_EQ(written->dayOfWeek, 6);  // a Saturday
  EXPECT_EQ(written->hour, 4);
  EXPECT_EQ(written->minute, 30);
  EXPECT_EQ(written->second, 30);
  EXPECT_EQ(written->milliseconds, 250);
  EXPECT_FALSE(GetFileWriteSystemTime(WidePath("missing.csv")));
}

// "*.jpg" matches a.jpg, b.jpg and .hidden.jpg, giving 3, so names starting with a dot count. The
// folder folder.jpg is not counted. A missing folder gives 0.
TEST_F(TextFiles, CountFilesCountsMatchingFilesOnly) {
  for (const char* name : {"a.jpg", "b.jpg", "c.png", ".hidden.jpg"}) WriteBytes(Path(name), "x");
  fs::create_directory(dir_ / "folder.jpg");
  EXPECT_EQ(CountFiles(platform::Utf8ToUtf16(dir_.string()), u"*.jpg"), 3u);
  EXPECT_EQ(CountFiles(platform::Utf8ToUtf16(dir_.string()), u"?.png"), 1u);
  EXPECT_EQ(CountFiles(platform::Utf8ToUtf16(dir_.string()), u"*"), 4u);
  EXPECT_EQ(CountFiles(WidePath("missing"), u"*"), 0u);
}

}  // namespace
