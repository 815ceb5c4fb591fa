#include "velqor/foundation/dates.h"

#include <ctime>

#include "platform/format.h"

namespace {

// The decimal number at the start of the slice, read up to the first non-digit.
uint16_t LeadingNumber(tstring_view slice) {
  unsigned value = 0;
  for (const char16_t c : slice) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + static_cast<unsigned>(c - u'0');
  }
  return static_cast<uint16_t>(value);
}

// Year, month, day, hour, minute and second read from the given offsets (four digits for the
// year, two for the rest).
SystemTime FieldsAt(tstring_view text, const size_t (&at)[6]) {
  SystemTime record;
  record.year = LeadingNumber(text.substr(at[0], 4));
  record.month = LeadingNumber(text.substr(at[1], 2));
  record.day = LeadingNumber(text.substr(at[2], 2));
  record.hour = LeadingNumber(text.substr(at[3], 2));
  record.minute = LeadingNumber(text.substr(at[4], 2));
  record.second = LeadingNumber(text.substr(at[5], 2));
  return record;
}

bool LocalTime(int64_t time, std::tm& out) {
  const time_t t = static_cast<time_t>(time);
  return ::localtime_r(&t, &out) != nullptr;
}

}  // namespace

SystemTime ParseDateTime(tstring_view text) {
  if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':' ||
      text[16] != u':')
    return SystemTime();
  return FieldsAt(text, {0, 5, 8, 11, 14, 17});
}

int64_t ParseDateTimeToTime(tstring_view text) {
  const SystemTime record = ParseDateTime(text);
  return record.year == 0 ? 0 : SystemTimeToTime(record);
}

SystemTime ParseCompactDateTime(tstring_view text) {
  if (text.size() < 14) return SystemTime();
  return FieldsAt(text, {0, 4, 6, 8, 10, 12});
}

int64_t SystemTimeToTime(const SystemTime& record) {
  if (record.year == 0) return 0;
  std::tm parts{};
  parts.tm_year = record.year - 1900;
  parts.tm_mon = record.month - 1;
  parts.tm_mday = record.day;
  parts.tm_hour = record.hour;
  parts.tm_min = record.minute;
  parts.tm_sec = record.second;
  parts.tm_isdst = -1;
  const time_t t = std::mktime(&parts);
  return t == static_cast<time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

tstring FormatTime(int64_t time) {
  std::tm local{};
  if (time == 0 || !LocalTime(time, local)) return tstring();
  return platform::Format(u"%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour, local.tm_min, local.tm_sec);
}

tstring FormatSystemTime(const SystemTime& record) {
  if (record.year == 0) return tstring();
  return platform::Format(u"%04d-%02d-%02d %02d:%02d:%02d", record.year, record.month, record.day, record.hour,
                          record.minute, record.second);
}
