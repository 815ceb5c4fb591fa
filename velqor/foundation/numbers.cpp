/*
 * Turns setting and form texts into flags, integers and IPv4 addresses, and picks ports. The flag
 * parsers fall back on TextToInt when no keyword matches, and RandomPort feeds PortForDraw a
 * masked rand() value.
 */
#include "velqor/foundation/numbers.h"

#include <arpa/inet.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/format.h"
#include "platform/ini_file.h"

namespace {

bool StartsWithNoCase(tstring_view text, tstring_view prefix) {
  return text.size() >= prefix.size() && platform::EqualsNoCaseAscii(text.substr(0, prefix.size()), prefix);
}

}  // namespace

int ParseYesNo(std::optional<tstring_view> text, int fallback) {
  if (!text) return fallback;
  // These are prefix tests, so "yesterday" gives 1, while "off" and "often" give 0 through "of".
  for (const tstring_view on : {u"TRUE", u"yes", u"on"})
    if (StartsWithNoCase(*text, on)) return 1;
  for (const tstring_view off : {u"FALSE", u"no", u"of"})
    if (StartsWithNoCase(*text, off)) return 0;
  return TextToInt(*text) != 0 ? 1 : 0;
}

int ParseTrueFalse(std::optional<tstring_view> text) {
  if (!text) return 0;
  if (platform::EqualsNoCaseAscii(*text, u"true")) return 1;
  if (platform::EqualsNoCaseAscii(*text, u"false")) return 0;
  return TextToInt(*text) != 0 ? 1 : 0;
}

uint32_t IpTextToAddr(tstring_view text) {
  // Any NUL or non-ASCII character rejects the text before inet_addr sees the narrowed bytes.
  if (text.size() > 63) return kInvalidAddress;
  std::string bytes;
  for (const char16_t c : text) {
    if (c == 0 || c > 0x7F) return kInvalidAddress;
    bytes.push_back(static_cast<char>(c));
  }
  return ::inet_addr(bytes.c_str());
}

tstring AddrToIpText(uint32_t address) {
  // The bytes are read in memory order, which for a network-order address is the dotted order.
  const auto* b = reinterpret_cast<const unsigned char*>(&address);
  return platform::Format(u"%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

uint16_t PortForDraw(unsigned draw) {
  static constexpr uint16_t kRangeStarts[] = {4180, 4680, 5160, 5630, 6270, 6660, 7130, 7570};
  // Draw 16384 gives 16384*80/32767 = 40, so the port is range 4 (6270) plus 0, which is 6270;
  // only 32767 reaches 80.
  const unsigned index = (draw & 0x7FFFu) * 80u / 32767u;  // 0 to 80
  if (index >= 80) return 7580;
  return static_cast<uint16_t>(kRangeStarts[index / 10] + index % 10);
}

uint16_t RandomPort() { return PortForDraw(static_cast<unsigned>(std::rand()) & 0x7FFFu); }

int TextToInt(tstring_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Stopping once the value is above INT_MAX+1 keeps value*10 from overflowing; "-2147483648"
    // stays exact, and larger magnitudes are clamped.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}
