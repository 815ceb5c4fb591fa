// The log file: its byte-order mark and line format, start lines, levels, roll-over.
#include "velqor/foundation/log_file.h"

#include <future>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "platform/thread_files.h"
#include "test_folders_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/preferences.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::ScopedEnv;
using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;
namespace fs = std::filesystem;

// The fake clocks return this count of seconds, so every time stamp in the expected text is fixed.
constexpr int64_t kStartTime = 1330144230;  // 2012-02-25 12:30:30 in Asia/Shanghai

// The expected texts add kMark themselves, so this gives the UTF-16LE bytes of the text alone.
std::string Le(std::u16string_view text) { return platform::Utf16ToUtf16Le(text, false); }
// Every log file written by these classes starts with this UTF-16LE byte-order mark.
const std::string kMark = "\xFF\xFE";

// The file's text after its byte-order mark, as UTF-8 for matching.
std::string LogText(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  // The mark check does not stop the test, so the caller still gets the text to compare.
  EXPECT_EQ(bytes.substr(0, 2), kMark) << path;
  return platform::Utf16ToUtf8(platform::Utf16LeToUtf16(bytes));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  // Splits only on CR LF; a bare line feed stays inside a line.
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", pos)) {
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  // Text after the last CR LF means a line was left unfinished.
  EXPECT_EQ(pos, text.size()) << "text after the last line end";
  return lines;
}

// Each test gets a store in the temporary folder and a program log driven by now_. Preferences are
// loaded from a store that has no Preferences.ini yet.
class ProgramLogTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    env_.Set("VELQOR_STORE_ROOT", Path("store"));
    ASSERT_TRUE(InitFolders());
    // ProgramLog is one object for the whole process, so anything a previous test left open is
    // closed before the clock is swapped.
    ProgramLog().Close();
    ProgramLog().SetClock([this] { return now_; });
    LoadPreferences();
  }
  void TearDown() override {
    ProgramLog().Close();
    // The clock is cleared so that later tests use the real time.
    ProgramLog().SetClock(nullptr);
    TempFolderTest::TearDown();
  }
  void WritePreferences(const std::string& body) { WriteBytes(Path("store/Config/Preferences.ini"), body); }
  std::string LogPath() const { return Path("store/Log/Velqor.log"); }

  ScopedEnv env_;
  // Tests move this forward to change the time stamps of later lines.
  int64_t now_ = kStartTime;
};

TEST_F(ProgramLogTest, ANewLogBeginsWithTheMarkASeparatorAndTheStartLine) {
  ASSERT_TRUE(StartProgramLog(u"2012022512303001"));
  const std::string bytes = ReadBytes(LogPath());
  // The mark is followed directly by CR LF in UTF-16LE, so every run begins with an empty
  // separator line.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFE\x0D\x00\x0A\x00", 6));
  // The start line carries the clock's time and "ver-" plus the given version.
  EXPECT_EQ(bytes, kMark + Le(u"\r\n2012-02-25 12:30:30 Velqor启动 ver-2012022512303001\r\n"));
}

TEST_F(ProgramLogTest, ASecondRunAppendsItsSeparatorAndStartLine) {
  ASSERT_TRUE(StartProgramLog(u"v1"));
  now_ += 3600;
  // After the 3600 seconds are added, this line is stamped 13:30:30.
  WriteLog(u"Velqor正常退出");
  ProgramLog().Close();
  now_ += 86400;
  // Opening a log that already carries the mark appends to it, without a second mark.
  ASSERT_TRUE(StartProgramLog(u"v1"));
  EXPECT_EQ(LogText(LogPath()),
            "\r\n2012-02-25 12:30:30 Velqor启动 ver-v1\r\n"
            "2012-02-25 13:30:30 Velqor正常退出\r\n"
            "\r\n2012-02-26 13:30:30 Velqor启动 ver-v1\r\n");
}

