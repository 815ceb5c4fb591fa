#include "velqor/foundation/file_map.h"

#include <optional>
#include <utility>

#include "platform/atomic_file.h"
#include "velqor/foundation/folders.h"

bool CFileMap::Open(tstring_view file) {
  if (file.empty() || open_) return false;
  std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(file));
  // An empty file has nothing to map: it fails like a missing one.
  if (!bytes || bytes->empty()) return false;
  bytes_ = std::move(*bytes);
  open_ = true;
  return true;
}

void CFileMap::Close() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  open_ = false;
}
