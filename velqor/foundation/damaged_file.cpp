/*
 * Moves a damaged file aside and reports how that went. KeepDamagedFile splits the path into stem
 * and extension, asks the platform to rename the file to the stem plus ".damaged" plus the
 * extension, and records either the new name or an error number. TellDamagedFile turns that record
 * into a level-1 log line and the seller's message.
 */
#include "velqor/foundation/damaged_file.h"

#include <cerrno>

#include "platform/codepage.h"
#include "platform/rename_aside.h"
#include "platform/format.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/system_reason.h"

DamagedFileKept KeepDamagedFile(tstring_view path) {
  DamagedFileKept kept{tstring(path), {}, 0};
  const std::string native = NativePath(path);
  const size_t slash = native.rfind('/');
  const size_t dot = native.rfind('.');
  // A dot of a folder's name, or one that starts the name, begins no extension.
  const bool hasExtension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  // For "/store/goods.csv" the stem is "/store/goods" and the extension ".csv", so the new name
  // asked for is "/store/goods.damaged.csv". "/store/.hidden" keeps its whole name as the stem.
  const std::string stem = hasExtension ? native.substr(0, dot) : native;
  const std::string extension = hasExtension ? native.substr(dot) : std::string();
  // Cleared first so that a failed rename which leaves errno untouched reports EIO rather than an
  // earlier error.
  errno = 0;
  if (const std::optional<std::string> moved = platform::RenameAside(native, stem + ".damaged", extension))
    kept.keptAs = platform::Utf8ToUtf16(*moved);
  else
    kept.error = errno != 0 ? errno : EIO;
  return kept;
}

tstring TellDamagedFile(const DamagedFileKept& kept, tstring_view name, const char16_t* keptText,
                        const char16_t* staysText) {
  if (kept.keptAs) {
    WriteLogLevel(1, u"%s is damaged; kept as %s", name, *kept.keptAs);
    return platform::Format(keptText, *kept.keptAs);
  }
  WriteLogLevel(1, u"%s is damaged and could not be kept aside: %s", name, GetSystemErrorLogText(kept.error));
  return platform::Format(staysText, kept.path, GetSystemErrorText(kept.error));
}
