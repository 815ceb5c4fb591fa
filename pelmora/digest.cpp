/*
 * Computes MD5 digests of bytes, system-code-page text and files, and writes each one as 32 hex
 * digits. The MD5Init, MD5Update and MD5Final routines do the hashing. Md5Bytes feeds a whole
 * buffer in one update, while the file digest feeds 1024-byte pieces. One template writes the
 * digits in lower or upper case.
 */
#include "pelmora/digest.h"

#include <cstdio>
#include <memory>

#include "pelmora/text_util.h"
#include "platform/codepage.h"

namespace pelmora {
namespace {

template <typename Text>
Text DigestToHex(const unsigned char digest[kMd5DigestSize], const char* digits) {
  Text out;
  out.reserve(2 * kMd5DigestSize);
  // Each byte gives two digits, its high half first: 0x3A becomes "3a" or "3A".
  for (size_t i = 0; i < kMd5DigestSize; ++i) {
    out.push_back(static_cast<typename Text::value_type>(digits[digest[i] >> 4]));
    out.push_back(static_cast<typename Text::value_type>(digits[digest[i] & 0x0F]));
  }
  return out;
}

void Md5Bytes(std::string_view bytes, unsigned char digest[kMd5DigestSize]) {
  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  MD5Final(digest, &context);
}

}  // namespace

std::string DigestToHexLower(const unsigned char digest[kMd5DigestSize]) {
  return DigestToHex<std::string>(digest, "0123456789abcdef");
}

std::string Md5HexLower(std::string_view bytes) {
  unsigned char digest[kMd5DigestSize];
  Md5Bytes(bytes, digest);
  return DigestToHexLower(digest);
}

tstring DigestToHexUpper(const unsigned char digest[kMd5DigestSize]) {
  return DigestToHex<tstring>(digest, "0123456789ABCDEF");
}

tstring Md5HexUpper(std::string_view bytes) {
  unsigned char digest[kMd5DigestSize];
  Md5Bytes(bytes, digest);
  return DigestToHexUpper(digest);
}

// The text is hashed as system-code-page bytes, so its digest depends on that code page.
tstring Md5TextHexUpper(tstring_view text) {
  return Md5HexUpper(WideToCodePage(text, platform::kSystemCodePage));
}

tstring Md5FileHexUpper(tstring_view path) {
  const std::string fileName = platform::Utf16ToUtf8(path);
  // fclose is the deleter, so the file is closed on every return below.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) return {};
  MD5_CTX context;
  MD5Init(&context);
  // For an empty file the loop never updates, and the result is the digest of no bytes.
  unsigned char piece[1024];
  size_t got;
  while ((got = std::fread(piece, 1, sizeof piece, file.get())) > 0) MD5Update(&context, piece, got);
  // A read error part-way would give the digest of some other bytes: no digest at all instead.
  if (std::ferror(file.get())) return {};
  unsigned char digest[kMd5DigestSize];
  MD5Final(digest, &context);
  return DigestToHexUpper(digest);
}

}  // namespace pelmora
