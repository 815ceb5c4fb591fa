/*
 * Converts between yuan text and whole cents. Cents reads an unsigned amount digit by digit, and
 * YuanText prints cents back with exactly two decimals.
 */
#include "tools/marketsim/money_text.h"

#include <cstdio>

namespace marketsim {

std::optional<int64_t> Cents(std::string_view text) {
  int64_t whole = 0;
  int64_t cents = 0;
  int fraction = -1;
  if (text.empty()) return std::nullopt;
  for (const char c : text) {
    if (c == '.' && fraction < 0) {
      fraction = 0;
    } else if (c >= '0' && c <= '9') {
      if (fraction < 0) {
        whole = whole * 10 + (c - '0');
        // Caps the whole part at 10^12 so that whole * 100 stays well within int64_t.
        if (whole > 1000000000000LL) return std::nullopt;
      } else if (fraction < 2) {
        cents = cents * 10 + (c - '0');
        ++fraction;
      }
    } else {
      return std::nullopt;
    }
  }
  // A single fraction digit stands for tenths: "129.5" gives cents 5, which becomes 50, for a
  // total of 12950.
  if (fraction == 1) cents *= 10;
  return whole * 100 + cents;
}

std::string YuanText(int64_t cents) {
  char text[32];
  std::snprintf(text, sizeof(text), "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return text;
}

}  // namespace marketsim
