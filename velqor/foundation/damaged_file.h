#pragma once
// A damaged file of the store moved out of the way before the program writes the file anew: kept
// under a name of its own beside it, "<name>.damaged<extension>" (" (2)", " (3)"... when that is
// taken), so that nothing the seller had is lost and the seller can look at it.
#include <optional>

#include "shared/tstring.h"

// How keeping a damaged file aside went, to be told (now, or once the log is open).
struct DamagedFileKept {
  tstring path;                   // where the file was
  std::optional<tstring> keptAs;  // the name it has now; nothing when it stays where it was
  int error = 0;                  // why it could not be moved
};
// Moves the damaged file aside under its new name; when it cannot be moved it stays where it is,
// and the result says why.
DamagedFileKept KeepDamagedFile(tstring_view path);
// Logs how it went under the file's name (`name`, "Preferences.ini") at level 1, with the
// system's own text of a failure, and gives what the seller is told: `keptText` with the name the
// file has now, or `staysText` with the file and the reason in Chinese.
tstring TellDamagedFile(const DamagedFileKept& kept, tstring_view name, const char16_t* keptText,
                        const char16_t* staysText);
