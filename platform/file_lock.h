#pragma once
// An exclusive lock on a file, held for as long as the object lives. The system drops it when the
// process ends in any way, so a crash leaves no stale lock behind; a second holder in this or
// another process is refused at once.
#include <memory>
#include <string>

namespace platform {

class FileLock {
 public:
  // Locks the file, made when missing (an existing one that cannot be written to is locked
  // all the same). Null when it cannot be opened or another holder has it; errno then holds the
  // cause, EWOULDBLOCK for a lock held elsewhere.
  static std::unique_ptr<FileLock> TryLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace platform
