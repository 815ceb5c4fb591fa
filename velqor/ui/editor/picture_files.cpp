/*
 * Checks that a path names a regular file and turns a file, or bytes already read, into a picture
 * id: the lower-case hexadecimal of their MD5 digest. The two file functions return nothing on
 * failure and report an errno-style number through an optional out-parameter. They clear that
 * number first, and they fall back to EIO when the system left errno at zero.
 */
#include "velqor/ui/editor/picture_files.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/atomic_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/md5_file.h"
#include "velqor/foundation/text_fields.h"

bool IsExistingFile(tstring_view path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(NativePath(path), error);
}

std::optional<tstring> PictureIdOfFile(tstring_view path, int* error) {
  if (error) *error = 0;
  const auto fail = [error](int cause) -> std::optional<tstring> {
    if (error) *error = cause != 0 ? cause : EIO;
    return std::nullopt;
  };
  if (!IsExistingFile(path)) {
    // A folder named like a picture is there, but is no file.
    std::error_code ignored;
    return fail(!path.empty() && std::filesystem::is_directory(NativePath(path), ignored) ? EISDIR : ENOENT);
  }
  // errno is cleared so that a failed digest which sets no errno is not blamed on an older error;
  // fail then turns the 0 into EIO.
  errno = 0;
  const std::optional<Md5Digest> digest = Md5File(path);
  if (!digest) return fail(errno);
  return DigestToHex(digest->data(), false);
}

std::optional<std::string> ReadPictureFile(tstring_view path, int* error) {
  errno = 0;
  std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(path));
  // A folder in the file's place, or no file, tells errno so.
  if (error) *error = bytes ? 0 : errno != 0 ? errno : EIO;
  return bytes;
}

tstring PictureIdOfBytes(std::string_view bytes) { return DigestToHex(Md5Buffer(bytes).data(), false); }
