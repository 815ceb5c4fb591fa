/*
 * Maps the program's path text to native paths and wraps whole-file reads and writes, file-time
 * lookups and folder scans around POSIX calls. Writes go through the platform's atomic writer, and
 * text passes through the system code page conversion.
 */
#include "velqor/foundation/text_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/text_convert.h"
#include "velqor/foundation/system_reason.h"

bool WriteWholeFile(tstring_view file, std::string_view bytes) {
  return platform::WriteFileAtomic(NativePath(file), bytes);
}

bool ToFile(tstring_view file, tstring_view text) {
  const std::string bytes = ToMultiChars(text);
  // An empty encoding means empty text, so the file is removed rather than written empty.
  if (bytes.empty()) return ::unlink(NativePath(file).c_str()) == 0;
  if (WriteWholeFile(file, bytes)) return true;
  const int error = errno;  // the caller tells the seller why
  WriteLogLevel(3, u"ToFile error CreateFile[%s]", GetSystemErrorText(error));
  // Restored because logging may itself change errno before the caller reads it.
  errno = error;
  return false;
}

std::optional<tstring> ReadAnsiTextFile(tstring_view file, platform::ReadFailure* why) {
  std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(file), why);
  if (!bytes) return std::nullopt;
  tstring text = ToTChars(*bytes);
  // An empty file, or bytes that decode to nothing, count as no text.
  if (text.empty()) return std::nullopt;
  return text;
}

bool GetFileWriteTime(tstring_view file) {
  const int fd = ::open(NativePath(file).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // True only for a regular file; a folder can be opened read-only too but fails this test.
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return ok;
}

std::optional<SystemTime> GetFileWriteSystemTime(tstring_view file) {
  struct stat st {};
  if (::stat(NativePath(file).c_str(), &st) != 0) return std::nullopt;
  std::tm utc{};
  if (!::gmtime_r(&st.st_mtim.tv_sec, &utc)) return std::nullopt;
  SystemTime record;
  // The tm fields count years from 1900 and months from 0.
  record.year = static_cast<uint16_t>(utc.tm_year + 1900);
  record.month = static_cast<uint16_t>(utc.tm_mon + 1);
  record.dayOfWeek = static_cast<uint16_t>(utc.tm_wday);
  record.day = static_cast<uint16_t>(utc.tm_mday);
  record.hour = static_cast<uint16_t>(utc.tm_hour);
  record.minute = static_cast<uint16_t>(utc.tm_min);
  record.second = static_cast<uint16_t>(utc.tm_sec);
  // Nanoseconds are cut to milliseconds: 123456789 ns becomes 123.
  record.milliseconds = static_cast<uint16_t>(st.st_mtim.tv_nsec / 1000000);
  return record;
}

size_t CountFiles(tstring_view folder, tstring_view pattern) {
  const std::string base = NativePath(folder);
  const std::string wildcard = NativePath(pattern);
  DIR* dir = ::opendir(base.c_str());
  if (!dir) return 0;
  size_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (::fnmatch(wildcard.c_str(), entry->d_name, 0) != 0) continue;
    struct stat st {};
    // Flags 0 follows symbolic links, so a link to a regular file counts. "." and ".." can match
    // "*", but they are folders and are skipped here.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) ++count;
  }
  ::closedir(dir);
  return count;
}
