#include "tools/marketsim/gateway_signature.h"

#include <algorithm>
#include <vector>

#include "shared/md5.h"

namespace marketsim {

namespace {

// The code point of the UTF-8 sequence at `at` (advanced past it); a bad byte counts as itself.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (at + length > text.size()) length = 1;
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  at += length;
  return cp;
}

// Code points from U+10000 on are two code units from 0xD800 on, so they sort below U+E000.
char32_t CodeUnitRank(char32_t cp) { return cp >= 0x10000 ? 0xD800 + ((cp - 0x10000) >> 10) : cp; }

std::string UpperHex(const unsigned char* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

}  // namespace

bool Utf16CodeUnitLess(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = NextCodePoint(a, i);
    const char32_t y = NextCodePoint(b, j);
    if (x == y) continue;
    const char32_t rx = CodeUnitRank(x);
    const char32_t ry = CodeUnitRank(y);
    // Two supplementary characters with the same high surrogate differ in their low one, which
    // orders them as their code points do.
    return rx != ry ? rx < ry : x < y;
  }
  return i == a.size() && j < b.size();
}

std::string SignatureOf(const std::map<std::string, std::string, std::less<>>& params, std::string_view secret) {
  std::vector<const std::pair<const std::string, std::string>*> entries;
  for (const auto& entry : params) {
    if (entry.first != "sign" && !entry.second.empty()) entries.push_back(&entry);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto* x, const auto* y) { return Utf16CodeUnitLess(x->first, y->first); });
  std::string text(secret);
  for (const auto* entry : entries) {
    text += entry->first;
    text += entry->second;
  }
  text += secret;

  MD5_CTX context;
  MD5Init(&context);
  MD5Update(&context, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  unsigned char digest[kMd5DigestSize];
  MD5Final(digest, &context);
  return UpperHex(digest, sizeof(digest));
}

}  // namespace marketsim
