#include "velqor/foundation/damaged_file.h"

#include "platform/codepage.h"
#include "platform/rename_aside.h"
#include "velqor/foundation/folders.h"

std::optional<tstring> KeepDamagedFileAside(tstring_view path) {
  const std::string native = NativePath(path);
  const size_t slash = native.rfind('/');
  const size_t dot = native.rfind('.');
  // A dot of a folder's name, or one that starts the name, begins no extension.
  const bool hasExtension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  const std::string stem = hasExtension ? native.substr(0, dot) : native;
  const std::string extension = hasExtension ? native.substr(dot) : std::string();
  const std::optional<std::string> kept = platform::RenameAside(native, stem + ".damaged", extension);
  if (!kept) return std::nullopt;
  return platform::Utf8ToUtf16(*kept);
}
