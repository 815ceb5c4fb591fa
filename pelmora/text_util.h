#pragma once
// Text helpers the plug-in's request layers share: case and blank handling, the time-text
// reader, conversions between wide text, the system code page and UTF-8, HTML entity decoding,
// percent-encoding and the cache-busting time stamp.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "shared/tstring.h"

namespace pelmora {

// The letters A to Z become a to z; nothing else changes.
void ToLowerAscii(tstring& text);
// Removes every blank byte (0x20).
void RemoveBlanks(std::string& bytes);

// Reads "year-month-day hour:minute:second" as local time and gives seconds since 1970.
// A null text, or one of at most 15 characters, gives the current time. Numbers that cannot
// be read count as 0. A moment outside 1970..2038 cannot be held and gives -1.
int32_t ParseTimeToSeconds(const char16_t* text);

// A new zero-terminated byte text in the code page; null for a null text.
std::unique_ptr<char[]> WideToMultiByteAlloc(const char16_t* text, platform::CodePage codePage);
// A new zero-terminated wide text read from system-code-page bytes; null for a null text.
std::unique_ptr<char16_t[]> AnsiToWideAlloc(const char* bytes);

std::string WideToCodePage(tstring_view text, platform::CodePage codePage);
// Reads bytes in the system code page.
tstring AnsiToWString(std::string_view bytes);
std::string WideToUtf8(tstring_view text);

// Decodes &lt; &gt; &quot; &apos; &amp; &nbsp; and hexadecimal "&#x...;" references; every other
// "&" (decimal "&#" included) is kept as it stands.
tstring HtmlEntityDecode(tstring_view text);

// Percent-encodes bytes: letters, digits and ' ( ) * - . _ are kept, every other byte becomes
// "%" and two upper-case hexadecimal digits.
tstring UrlEncode(std::string_view bytes);
// UrlEncode of the text's system-code-page bytes.
tstring UrlEncodeAnsi(tstring_view text);

// The number in decimal, with "-" when negative.
tstring DecimalText(long long value);

// The current time in milliseconds since 1970, its last three digits drawn at random.
tstring MakeTimeStamp();

}  // namespace pelmora
