#pragma once
// Splitting, counting, cutting and replacing text; digests as hex.
// An empty result stands for "no text".
#include <cstddef>

#include "shared/tstring.h"

// Field n (from 0) of the text split at the separator; empty when there are fewer fields.
tstring GetField(char16_t separator, tstring_view text, size_t n);
// Comma-separated fields: 0 for an empty text; an empty field after the last comma does not
// count, every other field does ("a," is 1, ",a" is 2, "a,,b" is 3).
size_t CountCommaFields(tstring_view text);
// Every occurrence of `search`, found left to right without overlapping, replaced. An empty
// `search` leaves the text as it is.
tstring ReplaceAll(tstring_view text, tstring_view search, tstring_view replacement);
// The first n characters (fewer when the text is shorter).
tstring DupLeft(size_t n, tstring_view text);
// The 16 bytes of a digest as 32 hexadecimal digits.
tstring DigestToHex(const unsigned char digest[16], bool upper);