TEST_F(ProgramLogTest, TheMainThreadLineFollowsWhenDebugLinesAreOn) {
  // PrintDbgLog and LogLevel=3 together add the main thread's line after the start line.
  WritePreferences("[Brenquil]\r\nPrintDbgLog=1\r\nLogLevel=3\r\n");
  LoadPreferences();
  ASSERT_TRUE(StartProgramLog(u"v2"));
  const std::vector<std::string> lines = Lines(LogText(LogPath()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "2012-02-25 12:30:30 Velqor启动 ver-v2");
  // The thread number is padded with spaces to at least five characters.
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("2012-02-25 12:30:30 线程 [ 0-9]{4}[0-9]+；起始位置 0x00000000；名称 Velqor_Main")))
      << lines[2];

  // With the level below 3 the line is not written, even with debug lines on.
  ProgramLog().Close();
  // The log is removed so the count below starts from a new file.
  fs::remove(LogPath());
  WritePreferences("[Brenquil]\r\nPrintDbgLog=1\r\n");
  LoadPreferences();
  ASSERT_TRUE(StartProgramLog(u"v2"));
  // Only the separator and the start line are written.
  EXPECT_EQ(Lines(LogText(LogPath())).size(), 2u);
}

TEST_F(ProgramLogTest, AnOldLogWithoutTheMarkIsMovedAsideUnderItsOpeningTime) {
  WriteBytes(LogPath(), "not a log of ours");
  ASSERT_TRUE(StartProgramLog(u"v3"));
  // The old file is kept byte for byte under its name plus " - " and the opening time from the
  // clock.
  EXPECT_EQ(ReadBytes(Path("store/Log/Velqor - 2012.02.25 12.30.30.log")), "not a log of ours");
  // The new log starts fresh with its mark.
  EXPECT_EQ(ReadBytes(LogPath()), kMark + Le(u"\r\n2012-02-25 12:30:30 Velqor启动 ver-v3\r\n"));
}

TEST_F(ProgramLogTest, LevelsAboveTheSettingAreNotWritten) {
  ASSERT_TRUE(StartProgramLog(u"v4"));
  // Level 3 is dropped while 2 and a negative level pass, so the default setting lies below 3.
  WriteLogLevel(3, u"level %d", 3);
  WriteLogLevel(2, u"level %d", 2);
  WriteLogLevel(-1, u"level %d", -1);
  // ChangePreferences changes the live setting without reading the file again.
  ChangePreferences([](tag_Preferences& p) { p.LogLevel = 9; });
  WriteLogLevel(9, u"level %d", 9);
  WriteLogLevel(10, u"level %d", 10);
  const std::vector<std::string> lines = Lines(LogText(LogPath()));
  // Two start lines and three messages.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "2012-02-25 12:30:30 level 2");
  EXPECT_EQ(lines[3], "2012-02-25 12:30:30 level -1");
  EXPECT_EQ(lines[4], "2012-02-25 12:30:30 level 9");
}

TEST_F(ProgramLogTest, MessagesAreDataAndLongOnesAreCut) {
  ASSERT_TRUE(StartProgramLog(u"v5"));
  // The %s and %d inside the argument are copied as text, not expanded a second time.
  WriteLog(u"ToFile error CreateFile[%s]", u"D:\\100%s%d%%.jpg");
  // The message is 1500 characters long. The line keeps 1023 of them: the 1020 a's and "bcd".
  const tstring longMessage = tstring(1020, u'a') + u"bcdefgh" + tstring(473, u'z');
  WriteLog(u"%s", longMessage);
  const std::vector<std::string> lines = Lines(LogText(LogPath()));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "2012-02-25 12:30:30 ToFile error CreateFile[D:\\100%s%d%%.jpg]");
  EXPECT_EQ(lines[3], "2012-02-25 12:30:30 " + std::string(1020, 'a') + "bcd");
}

