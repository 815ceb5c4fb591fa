#pragma once
// Whole-file reading and writing of text and bytes, file times and file counts. Every write
// goes through the atomic writer: the old file stays whole until the new one is complete.
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/atomic_file.h"
#include "shared/tstring.h"
#include "velqor/foundation/dates.h"

// Replaces the file with the bytes; false (the old file unchanged) when that fails.
bool WriteWholeFile(tstring_view file, std::string_view bytes);
// Writes the text in the system code page. An empty text deletes the file instead: the result
// is then whether the deletion succeeded. A failed write logs "ToFile error CreateFile[%s]" at
// level 3 with the system's error text.
bool ToFile(tstring_view file, tstring_view text);
// The whole file converted from the system code page; nothing when it cannot be read or holds
// no text. `why` (optional) tells a missing file from an unreadable one.
std::optional<tstring> ReadAnsiTextFile(tstring_view file, platform::ReadFailure* why = nullptr);
// True when the file can be opened for reading and its times read (the table caches use it to
// tell that a cached file exists).
bool GetFileWriteTime(tstring_view file);
// The last-write time in UTC; nothing when it cannot be read.
std::optional<SystemTime> GetFileWriteSystemTime(tstring_view file);
// Regular files of the folder whose names match the wildcard pattern ("*", "?", "[...]").
size_t CountFiles(tstring_view folder, tstring_view pattern);
