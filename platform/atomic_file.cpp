#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {

// Closes the descriptor and removes the temporary file, keeping the errno of the failure.
void Abandon(int fd, const std::string& tempPath) {
  const int saved = errno;
  if (fd >= 0) ::close(fd);
  ::unlink(tempPath.c_str());
  errno = saved;
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

constexpr char kTempExtension[] = ".tmp";

// A name beside the target that no other writer of this or another process picks at once:
// "." + the target's name + ".<process id>.<counter>.<hexadecimal tick>.tmp".
std::string TempNameFor(const std::string& folder, const std::string& base) {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%d.%u.%llx.tmp", static_cast<int>(::getpid()), counter.fetch_add(1),
                static_cast<unsigned long long>(now));
  return folder + "." + base + suffix;
}

// Strips ".<characters of `allowed`>" from the end of `name`; false when it does not end so.
bool StripPart(std::string_view& name, std::string_view allowed) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
  if (name.substr(dot + 1).find_first_not_of(allowed) != std::string_view::npos) return false;
  name = name.substr(0, dot);
  return true;
}

// The folder part of a path, with its closing slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::atomic<FlushSeam> flushSeam{nullptr};

void FlushThroughSeam(const std::string& path) {
  if (const FlushSeam seam = flushSeam.load(std::memory_order_acquire)) seam(path);
}

// The bytes in a new temporary file beside the target, flushed to disk and closed; a target that
// is replaced lends it its permissions. 0 with `tempPath` naming it, else the errno of the
// failure with nothing left behind.
int WriteTemporary(const std::string& path, std::string_view bytes, std::string& tempPath) {
  if (path.empty() || path.back() == '/') return EINVAL;
  const std::string folder = FolderOf(path);
  const std::string base = path.substr(folder.size());
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tempPath = TempNameFor(folder, base);
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return errno;

  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

  const bool written = WriteAll(fd, bytes);
  if (written) FlushThroughSeam(path);
  if (!written || ::fsync(fd) != 0) {
    Abandon(fd, tempPath);
    return errno;
  }
  if (::close(fd) != 0) {
    Abandon(-1, tempPath);
    return errno;
  }
  return 0;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // durability of the rename only; the replacement itself already happened
  ::close(fd);
}

// How a reader learns what it opened.
enum class SizeFirst {
  kAsk,   // the file's kind and size asked before reading
  kRead,  // read first, into the room the buffer has; asked only when the file fills that room
};

// Reads the opened file (`fd`, closed here; below 0 when it could not be opened) to its end into
// `bytes`, straight into its memory.
bool ReadOpenedFile(int fd, std::string& bytes, ReadFailure* why, SizeFirst sizeFirst = SizeFirst::kAsk) {
  auto fail = [why](ReadFailure kind) {
    if (why) *why = kind;
    return false;
  };
  if (fd < 0) return fail(errno == ENOENT || errno == ENOTDIR ? ReadFailure::kMissing : ReadFailure::kUnreadable);
  // A folder or a device in the file's place is refused, with errno saying so for the caller's
  // message; a file's size gives the room it needs (one byte more: the read that finds the end
  // needs some).
  const auto askKindAndSize = [&](size_t& room) {
    struct stat st {};
    const bool statFailed = ::fstat(fd, &st) != 0;
    if (!statFailed && S_ISREG(st.st_mode)) {
      room = static_cast<size_t>(st.st_size) + 1;
      return true;
    }
    const int error = statFailed ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    bytes.clear();
    errno = error;
    return false;
  };
  size_t size = 0;
  bool asked = sizeFirst == SizeFirst::kAsk;
  if (asked) {
    size_t room = 0;
    if (!askKindAndSize(room)) return fail(ReadFailure::kUnreadable);
    bytes.resize(room);
  } else {
    // Room for a small file, whatever the buffer grew to before: a buffer made larger by one
    // big file would otherwise have all its room cleared for each small file after it.
    constexpr size_t kFirstRoom = 4096;
    bytes.resize(kFirstRoom);
  }
  for (;;) {
    if (size == bytes.size()) {
      size_t room = 0;
      if (!asked) {
        // A file that fills the room is asked what it is before it is read on: a device put in a
        // listed file's place would give bytes without end.
        asked = true;
        if (!askKindAndSize(room)) return fail(ReadFailure::kUnreadable);
      }
      bytes.resize(std::max({room, size * 2, size_t(4096)}));  // it grew since, or tells no size
    }
    const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      bytes.clear();
      errno = error;
      return fail(ReadFailure::kUnreadable);
    }
    if (n == 0) break;
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(size);
  if (why) *why = ReadFailure::kNone;
  return true;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, ReadFailure* why) {
  std::string bytes;
  if (!ReadOpenedFile(::open(path.c_str(), O_RDONLY | O_CLOEXEC), bytes, why)) return std::nullopt;
  return bytes;
}