TEST_F(ProgramLogTest, RollsOverAtOneMebibyteAfterTheLineThatReachesIt) {
  ASSERT_TRUE(StartProgramLog(u"v6"));
  // Every line carries the longest message that is written whole.
  const tstring message(CLogFile::kMaxMessageLength, u'm');
  // The bytes of one line are the 20-character time stamp with its space, the message and CR LF,
  // all times 2 for UTF-16.
  const size_t lineBytes = 2 * (20 + message.size() + 2);
  const std::string rolled = Path("store/Log/Velqor - 2012.02.25 12.30.30.log");
  now_ += 5;  // the rolled name carries the opening time, not the time of the roll-over
  int written = 0;
  // The bound of 1000 stops the loop if no roll-over ever happens.
  while (!fs::exists(rolled) && written < 1000) {
    WriteLog(u"%s", message);
    ++written;
  }
  ASSERT_TRUE(fs::exists(rolled));
  const size_t size = fs::file_size(rolled);
  // Without its mark, the rolled file is at least the limit, so it was rolled after a line reached
  // the limit.
  EXPECT_GE(size - 2, CLogFile::kProgramSizeLimit);
  // Without that last line it was under the limit, so that line is the one that crossed it.
  EXPECT_LT(size - 2 - lineBytes, CLogFile::kProgramSizeLimit);
  // The last line is stamped 12:30:35, while the file's name keeps 12:30:30.
  EXPECT_EQ(ReadBytes(rolled).substr(size - lineBytes), Le(u"2012-02-25 12:30:35 " + message + u"\r\n"));

  // The new file is begun with its mark, and takes the next line.
  EXPECT_EQ(ReadBytes(LogPath()), kMark);
  WriteLog(u"next");
  // The next line goes into the new file, after its mark.
  EXPECT_EQ(ReadBytes(LogPath()), kMark + Le(u"2012-02-25 12:30:35 next\r\n"));
}

TEST_F(ProgramLogTest, LinesOfManyThreadsStayWhole) {
  ASSERT_TRUE(StartProgramLog(u"v7"));
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      // The run of x's varies with i, so lines that were torn or mingled would break the pattern
      // checked below.
      for (int i = 0; i < 200; ++i) WriteLog(u"thread %d line %d %s", t, i, tstring(static_cast<size_t>(i % 50), u'x'));
    });
  for (auto& thread : threads) thread.join();
  const std::vector<std::string> lines = Lines(LogText(LogPath()));
  // The count is exactly the two start lines plus 1600 messages, so no line was lost or split.
  ASSERT_EQ(lines.size(), 2u + 8 * 200);
  const std::regex shape("2012-02-25 12:30:30 thread ([0-9]) line ([0-9]+) (x*)");
  std::set<std::string> seen;
  for (size_t i = 2; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, shape)) << lines[i];
    // The length of the x run must match i % 50 for the line's own i.
    EXPECT_EQ(m[3].length(), std::stoi(m[2]) % 50);
    seen.insert(m[1].str() + "/" + m[2].str());
  }
  // Every pair of thread and line number appears exactly once.
  EXPECT_EQ(seen.size(), 8u * 200);
}

// These tests use a CLogFile of their own, not the program's log.
class LogFileTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    log_.SetClock([this] { return now_; });
  }
  CLogFile log_;
  int64_t now_ = kStartTime;
};

TEST_F(LogFileTest, RollOverNamesGetACounterWithinOneSecond) {
  const std::string path = Path("diag.log");
  const tstring line = u"x";  // "2012-02-25 12:30:30 x\r\n": 23 characters, 46 bytes
  ASSERT_TRUE(log_.SetPath(platform::Utf8ToUtf16(path)));
  // A limit of three lines means the third line reaches it and triggers the roll-over.
  log_.SetSizeLimit(3 * 46);
  ASSERT_TRUE(log_.Open());
  // Nine lines fill three rolled files in turn.
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(log_.WriteLineMessage(line));
  const std::string full = kMark + Le(u"2012-02-25 12:30:30 x\r\n2012-02-25 12:30:30 x\r\n2012-02-25 12:30:30 x\r\n");
  EXPECT_EQ(ReadBytes(Path("diag - 2012.02.25 12.30.30.log")), full);
  // Further roll-overs within the same second add " (2)", " (3)" and so on before the extension.
  EXPECT_EQ(ReadBytes(Path("diag - 2012.02.25 12.30.30 (2).log")), full);
  EXPECT_EQ(ReadBytes(Path("diag - 2012.02.25 12.30.30 (3).log")), full);
  // The last roll-over leaves a new file that holds only the mark.
  EXPECT_EQ(ReadBytes(path), kMark);
}

TEST_F(LogFileTest, TheSizeCountsWhatTheFileHeldAtOpening) {
  const std::string path = Path("diag.log");
  WriteBytes(path, kMark + Le(u"2012-02-24 00:00:00 old\r\n"));  // 2 + 50 bytes
  ASSERT_TRUE(log_.SetPath(platform::Utf8ToUtf16(path)));
  // The limit equals the 52 bytes already there plus one line, so the first new line rolls the
  // file over.
  log_.SetSizeLimit(52 + 46);
  ASSERT_TRUE(log_.Open());
  ASSERT_TRUE(log_.WriteLineMessage(u"x"));
  EXPECT_TRUE(fs::exists(Path("diag - 2012.02.25 12.30.30.log")));
  EXPECT_EQ(ReadBytes(path), kMark);
}

