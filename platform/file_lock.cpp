#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

std::unique_ptr<FileLock> FileLock::TryLock(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A lock file on a store that cannot be written is still a lock.
  if (fd < 0 && errno != ENOENT) {
    const int cannotCreate = errno;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // No lock file to fall back on: the reason is why it could not be made.
    if (fd < 0 && errno == ENOENT) errno = cannotCreate;
  }
  if (fd < 0) return nullptr;
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() { ::close(fd_); }  // closing the descriptor gives the lock back

}  // namespace platform
