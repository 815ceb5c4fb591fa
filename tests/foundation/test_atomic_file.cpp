// The one atomic writer and the whole-file reader.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "test_folders_support.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;

// The two readers of an open folder's files, which must read alike.
using FolderReader = bool (*)(int, const char*, std::string&, platform::ReadFailure*);
const std::pair<const char*, FolderReader> kFolderReaders[] = {{"asks first", platform::ReadWholeFileAt},
                                                                {"reads first", platform::ReadListedFileAt}};

class AtomicFile : public TempFolderTest {
 protected:
  // Names in the folder, so a left-over temporary file shows.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  // Runs the write in a child whose file-size limit lets only 10 bytes through, so the write
  // stops half-way as on a full disk. True when the writer reported the failure.
  bool WriteWithShortDisk(const std::string& path, const std::string& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{10, 10};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const bool written = platform::WriteFileAtomic(path, bytes);
      ::_exit(written ? 1 : (errno == EFBIG ? 0 : 2));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

TEST_F(AtomicFile, WritesANewFileAndReplacesAnOldOne) {
  const std::string path = Path("goods.csv");
  ASSERT_TRUE(platform::WriteFileAtomic(path, std::string("first\0bytes", 11)));
  EXPECT_EQ(ReadBytes(path), std::string("first\0bytes", 11));
  ASSERT_TRUE(platform::WriteFileAtomic(path, "second"));
  EXPECT_EQ(ReadBytes(path), "second");
  ASSERT_TRUE(platform::WriteFileAtomic(path, ""));
  EXPECT_EQ(ReadBytes(path), "");
  EXPECT_EQ(Entries(), std::set<std::string>{"goods.csv"});
}

TEST_F(AtomicFile, AReplacedFileKeepsItsPermissions) {
  const std::string path = Path("Preferences.ini");
  WriteBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_TRUE(platform::WriteFileAtomic(path, "new"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicFile, AWriteCutShortLeavesTheOldFileWholeAndNoTemporaryFile) {
  const std::string path = Path("tb_users.xml");
  WriteBytes(path, "the old accounts");
  EXPECT_TRUE(WriteWithShortDisk(path, std::string(100, 'x')));
  EXPECT_EQ(ReadBytes(path), "the old accounts");
  EXPECT_EQ(Entries(), std::set<std::string>{"tb_users.xml"});
}

TEST_F(AtomicFile, AWriteCutShortLeavesNoNewFile) {
  EXPECT_TRUE(WriteWithShortDisk(Path("new.csv"), std::string(100, 'x')));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(AtomicFile, FailuresAreReportedWithTheirCause) {
  errno = 0;
  EXPECT_FALSE(platform::WriteFileAtomic(Path("no/such/folder.txt"), "x"));
  EXPECT_EQ(errno, ENOENT);

  std::filesystem::create_directory(dir_ / "folder");
  EXPECT_FALSE(platform::WriteFileAtomic(Path("folder"), "x"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
  EXPECT_EQ(Entries(), std::set<std::string>{"folder"});

  EXPECT_FALSE(platform::WriteFileAtomic("", "x"));
  EXPECT_FALSE(platform::WriteFileAtomic(Path("trailing/"), "x"));
}

TEST_F(AtomicFile, ABatchLandsEachChangeOnItsOwnAndLeavesNoTemporaryFile) {
  WriteBytes(Path("old.csv"), "old");
  WriteBytes(Path("gone.html"), "description");
  std::filesystem::create_directory(dir_ / "folder");
  struct Case {
    std::string name;
    std::optional<std::string> bytes;  // none: delete
    int error;
    std::optional<std::string> after;  // the file's bytes after; none: no such file
  };
  const Case cases[] = {
      {"new.csv", "new", 0, "new"},
      {"old.csv", "replaced", 0, "replaced"},
      {"gone.html", std::nullopt, 0, std::nullopt},
      {"never.html", std::nullopt, 0, std::nullopt},  // a file that is not there is no failure to delete
      {"no/such/folder.csv", "x", ENOENT, std::nullopt},
      {"folder", "x", EISDIR, std::nullopt},
  };
  std::vector<platform::AtomicFileChange> changes;
  for (const Case& c : cases) {
    platform::AtomicFileChange& change = changes.emplace_back();
    change.path = Path(c.name);
    if (c.bytes) change.bytes = *c.bytes;
    change.error = -1;
  }
  platform::WriteFilesAtomic(changes, 4);
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(changes[i].error, cases[i].error);
    if (cases[i].name == "folder") continue;
    const std::optional<std::string> bytes = platform::ReadWholeFile(Path(cases[i].name));
    EXPECT_EQ(bytes, cases[i].after);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
  EXPECT_EQ(Entries(), (std::set<std::string>{"folder", "new.csv", "old.csv"}));
}

TEST_F(AtomicFile, ReadsTheWholeFile) {
  std::string bytes(200000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  WriteBytes(Path("big.bin"), bytes);
  platform::ReadFailure why = platform::ReadFailure::kUnreadable;
  const std::optional<std::string> read = platform::ReadWholeFile(Path("big.bin"), &why);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, bytes);
  EXPECT_EQ(why, platform::ReadFailure::kNone);
}

TEST_F(AtomicFile, ReadTellsAMissingFileFromAnUnreadableOne) {
  std::filesystem::create_directory(dir_ / "folder");
  WriteBytes(Path("plain"), "x");
  struct Case {
    std::string name;
    platform::ReadFailure expected;
  };
  for (const Case& c : {Case{"missing.txt", platform::ReadFailure::kMissing},
                        Case{"plain/below", platform::ReadFailure::kMissing},
                        Case{"folder", platform::ReadFailure::kUnreadable}}) {
    platform::ReadFailure why = platform::ReadFailure::kNone;
    EXPECT_FALSE(platform::ReadWholeFile(Path(c.name), &why)) << c.name;
    EXPECT_EQ(why, c.expected) << c.name;
  }
  const std::optional<std::string> empty = (WriteBytes(Path("empty"), ""), platform::ReadWholeFile(Path("empty")));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// Reading files of an open folder one after the other into one buffer: each read gives exactly
// its file, whatever the buffer held before; a failed read tells why, as the reader by path does.
// The reader of listed files reads before it asks what a file is: a file larger than the buffer's
// room, a folder, a device or a pipe in a listed file's place must come out as from the reader that
// asks first (a device refused, not read without end; a pipe never waited on).
TEST_F(AtomicFile, ReadsTheFilesOfAnOpenFolderIntoOneBuffer) {
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteBytes(Path("big.bin"), big);
  WriteBytes(Path("small.csv"), "abc");
  WriteBytes(Path("empty"), "");
  std::string room(4096, 'r');  // exactly a fresh buffer's room: the read that fills it is not the end
  WriteBytes(Path("room.csv"), room);
  std::filesystem::create_directory(dir_ / "folder");
  std::filesystem::create_symlink("/dev/zero", dir_ / "zero.csv");
  ASSERT_EQ(::mkfifo(Path("pipe.csv").c_str(), 0600), 0);
  const int folder = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  for (const auto& [readerName, read] : kFolderReaders) {
    SCOPED_TRACE(readerName);
    std::string buffer = "held before";
    platform::ReadFailure why = platform::ReadFailure::kUnreadable;
    ASSERT_TRUE(read(folder, "small.csv", buffer, &why));
    EXPECT_EQ(buffer, "abc");
    EXPECT_EQ(why, platform::ReadFailure::kNone);
    ASSERT_TRUE(read(folder, "room.csv", buffer, &why));
    EXPECT_EQ(buffer, room);
    ASSERT_TRUE(read(folder, "big.bin", buffer, &why));
    EXPECT_EQ(buffer, big);
    ASSERT_TRUE(read(folder, "small.csv", buffer, &why));
    EXPECT_EQ(buffer, "abc");
    ASSERT_TRUE(read(folder, "empty", buffer, &why));
    EXPECT_EQ(buffer, "");
    EXPECT_FALSE(read(folder, "missing.csv", buffer, &why));
    EXPECT_EQ(why, platform::ReadFailure::kMissing);
    EXPECT_FALSE(read(folder, "folder", buffer, &why));
    EXPECT_EQ(why, platform::ReadFailure::kUnreadable);
    EXPECT_FALSE(read(folder, "zero.csv", buffer, &why));
    EXPECT_EQ(why, platform::ReadFailure::kUnreadable);
    // A pipe nobody writes to: refused by the reader that asks, nothing from the one that reads;
    // neither waits.
    const bool gave = read(folder, "pipe.csv", buffer, &why);
    if (gave) {
      EXPECT_EQ(buffer, "");
    } else {
      EXPECT_EQ(why, platform::ReadFailure::kUnreadable);
    }
  }
  ::close(folder);
}

// A file whose size the system does not tell (0 in its status) is still read to its end.
// Reading a folder's files leaves their access times alone (a start reads every goods file, and
// stamping each would write every file's inode); a file of another owner, whose time only its
// owner may leave alone, reads all the same.
TEST_F(AtomicFile, ReadingAFoldersFilesLeavesTheirAccessTimes) {
  const std::string path = Path("goods.csv");
  WriteBytes(path, "abc");
  // Read last long before it was written: the first read after that is one the system stamps.
  const auto setReadLongAgo = [&] {
    const timespec times[2] = {{946684800, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  const auto accessTime = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_atim.tv_sec;
  };
  setReadLongAgo();
  ASSERT_TRUE(platform::ReadWholeFile(path));
  if (accessTime() == 946684800) GTEST_SKIP() << "this file system stamps no read";

  const int folder = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  for (const auto& [readerName, read] : kFolderReaders) {
    SCOPED_TRACE(readerName);
    setReadLongAgo();
    std::string bytes;
    ASSERT_TRUE(read(folder, "goods.csv", bytes, nullptr));
    EXPECT_EQ(bytes, "abc");
    EXPECT_EQ(accessTime(), 946684800);
  }

  // Another user (the child drops root, which may leave any file's time alone) is refused that
  // and reads the file as usual.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                         std::filesystem::perms::others_exec);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::others_read);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::getuid() != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    std::string first, second;
    const bool read = platform::ReadWholeFileAt(folder, "goods.csv", first, nullptr) &&
                      platform::ReadListedFileAt(folder, "goods.csv", second, nullptr);
    ::_exit(read && first == "abc" && second == "abc" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(folder);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "not run as root: no other user to be";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "another owner's file did not read";
}

TEST_F(AtomicFile, ReadsAFileThatTellsNoSize) {
  const std::optional<std::string> status = platform::ReadWholeFile("/proc/self/status");
  ASSERT_TRUE(status);
  EXPECT_NE(status->find("Name:"), std::string::npos);
  EXPECT_NE(status->find("Pid:"), std::string::npos);
}

}  // namespace

namespace {

// The names the writer gives its temporary files, and names that only look like them.
TEST(AtomicWriteTempName, OnlyTheWritersOwnNamesCount) {
  const struct {
    const char* name;
    bool temp;
  } cases[] = {
      {".123.csv.4242.0.18f3a9c.tmp", true},
      {".tb_users.xml.1.17.ab.tmp", true},
      {".Preferences.ini.99.3.0.tmp", true},
      {"123.csv.4242.0.18f3a9c.tmp", false},  // no leading dot
      {".123.csv.4242.0.18f3a9c", false},     // no ".tmp"
      {".123.csv.42x2.0.18f3a9c.tmp", false}, // not a process id
      {".123.csv.4242.0.18F3A9C.tmp", false}, // the tick is lower-case hexadecimal
      {"..4242.0.1.tmp", false},              // no target name
      {".notes.tmp", false},
      {"~0001002a.tmp", false},               // the program's own temporary files
  };
  for (const auto& c : cases) EXPECT_EQ(platform::IsAtomicWriteTempName(c.name), c.temp) << c.name;
}

// A process id that is not this test's.
std::string SweepTestOtherProcessId() { return std::to_string(::getpid() + 1); }

TEST_F(AtomicFile, LeftoversOfInterruptedWritesAreRemovedInEveryFolderBelow) {
  std::filesystem::create_directories(Path("data/店铺/Goods"));
  const std::string other = SweepTestOtherProcessId();
  WriteBytes(Path(".a.ini." + other + ".0.1.tmp"), "half");
  WriteBytes(Path("data/店铺/Goods/.123.csv." + other + ".0.18f3a9c.tmp"), "half");
  WriteBytes(Path("data/店铺/Goods/123.csv"), "whole");
  WriteBytes(Path("data/.notes.tmp"), "the seller's");
  ASSERT_TRUE(platform::WriteFileAtomic(Path("data/店铺/Goods/124.csv"), "whole"));

  EXPECT_EQ(platform::RemoveAtomicWriteLeftovers(dir_.string()), 2);
  EXPECT_EQ(Entries(), (std::set<std::string>{"data"}));
  EXPECT_EQ(ReadBytes(Path("data/店铺/Goods/123.csv")), "whole");
  EXPECT_EQ(ReadBytes(Path("data/店铺/Goods/124.csv")), "whole");
  EXPECT_EQ(ReadBytes(Path("data/.notes.tmp")), "the seller's");
  EXPECT_FALSE(std::filesystem::exists(Path("data/店铺/Goods/.123.csv." + other + ".0.18f3a9c.tmp")));
}

// The sweep may run while this process writes: a temporary file named with this process's id and
// made since it began is a write under way and stays; one with the same id from before it began
// was left by an earlier process that had the id, and goes, as does one of another process.
TEST_F(AtomicFile, TheSweepKeepsOnlyThisProcesssOwnWritesUnderWay) {
  const std::string own = std::to_string(::getpid());
  const struct {
    std::string name;
    bool beforeThisProcess;
    bool kept;
  } cases[] = {
      {".1.csv." + own + ".3.ab.tmp", false, true},
      {".2.csv." + own + ".0.ab.tmp", true, false},
      {".3.csv." + SweepTestOtherProcessId() + ".3.ab.tmp", false, false},
      {".4.csv." + own + "1.3.ab.tmp", false, false},  // another id that starts with this one
  };
  for (const auto& c : cases) {
    WriteBytes(Path(c.name), "half");
    if (!c.beforeThisProcess) continue;
    const timespec earlier[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(c.name).c_str(), earlier, 0), 0);
  }
  EXPECT_EQ(platform::RemoveAtomicWriteLeftovers(dir_.string()), 3);
  for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(Path(c.name)), c.kept) << c.name;
}

}  // namespace
