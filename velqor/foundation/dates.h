#pragma once
// Dates: the 19-character "YYYY-MM-DD hh:mm:ss" text of the marketplace and of the program's
// files, the 14-digit compact form of the goods files, calendar records, and time values
// (signed seconds since 1970). Local time is the process's time zone.
#include <cstdint>

#include "shared/tstring.h"

// A calendar date and time, each part a 16-bit number; a year of 0 means "no date".
struct SystemTime {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t dayOfWeek = 0;  // 0 = Sunday
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;

  bool operator==(const SystemTime&) const = default;
};

// "YYYY-MM-DD hh:mm:ss" (exactly 19 characters with these separators) into year, month, day,
// hour, minute and second; any other text gives an all-zero record.
SystemTime ParseDateTime(tstring_view text);
// The time value of such a text taken as local time; 0 for any other text.
int64_t ParseDateTimeToTime(tstring_view text);
// "YYYYMMDDhhmmss" (14 characters or more; the rest is ignored); a shorter text gives an
// all-zero record.
SystemTime ParseCompactDateTime(tstring_view text);
// The record taken as local time; 0 for a record without a year or one the C library rejects.
int64_t SystemTimeToTime(const SystemTime& record);
// "YYYY-MM-DD hh:mm:ss" in local time; empty for 0 or a value the C library cannot convert.
tstring FormatTime(int64_t time);
// "YYYY-MM-DD hh:mm:ss" of the record; empty when its year is 0.
tstring FormatSystemTime(const SystemTime& record);
