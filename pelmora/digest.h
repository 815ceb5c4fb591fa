#pragma once
// MD5 digests in the hexadecimal forms the plug-in sends: lower-case byte text, upper-case
// wide text. The digit of each byte's high half comes first.
#include <string>
#include <string_view>

#include "shared/md5.h"
#include "shared/tstring.h"

namespace pelmora {

std::string DigestToHexLower(const unsigned char digest[kMd5DigestSize]);
std::string Md5HexLower(std::string_view bytes);

tstring DigestToHexUpper(const unsigned char digest[kMd5DigestSize]);
tstring Md5HexUpper(std::string_view bytes);
// The digest of the text's system-code-page bytes.
tstring Md5TextHexUpper(tstring_view text);
// The digest of the file's bytes; an empty text when the file cannot be opened.
tstring Md5FileHexUpper(tstring_view path);

}  // namespace pelmora
