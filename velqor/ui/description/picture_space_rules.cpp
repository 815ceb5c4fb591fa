/*
 * Builds the picture list address and reads the picker page's "tba:" navigations. Percent escapes
 * are turned into bytes, and each run of bytes is decoded as UTF-8 where it forms valid sequences;
 * any other byte keeps its own code. A navigation is first matched on its scheme and keyword, then
 * its address is decoded and checked to be an http or https address before it is chosen.
 */
#include "velqor/ui/description/picture_space_rules.h"

#include <algorithm>
#include <string>

#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace {

constexpr char16_t kPictureListPath[] = u"/auction/publish/tba_pic_list.htm";

// The value of one hexadecimal digit in either letter case, or -1 so that the caller can reject
// the escape.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The byte of a "%XX" at `at`, or -1.
int EscapedByte(tstring_view text, size_t at) {
  // Needs the "%" and both digits inside the text: "%4" at the end gives -1 and stays as literal
  // text.
  if (at + 2 >= text.size() || text[at] != u'%') return -1;
  const int high = HexDigit(text[at + 1]);
  const int low = HexDigit(text[at + 2]);
  return (high < 0 || low < 0) ? -1 : high * 16 + low;
}

// Length of the UTF-8 sequence at `at` of `bytes` and its code point; 0 when there is none.
size_t Utf8Sequence(const std::string& bytes, size_t at, char32_t& code) {
  // Reads as unsigned, so bytes of 0x80 and above compare correctly against the ranges below.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the run is not one; its lead byte then stands for itself.
  if (at + length > bytes.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // Rejects overlong forms, values past U+10FFFF and surrogates. For example, "C3 A9" gives (3 <<
  // 6) | 0x29 = 0xE9 with length 2, while "E0 80 80" gives 0, which is below 0x800, so the result
  // is 0.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Each stretch of whole UTF-8 sequences is decoded in one piece (every character kept, a
// U+FEFF too); a byte of no sequence stands for itself.
void AppendDecodedRun(tstring& out, const std::string& bytes) {
  // `stretch` marks where the current run of valid sequences began; it moves past each byte that
  // is emitted alone.
  size_t stretch = 0;
  const auto flush = [&](size_t end) {
    out += platform::Utf8ToUtf16(std::string_view(bytes).substr(stretch, end - stretch));
  };
  for (size_t at = 0; at < bytes.size();) {
    char32_t code = 0;
    const size_t length = Utf8Sequence(bytes, at, code);
    if (length != 0) {
      at += length;
      continue;
    }
    flush(at);
    // A stray byte such as 0xFF becomes U+00FF, and a lone 0xC3 becomes U+00C3.
    out.push_back(static_cast<unsigned char>(bytes[at]));
    stretch = ++at;
  }
  flush(bytes.size());
}

bool IsWebAddress(tstring_view address) {
  const bool web = platform::StartsWithNoCaseAscii(address, u"http://") || platform::StartsWithNoCaseAscii(address, u"https://");
  // Rejects C0 controls, DEL and C1 controls. These are checked after decoding, so "%0A" in the
  // page's answer also fails.
  const bool control = std::any_of(address.begin(), address.end(),
                                   [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
  return web && !control;
}

}  // namespace

tstring PictureListAddress(tstring_view sellerHost) {
  while (!sellerHost.empty() && sellerHost.back() == u'/') sellerHost.remove_suffix(1);
  if (sellerHost.empty()) return tstring();
  return tstring(sellerHost) + kPictureListPath;
}

tstring UrlPercentDecode(tstring_view text) {
  tstring out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    std::string run;
    // Collects consecutive escapes into one byte string, so that a character split over
    // "%E4%BD%A0" decodes as a whole.
    for (int byte; (byte = EscapedByte(text, at)) >= 0; at += 3) run.push_back(static_cast<char>(byte));
    if (!run.empty()) {
      AppendDecodedRun(out, run);
      continue;
    }
    // A character that is not part of an escape is copied as it is; this includes a "%" without
    // two hex digits after it.
    out.push_back(text[at]);
    ++at;
  }
  return out;
}

PictureSpaceNavigation DecidePictureSpaceNavigation(tstring_view url) {
  using Action = PictureSpaceNavigation::Action;
  constexpr tstring_view kScheme = u"tba:";
  if (!platform::StartsWithNoCaseAscii(url, kScheme)) return {Action::kProceed, {}};
  const tstring_view rest = url.substr(kScheme.size());
  // Checked before "spaceImage" and matched as a prefix, so anything after "windowclose" is
  // ignored.
  if (platform::StartsWithNoCaseAscii(rest, u"windowclose")) return {Action::kCancel, {}};
  if (!platform::StartsWithNoCaseAscii(rest, u"spaceImage")) return {Action::kIgnore, {}};
  const size_t equals = rest.find(u'=', tstring_view(u"spaceImage").size());
  if (equals == tstring_view::npos) return {Action::kIgnore, {}};
  tstring address = UrlPercentDecode(rest.substr(equals + 1));
  if (!IsWebAddress(address)) return {Action::kCancel, {}};
  return {Action::kChoose, std::move(address)};
}
