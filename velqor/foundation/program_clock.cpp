#include "velqor/foundation/program_clock.h"

#include <atomic>
#include <ctime>

namespace {

int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// Read from every thread and written by the timer: one atomic value, no lock.
std::atomic<int64_t>& Clock() {
  static std::atomic<int64_t> clock{SystemSeconds()};
  return clock;
}

}  // namespace

int64_t ProgramClockNow() { return Clock().load(std::memory_order_relaxed); }

void RefreshProgramClock() { Clock().store(SystemSeconds(), std::memory_order_relaxed); }

void SetProgramClock(int64_t secondsSince1970) { Clock().store(secondsSince1970, std::memory_order_relaxed); }
