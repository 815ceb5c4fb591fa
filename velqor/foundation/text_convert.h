#pragma once
// Conversions between the program's wide text and the system code page (GB2312 files, read as
// GB18030 so that nothing is lost). An empty result stands for "no text".
#include <string>
#include <string_view>

#include "shared/tstring.h"

// The text in the system code page; empty for an empty text.
std::string ToMultiChars(tstring_view text);
// The bytes of the system code page as wide text; empty for empty input.
tstring ToTChars(std::string_view bytes);
// The same conversion, under the name the table loaders use for counted byte runs.
inline tstring AnsiToWideN(std::string_view bytes) { return ToTChars(bytes); }
