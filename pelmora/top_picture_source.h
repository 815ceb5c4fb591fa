#pragma once
// Where a picture to upload comes from: an address (which must lie on the marketplace's picture
// servers and is attached by its picture-space path) or a local file (which must lie inside one
// of the folders the program allows).
#include <optional>
#include <vector>

#include "pelmora/top_multipart.h"
#include "shared/tstring.h"

namespace pelmora {

// True for a text that begins with "http://" or "https://", in any case.
bool IsPictureAddress(tstring_view picture);

// The picture-space path of an address on the picture servers: the host must be the domain
// (given with or without its leading dot) or end with "." and the domain; the path is the rest
// of the address after the first "/imgextra/" in its path, else after the first
// "/bao/uploaded/". Nothing for any other address.
std::optional<tstring> PictureSpacePath(tstring_view address, tstring_view pictureDomain);

// Reads a local picture, only when its absolute path, with links followed, names a regular file
// inside one of the folders. A relative path, one with a ".." step, one outside the folders or a
// file that cannot be read give nothing.
std::optional<PictureFile> LoadAllowedPicture(tstring_view path,
                                              const std::vector<tstring>& folders);

}  // namespace pelmora
