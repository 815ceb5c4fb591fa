#pragma once
// Conversions between UTF-16 text and the byte encodings the system reads and writes:
// the Chinese Windows code page 936 (decoded and encoded through GB18030, so nothing is lost),
// UTF-8 and UTF-16LE. No conversion stops at a bad character: an undecodable byte becomes
// U+FFFD, an unencodable code unit becomes '?', and the rest of the text is still converted.
#include <string>
#include <string_view>

namespace platform {

enum class CodePage : unsigned {
  kGb936 = 936,   // "the system code page" of the target systems
  kUtf8 = 65001,
};

// The code page that stands for the Windows "ANSI" code page everywhere in the system.
inline constexpr CodePage kSystemCodePage = CodePage::kGb936;

std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view text);
// The same appended to `out`: a caller converting many texts keeps one buffer for them.
void AppendAsUtf8(std::u16string_view text, std::string& out);

std::u16string Gb936ToUtf16(std::string_view bytes);
std::string Utf16ToGb936(std::u16string_view text);

std::u16string DecodeBytes(std::string_view bytes, CodePage cp);
// The same appended to `out`, with no text of its own in between.
void AppendDecodedBytes(std::string_view bytes, CodePage cp, std::u16string& out);
std::string EncodeText(std::u16string_view text, CodePage cp);

// UTF-16LE with or without its byte-order mark (FF FE), independent of the host's byte order.
std::string Utf16ToUtf16Le(std::u16string_view text, bool withBom);
// Reads UTF-16LE bytes; a leading byte-order mark is dropped, an odd last byte is ignored.
std::u16string Utf16LeToUtf16(std::string_view bytes);

}  // namespace platform
