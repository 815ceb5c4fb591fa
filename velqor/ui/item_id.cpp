/*
 * Reads an item id from an address text, working on an upper-cased copy so every later comparison
 * is on capitals only. It also checks the lengths that the single-item downloads accept.
 */
#include "velqor/ui/item_id.h"

namespace {

constexpr size_t kShortAddress = 32;
constexpr size_t kLongAddress = 40;

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool IsIdCharacter(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

// Where the value of the first key "ID=" begins; npos when the text has none.
size_t IdValueStart(const tstring& upper) {
  for (size_t at = upper.find(u"ID="); at != tstring::npos; at = upper.find(u"ID=", at + 1)) {
    // A hit after any other character, as in "ALI_REFID=", is skipped, and the search resumes one
    // character further on.
    if (at == 0 || upper[at - 1] == u'?' || upper[at - 1] == u'&') return at + 3;
  }
  return tstring::npos;
}

}  // namespace

bool IsItemAddressLength(size_t length) { return length == kShortAddress || length >= kLongAddress; }

std::optional<tstring> ParseItemId(tstring_view text) {
  if (text.empty()) return std::nullopt;
  tstring upper(text);
  for (char16_t& c : upper) c = Upper(c);
  const size_t start = IdValueStart(upper);
  if (start == tstring::npos) return upper;
  size_t end = start;
  while (end < upper.size() && IsIdCharacter(upper[end])) ++end;
  return upper.substr(start, end - start);
}
