/*
 * Plain text helpers over UTF-16 views; each returns a new string and leaves its input untouched.
 */
#include "velqor/foundation/text_fields.h"

tstring GetField(char16_t separator, tstring_view text, size_t n) {
  size_t start = 0;
  for (size_t field = 0; field < n; ++field) {
    // Skips n separators. For n = 2 in "a,b,c", start ends at 4 and the field "c" follows; n = 3
    // finds no third separator and gives empty text.
    const size_t next = text.find(separator, start);
    if (next == tstring_view::npos) return tstring();
    start = next + 1;
  }
  const size_t end = text.find(separator, start);
  return tstring(text.substr(start, end == tstring_view::npos ? tstring_view::npos : end - start));
}

size_t CountCommaFields(tstring_view text) {
  if (text.empty()) return 0;
  size_t fields = 1;
  for (const char16_t c : text)
    if (c == u',') ++fields;
  // A trailing comma opens no field: "," counts 2, then drops to 1.
  if (text.back() == u',') --fields;
  return fields;
}

tstring ReplaceAll(tstring_view text, tstring_view search, tstring_view replacement) {
  if (search.empty()) return tstring(text);
  tstring out;
  size_t pos = 0;
  for (size_t hit = text.find(search); hit != tstring_view::npos; hit = text.find(search, pos)) {
    out.append(text.substr(pos, hit - pos));
    out.append(replacement);
    // Searching resumes after the whole hit, so "aaa" with "aa" replaced by "b" gives "ba".
    pos = hit + search.size();
  }
  out.append(text.substr(pos));
  return out;
}

tstring DupLeft(size_t n, tstring_view text) { return tstring(text.substr(0, n)); }

tstring DigestToHex(const unsigned char digest[16], bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  tstring out;
  out.reserve(32);
  for (int i = 0; i < 16; ++i) {
    // High nibble first: 0xA7 gives "a7" in lower case.
    out.push_back(static_cast<char16_t>(digits[digest[i] >> 4]));
    out.push_back(static_cast<char16_t>(digits[digest[i] & 0x0F]));
  }
  return out;
}
