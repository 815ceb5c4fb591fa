// Date texts, calendar records and time values (the tests run in Asia/Shanghai).
#include "velqor/foundation/dates.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

#include "platform/codepage.h"
#include "velqor/foundation/typed_value.h"

namespace {

constexpr int64_t kNoonish = 1330144230;  // 2012-02-25 12:30:30 local

SystemTime Record(uint16_t y, uint16_t mo, uint16_t d, uint16_t h, uint16_t mi, uint16_t s) {
  SystemTime r;
  r.year = y;
  r.month = mo;
  r.day = d;
  r.hour = h;
  r.minute = mi;
  r.second = s;
  return r;
}

TEST(ParseDateTime, OnlyTheFullNineteenCharacterForm) {
  EXPECT_EQ(ParseDateTime(u"2012-02-25 12:30:30"), Record(2012, 2, 25, 12, 30, 30));
  EXPECT_EQ(ParseDateTime(u"1999-12-31 23:59:59"), Record(1999, 12, 31, 23, 59, 59));
  EXPECT_EQ(ParseDateTime(u"2012-0x-25 12:30:3y"), Record(2012, 0, 25, 12, 30, 3));  // numbers end at a non-digit
  for (const tstring_view other : {u"2012-2-25 12:30:30", u"2012-02-25 12:30:30 ", u"", u"2012/02/25 12:30:30",
                                   u"2012-02-25T12:30:30", u"20120225123030"}) {
    EXPECT_EQ(ParseDateTime(other), SystemTime{}) << std::string(other.begin(), other.end());
    EXPECT_EQ(ParseDateTimeToTime(other), 0);
  }
  EXPECT_EQ(ParseDateTimeToTime(u"2012-02-25 12:30:30"), kNoonish);
  EXPECT_EQ(ParseDateTimeToTime(u"1970-01-01 08:00:00"), 0);  // the epoch in this zone
}

TEST(ParseCompactDateTime, FourteenDigitsOrMore) {
  EXPECT_EQ(ParseCompactDateTime(u"20120225123030"), Record(2012, 2, 25, 12, 30, 30));
  EXPECT_EQ(ParseCompactDateTime(u"20120225123030999"), Record(2012, 2, 25, 12, 30, 30));
  EXPECT_EQ(ParseCompactDateTime(u"2012022512303"), SystemTime{});
  EXPECT_EQ(ParseCompactDateTime(u""), SystemTime{});
}

TEST(TimeValues, LocalTimeBothWays) {
  EXPECT_EQ(SystemTimeToTime(Record(2012, 2, 25, 12, 30, 30)), kNoonish);
  EXPECT_EQ(SystemTimeToTime(SystemTime{}), 0);
  EXPECT_EQ(FormatTime(kNoonish), u"2012-02-25 12:30:30");
  EXPECT_EQ(FormatTime(kNoonish + 86400 * 366), u"2013-02-25 12:30:30");
  EXPECT_EQ(FormatTime(0), u"");
  EXPECT_EQ(FormatTime(INT64_MAX), u"");
  EXPECT_EQ(FormatSystemTime(Record(2012, 2, 5, 1, 2, 3)), u"2012-02-05 01:02:03");
  EXPECT_EQ(FormatSystemTime(Record(0, 2, 5, 1, 2, 3)), u"");
  // Round trip through every form.
  EXPECT_EQ(ParseDateTimeToTime(FormatTime(kNoonish + 12345)), kNoonish + 12345);
}

// The value the C library gives a record taken as local time.
int64_t ByTheLibrary(const SystemTime& record) {
  std::tm parts{};
  parts.tm_year = record.year - 1900;
  parts.tm_mon = record.month - 1;
  parts.tm_mday = record.day;
  parts.tm_hour = record.hour;
  parts.tm_min = record.minute;
  parts.tm_sec = record.second;
  parts.tm_isdst = -1;
  const time_t t = std::mktime(&parts);
  return t == time_t(-1) ? 0 : int64_t(t);
}

// Sets the process's zone for the test's life and puts the one before back.
class ZoneSet {
 public:
  explicit ZoneSet(const char* zone) {
    if (const char* before = ::getenv("TZ")) before_ = before;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneSet() {
    if (before_) ::setenv("TZ", before_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> before_;
};

TEST(TimeValues, LocalTimeAsTheLibraryGivesItAcrossClockChangesAndZones) {
  // Every 17 minutes over two years, each time twice (the second time the day is known), in
  // zones whose clocks change: this one in the years it had summer time, one with a rule, one
  // that moves by half an hour; and the first again after the others. Days next to a change,
  // hours named twice or never, and days known under another zone must all give what the
  // library gives (the zones share the years, so days known under one zone meet another).
  struct Zone {
    const char* tz;  // nullptr: the tests' own zone
    int firstYear;
  };
  for (const Zone zone : {Zone{nullptr, 1990}, Zone{"EST5EDT,M3.2.0,M11.1.0", 1990},
                          Zone{"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 1990}, Zone{nullptr, 1990}}) {
    std::optional<ZoneSet> set;
    if (zone.tz) set.emplace(zone.tz);
    SCOPED_TRACE(zone.tz ? zone.tz : "the tests' zone");
    int mismatches = 0;
    for (int minutes = 0; minutes < 2 * 366 * 24 * 60 && mismatches < 5; minutes += 17) {
      std::tm start{};
      start.tm_year = zone.firstYear - 1900;
      start.tm_mday = 1;
      start.tm_min = minutes;
      const time_t utc = ::timegm(&start);
      std::tm fields{};
      ::gmtime_r(&utc, &fields);
      const SystemTime record = Record(uint16_t(fields.tm_year + 1900), uint16_t(fields.tm_mon + 1),
                                       uint16_t(fields.tm_mday), uint16_t(fields.tm_hour), uint16_t(fields.tm_min), 7);
      const int64_t expected = ByTheLibrary(record);
      for (int pass = 0; pass < 2; ++pass) {
        if (SystemTimeToTime(record) == expected) continue;
        ++mismatches;
        ADD_FAILURE() << platform::Utf16ToUtf8(FormatSystemTime(record)) << " pass " << pass << ": " << SystemTimeToTime(record)
                      << " instead of " << expected;
      }
    }
  }
  // Parts the library carries into the next one.
  for (const SystemTime& carried : {Record(2012, 2, 30, 12, 0, 0), Record(2012, 13, 1, 0, 0, 0),
                                    Record(2012, 3, 1, 24, 0, 0), Record(2012, 3, 1, 23, 59, 60),
                                    Record(2012, 0, 1, 0, 0, 0), Record(1969, 12, 31, 23, 59, 59)})
    EXPECT_EQ(SystemTimeToTime(carried), ByTheLibrary(carried)) << platform::Utf16ToUtf8(FormatSystemTime(carried));
}

TEST(TypedValue, ShownAndStoredTexts) {
  struct Case {
    tag_GoodsValue value;
    tstring shown;
    tstring stored;
  };
  auto make = [](int kind, int32_t number, SystemTime date, tstring_view text, bool flag) {
    tag_GoodsValue v;
    v.kind = kind;
    v.number = number;
    v.date = date;
    v.text = text;
    v.flag = flag;
    return v;
  };
  const Case cases[] = {
      {make(tag_GoodsValue::kNumber, 42, {}, u"", false), u"42", u"42"},
      {make(tag_GoodsValue::kNumber, -7, {}, u"", false), u"-7", u"-7"},
      {make(tag_GoodsValue::kNumber, 0, {}, u"", false), u"", u""},
      {make(tag_GoodsValue::kDate, 0, Record(2012, 2, 25, 9, 5, 0), u"", false), u"2012-02-25 09:05:00",
       u"20120225090500"},
      {make(tag_GoodsValue::kDate, 0, {}, u"", false), u"", u""},
      {make(tag_GoodsValue::kText, 0, {}, u"连衣裙", false), u"连衣裙", u"连衣裙"},
      {make(tag_GoodsValue::kFlag, 0, {}, u"", true), u"是", u"TRUE"},
      {make(tag_GoodsValue::kFlag, 0, {}, u"", false), u"否", u""},
      {make(9, 42, {}, u"x", true), u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedValueToText(c.value), c.shown) << c.value.kind;
    EXPECT_EQ(TypedValueToCompactText(c.value), c.stored) << c.value.kind;
  }
}

}  // namespace
