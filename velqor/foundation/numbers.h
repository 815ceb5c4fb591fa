#pragma once
// Numbers and flags read from settings, files and forms, and the random port of the settings.
#include <cstdint>
#include <optional>

#include "shared/tstring.h"

// `fallback` for no text; 1 for a text beginning (in any letter case) with "TRUE", "yes" or
// "on"; 0 for one beginning with "FALSE", "no" or "of"; otherwise whether its leading decimal
// number is not 0.
int ParseYesNo(std::optional<tstring_view> text, int fallback);
// 1 for "true", 0 for "false" (whole text, any letter case) and for no text; otherwise whether
// its leading decimal number is not 0.
int ParseTrueFalse(std::optional<tstring_view> text);

inline constexpr uint32_t kInvalidAddress = 0xFFFFFFFFu;
// The IPv4 address of a dotted text, in network byte order; kInvalidAddress for a text that is
// not an address (or longer than 63 characters).
uint32_t IpTextToAddr(tstring_view text);
// The dotted text of an address in network byte order ("0.0.0.0" for 0).
tstring AddrToIpText(uint32_t address);

// A port from eight ranges of ten, by start 4180, 4680, 5160, 5630, 6270, 6660, 7130, 7570,
// from a 15-bit draw of the C library's generator; the largest draw gives 7580.
uint16_t RandomPort();
// The port for one 15-bit draw (0 to 32767).
uint16_t PortForDraw(unsigned draw);
// The C library's decimal text-to-integer conversion over wide text (leading blanks, a sign,
// digits up to the first other character), clamped to int.
int TextToInt(tstring_view text);
