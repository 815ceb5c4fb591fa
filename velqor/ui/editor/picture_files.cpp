#include "velqor/ui/editor/picture_files.h"

#include <filesystem>
#include <system_error>

#include "velqor/foundation/folders.h"
#include "velqor/foundation/md5_file.h"
#include "velqor/foundation/text_fields.h"

bool IsExistingFile(tstring_view path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(NativePath(path), error);
}

std::optional<tstring> PictureIdOfFile(tstring_view path) {
  if (!IsExistingFile(path)) return std::nullopt;
  const std::optional<Md5Digest> digest = Md5File(path);
  if (!digest) return std::nullopt;
  return DigestToHex(digest->data(), false);
}
