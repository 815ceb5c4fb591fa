/*
 * Converts between seconds since 1970 and the marketplace's fixed UTC+8 time text, checks whether
 * a text has that shape, and moves a text by whole days. Both directions go through gmtime_r and
 * timegm on seconds already shifted by eight hours, so the simulator's own time zone never takes
 * part.
 */
#include "tools/marketsim/gateway_clock.h"

#include <cstdio>
#include <ctime>

namespace marketsim {

namespace {

constexpr int64_t kShanghaiOffset = 8 * 3600;

}  // namespace

int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

std::string MarketTimeText(int64_t secondsSince1970) {
  // Adding eight hours and then reading the value as UTC gives the Shanghai wall clock: 0 seconds
  // becomes the text ending 08:00:00.
  const std::time_t local = static_cast<std::time_t>(secondsSince1970 + kShanghaiOffset);
  std::tm fields{};
  gmtime_r(&local, &fields);
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900, fields.tm_mon + 1,
                fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
  return text;
}

bool IsMarketTimeText(std::string_view text) {
  static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kShape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A 'd' position needs a digit and every other position needs the same separator, so a text
    // with a one-digit month already fails on its length.
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  return true;
}

std::string MarketTimeAfterDays(std::string_view text, int64_t days) {
  if (!IsMarketTimeText(text)) return std::string(text);
  std::tm fields{};
  const std::string copy(text);
  std::sscanf(copy.c_str(), "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday, &fields.tm_hour,
              &fields.tm_min, &fields.tm_sec);
  fields.tm_year -= 1900;
  fields.tm_mon -= 1;
  // The text is taken as UTC and turned back the same way, so the zone plays no part.
  const int64_t seconds = static_cast<int64_t>(timegm(&fields)) + days * 86400;
  // Subtracting the offset cancels the one MarketTimeText adds, so the returned text differs from
  // the input only by the added days.
  return MarketTimeText(seconds - kShanghaiOffset);
}

}  // namespace marketsim