TEST_F(LogFileTest, AClosedLogDropsLinesAndKeepsItsPath) {
  const std::string path = Path("diag.log");
  EXPECT_FALSE(log_.WriteLineMessage(u"dropped"));
  // Open fails while no path has been set.
  EXPECT_FALSE(log_.Open());  // no path yet
  ASSERT_TRUE(log_.SetPath(platform::Utf8ToUtf16(path)));
  // With a path set but the log not opened, lines are dropped and no file is created.
  EXPECT_FALSE(log_.WriteLineMessage(u"dropped"));
  EXPECT_FALSE(fs::exists(path));
  ASSERT_TRUE(log_.Open());
  // Opening a log that is already open returns true.
  EXPECT_TRUE(log_.Open());  // already open
  // The path cannot be changed while the log is open.
  EXPECT_FALSE(log_.SetPath(WidePath("other.log")));
  log_.Close();
  EXPECT_FALSE(log_.WriteLineMessage(u"dropped"));
  // Open created the file with its mark only; none of the dropped lines reached it.
  EXPECT_EQ(ReadBytes(path), kMark);

  CLogFile folder;
  fs::create_directory(dir_ / "folder.log");
  ASSERT_TRUE(folder.SetPath(WidePath("folder.log")));
  // A folder at the path makes Open fail.
  EXPECT_FALSE(folder.Open());
}

// A thread with a table of open files of its own (a reader of the store's load) writes its lines
// to the log the program has open, even after another thread rolled it over, and leaves its own
// roll-over to the others: one it made would open the next log where no other thread sees it.
TEST_F(LogFileTest, AThreadWithItsOwnFileTableWritesToTheCurrentLogAndRollsNothingOver) {
  const std::string path = Path("diag.log");
  const std::string line = Le(u"2012-02-25 12:30:30 x\r\n");  // 46 bytes
  ASSERT_TRUE(log_.SetPath(platform::Utf8ToUtf16(path)));
  log_.SetSizeLimit(3 * 46);
  ASSERT_TRUE(log_.Open());
  std::promise<bool> taken;
  std::promise<void> rolledOver;
  std::thread reader([&] {
    // Reports whether this thread got a file table of its own; the test is skipped when it did
    // not.
    taken.set_value(platform::TakeOwnFileTable());
    rolledOver.get_future().wait();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(log_.WriteLineMessage(u"x"));
  });
  // Even when skipping, the reader is released and joined so that no thread is left waiting.
  if (!taken.get_future().get()) {
    rolledOver.set_value();
    reader.join();
    GTEST_SKIP() << "the system gives no thread a table of its own here";
  }
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(log_.WriteLineMessage(u"x"));  // the third rolls over
  // The reader writes its three lines only after the roll-over. They go to the new file, and the
  // reader does not roll it over even when it reaches the limit.
  rolledOver.set_value();
  reader.join();
  ASSERT_TRUE(log_.WriteLineMessage(u"x"));  // past the limit already: written, then rolled over
  EXPECT_EQ(ReadBytes(Path("diag - 2012.02.25 12.30.30.log")), kMark + line + line + line);
  // The second file holds the reader's three lines plus the main thread's line, after which the
  // main thread rolled it over.
  EXPECT_EQ(ReadBytes(Path("diag - 2012.02.25 12.30.30 (2).log")), kMark + line + line + line + line);
  EXPECT_EQ(ReadBytes(path), kMark);
}

TEST_F(LogFileTest, AOneByteFileIsAppendedTo) {
  const std::string path = Path("diag.log");
  WriteBytes(path, "?");
  ASSERT_TRUE(log_.SetPath(platform::Utf8ToUtf16(path)));
  ASSERT_TRUE(log_.Open());
  ASSERT_TRUE(log_.WriteLine(u"n=%d", 5));
  // A one-byte file is too short to hold the mark; it is kept and the line is appended after its
  // byte, with no mark added.
  EXPECT_EQ(ReadBytes(path), "?" + Le(u"2012-02-25 12:30:30 n=5\r\n"));
}

}  // namespace
