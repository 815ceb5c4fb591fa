#pragma once
// The item id in a marketplace item address, as the single-item downloads take it (the
// dispatcher's command and the one-item dialog).
#include <cstddef>
#include <optional>

#include "shared/tstring.h"

// Only addresses of exactly 32 characters or of at least 40 are taken.
bool IsItemAddressLength(size_t length);

// Nothing for an empty text. Otherwise the text is read in capitals: the value of its key "ID="
// (letter case ignored), which counts only at the start of the text or of the query, or right
// after "&" (so "ali_refid=" is not it), is the run of characters 0-9 and A-F that follows it
// (maybe empty); a text without such a key is an id as it stands, in capitals.
std::optional<tstring> ParseItemId(tstring_view text);
