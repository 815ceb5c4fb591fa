/*
 * Each candidate name is tried with an atomic no-replace rename. Only when the file system refuses
 * that flag does the code fall back to checking the name with lstat and then doing a plain rename.
 */
#include "platform/rename_aside.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform {

std::optional<std::string> RenameAside(const std::string& from, const std::string& stem, const std::string& extension) {
  for (int counter = 1; counter < 1000; ++counter) {
    // Counter 1 gives the bare name. With stem "log" and extension ".txt", counter 3 gives "log
    // (3).txt".
    const std::string to = counter == 1 ? stem + extension : stem + " (" + std::to_string(counter) + ")" + extension;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
    if (errno == EEXIST) continue;
    // Errors other than the flag being unsupported end the attempt, with errno left as the rename
    // set it.
    if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
    // A file system without the no-replace flag: look first.
    struct stat st {};
    // lstat counts a dangling symbolic link as a taken name too.
    if (::lstat(to.c_str(), &st) == 0) continue;
    if (::rename(from.c_str(), to.c_str()) == 0) return to;
    return std::nullopt;
  }
  // All 999 candidates were taken.
  errno = EEXIST;
  return std::nullopt;
}

}  // namespace platform
