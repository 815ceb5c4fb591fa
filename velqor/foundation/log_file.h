#pragma once
// The log file behind WriteLog: UTF-16LE with its byte-order mark, one time-stamped line per
// message, moved aside under a name with its opening time once it reaches its size limit.
// Every operation takes the object's lock, so lines of different threads never interleave.
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/format.h"
#include "shared/tstring.h"

class CLogFile {
 public:
  // Seconds since 1970; the log stamps its lines and its roll-over names with it.
  using Clock = std::function<int64_t()>;

  static constexpr uint32_t kNoLimit = 0xFFFFFFFFu;
  static constexpr uint32_t kProgramSizeLimit = 0x100000u;  // 1 MiB
  static constexpr size_t kMaxMessageLength = 1023;          // longer messages are cut

  CLogFile();
  ~CLogFile();
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  // False, with nothing changed, while the file is open.
  bool SetPath(tstring_view path);
  void SetSizeLimit(uint32_t bytes);
  void SetClock(Clock clock);

  // True when the file is open afterwards (at once when it already was).
  bool Open();
  void Close();
  bool IsOpen() const;

  // Writes the text as raw UTF-16LE; false when closed or the write failed. Rolls the file
  // over when it has reached its size limit.
  bool Write(tstring_view text);
  // Writes "YYYY-MM-DD hh:mm:ss message\r\n" in local time; false when closed.
  bool WriteLineMessage(tstring_view message);

  template <typename... Args>
  bool WriteLine(tstring_view pattern, const Args&... args) {
    return WriteLineMessage(platform::Format(pattern, args...));
  }

 private:
  bool OpenLocked();
  void CloseLocked();
  bool WriteLocked(tstring_view text);
  bool RollOverLocked();

  mutable std::mutex mutex_;
  int fd_ = -1;
  int64_t openTime_ = 0;
  tstring path_;
  uint32_t size_ = 0;
  uint32_t sizeLimit_ = kNoLimit;
  bool rollingOver_ = false;
  Clock clock_;
};

// The program's one log object: closed and without a size limit until StartProgramLog.
// It is never destroyed, so code that runs late at exit can still call WriteLog; every line
// reaches the file when it is written.
CLogFile& ProgramLog();

// The start-up sequence: "Log/Velqor.log" under the store root, the 1 MiB limit, open, an
// empty separator line, "Velqor启动 ver-<version>", and the main thread's line when the
// PrintDbgLog setting is on. False when the folders are not set up or the file cannot be opened.
bool StartProgramLog(tstring_view version);
