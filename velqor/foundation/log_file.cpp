#include "velqor/foundation/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/codepage.h"
#include "platform/rename_aside.h"
#include "platform/thread_files.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/preferences.h"

namespace {

int64_t SystemClock() { return static_cast<int64_t>(::time(nullptr)); }

bool LogLocalTime(int64_t seconds, std::tm& out) {
  const time_t t = static_cast<time_t>(seconds);
  return ::localtime_r(&t, &out) != nullptr;
}

// Bytes written, even when the write stops early.
size_t WriteBytes(int fd, const std::string& bytes, bool& failed) {
  size_t done = 0;
  failed = false;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = true;
      break;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace

CLogFile::CLogFile() : clock_(SystemClock) {}

CLogFile::~CLogFile() { Close(); }

bool CLogFile::SetPath(tstring_view path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ >= 0) return false;
  path_.assign(path);
  return true;
}

void CLogFile::SetSizeLimit(uint32_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  sizeLimit_ = bytes;
}

void CLogFile::SetClock(Clock clock) {
  std::lock_guard<std::mutex> lock(mutex_);
  clock_ = clock ? std::move(clock) : Clock(SystemClock);
}

bool CLogFile::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  return OpenLocked();
}

void CLogFile::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLocked();
}

bool CLogFile::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fd_ >= 0;
}

bool CLogFile::Write(tstring_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  return WriteLocked(text);
}

bool CLogFile::WriteLineMessage(tstring_view message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (fd_ < 0) return false;
  std::tm local{};
  if (!LogLocalTime(clock_(), local)) local = std::tm{};
  const tstring line = platform::Format(u"%04d-%02d-%02d %02d:%02d:%02d %s\r\n", local.tm_year + 1900,
                                        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                                        message.substr(0, kMaxMessageLength));
  return WriteLocked(line);
}

bool CLogFile::OpenLocked() {
  if (fd_ >= 0) return true;
  // A descriptor opened in a thread's own table of files would be no file, or another one, for
  // every other thread.
  if (path_.empty() || platform::HasOwnFileTable()) return false;
  const std::string native = NativePath(path_);
  const int fd = ::open(native.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  openTime_ = clock_();
  size_ = st.st_size > static_cast<off_t>(kNoLimit) ? kNoLimit : static_cast<uint32_t>(st.st_size);
  if (st.st_size == 0) {
    bool failed = false;
    WriteBytes(fd_, "\xFF\xFE", failed);  // the mark is not counted in the size
    return true;
  }
  if (st.st_size >= 2) {
    unsigned char head[2] = {0, 0};
    if (::pread(fd_, head, 2, 0) == 2 && !(head[0] == 0xFF && head[1] == 0xFE) && !rollingOver_) {
      // Not a log of ours: keep it under its dated name and begin a fresh one.
      rollingOver_ = true;
      const bool opened = RollOverLocked();
      rollingOver_ = false;
      return opened;
    }
  }
  return true;  // a one-byte file, or one whose head cannot be read, is appended to
}

void CLogFile::CloseLocked() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  openTime_ = 0;
}

bool CLogFile::WriteLocked(tstring_view text) {
  if (fd_ < 0) return false;
  // On a thread with a table of open files of its own, the log's number may name another file
  // than the log, or none: the line goes through a descriptor of this thread's own, let go at
  // once. A roll-over would open the next log there, where no other thread sees it: the next line
  // of a thread that shares the program's table makes it.
  const bool ownTable = platform::HasOwnFileTable();
  const int fd = ownTable ? ::open(NativePath(path_).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) : fd_;
  if (fd < 0) return false;
  bool failed = false;
  const size_t written = WriteBytes(fd, platform::Utf16ToUtf16Le(text, false), failed);
  size_ = written > kNoLimit - size_ ? kNoLimit : size_ + static_cast<uint32_t>(written);
  if (ownTable) ::close(fd);
  else if (size_ >= sizeLimit_) RollOverLocked();  // the line that reaches the limit stays in the old file
  return !failed;
}

bool CLogFile::RollOverLocked() {
  const int64_t opened = openTime_;
  CloseLocked();
  std::tm local{};
  char stamp[32] = "";
  if (LogLocalTime(opened, local)) std::strftime(stamp, sizeof stamp, "%Y.%m.%d %H.%M.%S", &local);

  const std::string native = NativePath(path_);
  const size_t slash = native.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = native.rfind('.');
  if (dot == std::string::npos || dot < nameStart) dot = native.size();
  const std::string stem = native.substr(0, dot) + " - " + stamp;
  // A second roll-over within one second gets " (2)", " (3)"...
  if (!platform::RenameAside(native, stem, native.substr(dot))) ::unlink(native.c_str());
  return OpenLocked();
}

CLogFile& ProgramLog() {
  static CLogFile* const log = new CLogFile();
  return *log;
}

void WriteLogMessage(tstring_view message) { ProgramLog().WriteLineMessage(message); }

bool LogLevelEnabled(int level) { return level <= CurrentLogLevel(); }

bool StartProgramLog(tstring_view version) {
  CLogFile& log = ProgramLog();
  const tstring root = StoreRoot();
  if (root.empty()) return false;  // the folders were never set up
  const std::optional<tstring> path = FormatPath(u"%s/Log/Velqor.log", root);
  if (!path) return false;
  log.SetPath(*path);
  log.SetSizeLimit(CLogFile::kProgramSizeLimit);
  if (!log.Open()) return false;
  log.Write(u"\r\n");
  WriteLog(u"Velqor启动 ver-%s", version);
  if (GetPreferences().PrintDbgLog) {
    WriteLogLevel(3, u"线程 %5d；起始位置 0x%08x；名称 %s", static_cast<int>(::syscall(SYS_gettid)), 0,
                  u"Velqor_Main");
  }
  return true;
}
