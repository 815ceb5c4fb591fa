#include "platform/thread_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace platform {
namespace {

using FileId = std::pair<dev_t, ino_t>;

// The file behind a descriptor of the calling thread's table; nothing for a number naming none.
std::optional<FileId> FileBehind(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// A file of its own in the temporary folder, removed at the end.
struct TempFile {
  TempFile() {
    const int fd = ::mkstemp(path.data());
    EXPECT_GE(fd, 0);
    id = FileBehind(fd).value_or(FileId{});
    ::close(fd);
  }
  ~TempFile() { ::unlink(path.c_str()); }
  int Open() const { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
  std::string path = "/tmp/velqor_thread_files_XXXXXX";
  FileId id;
};

// What the load's readers rely on: a file opened before the take (the folder they read from) is
// theirs too; what they open is nobody else's, and what others open afterwards is not theirs.
TEST(ThreadFiles, AThreadWithATableOfItsOwnKeepsTheFilesOpenedBeforeAndItsOwnToItself) {
  const TempFile before, inThread, after;
  const int beforeFd = before.Open();
  ASSERT_GE(beforeFd, 0);
  std::promise<int> opened;   // the thread's own descriptor; -1 when it got no table of its own
  std::promise<int> openedAfter;
  std::optional<FileId> beforeSeen, ownSeen, afterSeen;
  bool hadOwn = false;
  std::thread thread([&] {
    if (!TakeOwnFileTable()) {
      opened.set_value(-1);
      return;
    }
    hadOwn = HasOwnFileTable();
    beforeSeen = FileBehind(beforeFd);
    const int own = inThread.Open();
    ownSeen = FileBehind(own);
    opened.set_value(own);
    afterSeen = FileBehind(openedAfter.get_future().get());
    ::close(own);
  });
  const int own = opened.get_future().get();
  if (own < 0) {
    thread.join();
    ::close(beforeFd);
    GTEST_SKIP() << "the system gives no thread a table of its own here";
  }
  EXPECT_NE(FileBehind(own), inThread.id) << "the thread's file is in the process's table";
  const int afterFd = after.Open();
  openedAfter.set_value(afterFd);
  thread.join();
  EXPECT_TRUE(hadOwn);
  EXPECT_FALSE(HasOwnFileTable());
  EXPECT_EQ(beforeSeen, before.id);
  EXPECT_EQ(ownSeen, inThread.id);
  EXPECT_NE(afterSeen, after.id) << "a file opened after the take reached the thread";
  EXPECT_EQ(FileBehind(afterFd), after.id);
  ::close(afterFd);
  ::close(beforeFd);
}

}  // namespace
}  // namespace platform
