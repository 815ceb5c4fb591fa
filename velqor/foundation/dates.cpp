#include "velqor/foundation/dates.h"

#include <array>
#include <atomic>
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

constexpr int64_t kDaySeconds = 86400;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
int64_t DaysSinceEpoch(int year, int month, int day) {
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return int64_t(era) * 146097 + dayOfEra - 719468;
}

// True when the record names a time that exists on the calendar as it stands (no part that the
// C library would carry into the next one).
bool IsPlainRecord(const SystemTime& r) {
  return r.year >= 1900 && r.year <= 9999 && r.month >= 1 && r.month <= 12 && r.day >= 1 &&
         r.day <= DaysInMonth(r.year, r.month) && r.hour < 24 && r.minute < 60 && r.second < 60;
}

// The local time's offset from UTC at `time`, when the C library gives one.
bool OffsetAt(int64_t time, long& offset) {
  std::tm local{};
  if (!LocalTime(time, local)) return false;
  offset = local.tm_gmtoff;
  return true;
}

// The offsets of local days that keep one offset from two days before to two days after them, by
// day: the seconds of such a day's local times are each named exactly once, at the local text's
// seconds less that offset. Zone offsets differ by at most 26 hours, so no other offset can
// name one of the day's times within that margin. The offset is looked at two days before the
// day, at its start and end, and two days after: no zone changes its offset and back within
// days. Converting through the C library's mktime reads the zone's file anew (a file-system
// call and the library's global lock) for every value; a store's load converts a date of each
// of its goods.
class COffsetDays {
 public:
  // The day's offset when it is known to be steady.
  bool Find(int64_t day, long& offset) const {
    const uint64_t entry = slots_[SlotOf(day)].load(std::memory_order_relaxed);
    if (!(entry & kValid) || int64_t(int32_t(uint32_t(entry >> 32))) != day) return false;
    offset = long(int32_t(uint32_t(entry) & ~kValid)) - kOffsetBias;
    return true;
  }

  // Notes the day's offset when the zone keeps `offset` over the day and its margins.
  void Learn(int64_t day, long offset) {
    const int64_t start = day * kDaySeconds - offset;
    for (const int64_t at : {start - 2 * kDaySeconds, start, start + kDaySeconds, start + 3 * kDaySeconds}) {
      long seen = 0;
      if (!OffsetAt(at, seen) || seen != offset) return;
    }
    if (offset < -kOffsetBias || offset > kOffsetBias || day < INT32_MIN || day > INT32_MAX) return;
    const uint64_t entry = (uint64_t(uint32_t(int32_t(day))) << 32) | uint64_t(uint32_t(offset + kOffsetBias)) | kValid;
    slots_[SlotOf(day)].store(entry, std::memory_order_relaxed);
  }

 private:
  static constexpr uint64_t kValid = 0x80000000u;
  static constexpr long kOffsetBias = 0x100000;  // more than any zone's offset in seconds
  static constexpr size_t kSlots = 4096;
  static size_t SlotOf(int64_t day) { return size_t(uint64_t(day) % kSlots); }

  std::array<std::atomic<uint64_t>, kSlots> slots_{};
};

COffsetDays& OffsetDays() {
  static COffsetDays days;
  return days;
}

// The local time value of a plain record on a day of known steady offset; the C library checks
// it (another zone may have been set since the day was learnt).
bool FastLocalTime(const SystemTime& r, int64_t day, int64_t& time) {
  long offset = 0;
  if (!OffsetDays().Find(day, offset)) return false;
  const int64_t candidate = day * kDaySeconds + r.hour * 3600 + r.minute * 60 + r.second - offset;
  std::tm local{};
  if (!LocalTime(candidate, local) || local.tm_gmtoff != offset || local.tm_year != r.year - 1900 ||
      local.tm_mon != r.month - 1 || local.tm_mday != r.day || local.tm_hour != r.hour ||
      local.tm_min != r.minute || local.tm_sec != r.second)
    return false;
  time = candidate;
  return true;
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
  const bool plain = IsPlainRecord(record);
  const int64_t day = plain ? DaysSinceEpoch(record.year, record.month, record.day) : 0;
  int64_t fast = 0;
  if (plain && FastLocalTime(record, day, fast)) return fast == -1 ? 0 : fast;  // as mktime's -1 below
  std::tm parts{};
  parts.tm_year = record.year - 1900;
  parts.tm_mon = record.month - 1;
  parts.tm_mday = record.day;
  parts.tm_hour = record.hour;
  parts.tm_min = record.minute;
  parts.tm_sec = record.second;
  parts.tm_isdst = -1;
  const time_t t = std::mktime(&parts);
  if (t == static_cast<time_t>(-1)) return 0;
  if (plain) OffsetDays().Learn(day, parts.tm_gmtoff);
  return static_cast<int64_t>(t);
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
