#pragma once
// The program's diagnostic log, "Log/Velqor.log" under the store root. WriteLog writes a line
// whatever the level; WriteLogLevel only when its level is within the LogLevel setting.
// The pattern is always a constant of the code: outside texts (file names, addresses, server
// answers) go in as arguments, so a "%" in them is written as a plain character.
#include <string_view>

#include "platform/format.h"
#include "shared/tstring.h"

// Writes one time-stamped line holding the message as it stands.
void WriteLogMessage(tstring_view message);
// True when a line of this level is to be written (level <= LogLevel, signed comparison).
bool LogLevelEnabled(int level);

template <typename... Args>
void WriteLog(tstring_view pattern, const Args&... args) {
  WriteLogMessage(platform::Format(pattern, args...));
}

template <typename... Args>
void WriteLogLevel(int level, tstring_view pattern, const Args&... args) {
  if (LogLevelEnabled(level)) WriteLogMessage(platform::Format(pattern, args...));
}