namespace {

// A file of a folder, opened for reading without waiting: a pipe in a file's place is then refused
// (or, put there since the listing, gives what it holds) instead of holding the reader until
// someone writes to it. A plain file opens and reads the same either way.
//
// Its access time is left as it is. These readers read a whole folder of the program's own files
// at each start, and the system stamps a file's first read after it was written (a write of the
// file's inode each): after a job that rewrote 100,000 goods files, the next start would write
// 100,000 inodes. Nothing reads those times. Only the file's owner may ask for that; anyone else
// reads it as usual, and once refused this process asks no more (a store of another owner would
// otherwise cost two opens a file).
std::atomic<bool> accessTimesKept{true};

int OpenInFolder(int folder, const char* name) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  if (accessTimesKept.load(std::memory_order_relaxed)) {
    const int fd = ::openat(folder, name, kFlags | O_NOATIME);
    if (fd >= 0 || errno != EPERM) return fd;
    accessTimesKept.store(false, std::memory_order_relaxed);
  }
  return ::openat(folder, name, kFlags);
}

}  // namespace

bool ReadWholeFileAt(int folder, const char* name, std::string& bytes, ReadFailure* why) {
  return ReadOpenedFile(OpenInFolder(folder, name), bytes, why);
}

bool ReadListedFileAt(int folder, const char* name, std::string& bytes, ReadFailure* why) {
  return ReadOpenedFile(OpenInFolder(folder, name), bytes, why, SizeFirst::kRead);
}

namespace {

// The process id a temporary file's name carries; nothing for a name the writer does not give.
std::optional<std::string_view> TempNameProcess(std::string_view name) {
  constexpr std::string_view kDigits = "0123456789";
  constexpr std::string_view kHex = "0123456789abcdef";
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kTempExtension)) return std::nullopt;
  name.remove_suffix(sizeof kTempExtension - 1);
  if (!StripPart(name, kHex) || !StripPart(name, kDigits)) return std::nullopt;
  const std::string_view withProcess = name;
  if (!StripPart(name, kDigits) || name.size() <= 1) return std::nullopt;
  return withProcess.substr(name.size() + 1);
}

// When this process began, on the clock files are stamped with (taken as its objects are made,
// before any of its writes). The kernel stamps files from its coarse clock, which lags the fine
// one by up to a tick: read against the fine clock, a file written in the first milliseconds would
// look older than the process and be swept while it is being written.
const timespec kProcessStart = [] {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}();

// A temporary file of a write of this process that may still be under way: named with this
// process's id and changed since the process began. One with the id of an earlier process that
// had the same id was last changed before this one began.
bool IsOwnWriteUnderWay(std::string_view process, const std::filesystem::path& path) {
  if (process != std::to_string(::getpid())) return false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return true;  // gone, or not to be judged: left alone
  const timespec& changed = st.st_mtim;
  return changed.tv_sec > kProcessStart.tv_sec ||
         (changed.tv_sec == kProcessStart.tv_sec && changed.tv_nsec >= kProcessStart.tv_nsec);
}

}  // namespace

bool IsAtomicWriteTempName(std::string_view name) { return TempNameProcess(name).has_value(); }

int RemoveAtomicWriteLeftovers(const std::string& folder) {
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                   error);
  int removed = 0;
  for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::error_code kindError;
    if (!it->is_regular_file(kindError) || it->is_symlink(kindError)) continue;
    const std::string name = it->path().filename().string();
    const std::optional<std::string_view> process = TempNameProcess(name);
    if (!process || IsOwnWriteUnderWay(*process, it->path())) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

void SetFlushSeam(FlushSeam seam) { flushSeam.store(seam, std::memory_order_release); }

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  std::string tempPath;
  if (const int error = WriteTemporary(path, bytes, tempPath)) {
    errno = error;
    return false;
  }
  if (::rename(tempPath.c_str(), path.c_str()) != 0) {
    Abandon(-1, tempPath);
    return false;
  }
  SyncFolder(FolderOf(path));
  return true;
}

void WriteFilesAtomic(std::span<AtomicFileChange> changes, unsigned threads) {
  // The flushes are what the disk waits for: issued together, the file system commits them
  // together.
  std::vector<std::string> temporaries(changes.size());
  std::atomic<size_t> next{0};
  const auto writeTemporaries = [&] {
    for (size_t i; (i = next.fetch_add(1)) < changes.size();) {
      AtomicFileChange& change = changes[i];
      change.error = change.bytes ? WriteTemporary(change.path, *change.bytes, temporaries[i]) : 0;
    }
  };
  std::vector<std::thread> helpers;
  const size_t wanted = std::min<size_t>(std::max(threads, 1u), changes.size());
  for (size_t i = 1; i < wanted; ++i) {
    try {
      helpers.emplace_back(writeTemporaries);
    } catch (const std::system_error&) {
      break;  // the threads there are (and this one) do the rest
    }
  }
  writeTemporaries();
  for (std::thread& helper : helpers) helper.join();

  std::vector<std::string> folders;
  for (size_t i = 0; i < changes.size(); ++i) {
    AtomicFileChange& change = changes[i];
    if (change.error != 0) continue;
    if (change.bytes) {
      if (::rename(temporaries[i].c_str(), change.path.c_str()) != 0) {
        change.error = errno;
        Abandon(-1, temporaries[i]);
        continue;
      }
    } else if (change.path.empty() || change.path.back() == '/') {
      change.error = EINVAL;
      continue;
    } else if (::unlink(change.path.c_str()) != 0) {
      if (errno != ENOENT) change.error = errno;
      continue;
    }
    folders.push_back(FolderOf(change.path));
  }
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  for (const std::string& folder : folders) SyncFolder(folder);
}

}  // namespace platform
