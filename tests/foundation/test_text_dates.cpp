// Date texts, calendar records and time values (the tests run in Asia/Shanghai).
#include "velqor/foundation/dates.h"

#include <gtest/gtest.h>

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
