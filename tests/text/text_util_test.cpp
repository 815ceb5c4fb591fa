/*
 * Tests the text helpers: ASCII lowercasing, blank removal, reading a local "Y-M-D h:m:s" time
 * into 32-bit seconds, conversions between wide text and system-code-page or UTF-8 bytes, one-pass
 * HTML entity decoding, percent-encoding and a millisecond time stamp. Most tests run a table of
 * cases and put the input into the failure message. The time fixture fixes the zone to UTC+8, so
 * the second counts are constants, and 1970-01-01 08:00:00 is 0. The expected system-code-page
 * bytes are those of GB18030.
 */
#include "pelmora/text_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>
#include <vector>

namespace pelmora {
namespace {

using platform::CodePage;

TEST(TextUtil, ToLowerAsciiChangesOnlyAsciiLetters) {
  // The accented letters and the full-width Z would change under a locale-aware lowercasing, so
  // keeping them shows that only A to Z are changed.
  tstring text = u"ABC xyz-[@`{] ÀÉ Ｚ 中文 Mixed123";
  ToLowerAscii(text);
  EXPECT_EQ(text, u"abc xyz-[@`{] ÀÉ Ｚ 中文 mixed123");
}

TEST(TextUtil, RemoveBlanksRemovesOnlyTheBlankByte) {
  // Only the space byte goes; tab, newline and the two bytes A1 A1 stay.
  std::string bytes = " a b  c\t\n\xA1\xA1 ";
  RemoveBlanks(bytes);
  EXPECT_EQ(bytes, "abc\t\n\xA1\xA1");
}

// ---- time text ----

class TimeTextTest : public ::testing::Test {
 protected:
  // setenv followed by tzset makes local-time conversion use this zone for every case; without it
  // the expected counts would depend on the machine.
  void SetUp() override {
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::tzset();
  }
  static void ExpectNow(int32_t seconds) {
    // The current time is read after the call, so a result is accepted if it falls within the two
    // seconds before that.
    const auto now = static_cast<int32_t>(std::time(nullptr));
    EXPECT_GE(seconds, now - 2);
    EXPECT_LE(seconds, now);
  }
};

TEST_F(TimeTextTest, ReadsLocalTime) {
  struct Case {
    const char16_t* text;
    int32_t seconds;
  };
  // For "2012-02-25T12:30:30" reading stops at 'T' and 12:30:30 counts as 0, so the result is
  // 1330144230 - 45030 = 1330099200.
  const Case cases[] = {
      {u"2012-02-25 12:30:30", 1330144230},
      {u"2012-02-25 12:30:30 trailing", 1330144230},
      {u"  2012-2-5  1:2:3", 1328374923},     // blanks before numbers and around the middle blank
      {u"1970-01-01 08:00:00", 0},
      {u"2038-01-19 11:14:07", 2147483647},
      // Reading stops at the first mismatch; what was not read counts as 0.
      {u"2012-02-25T12:30:30", 1330099200},
      {u"2012-02-25 12:30", 1330144200},
      {u"2012/02/25 12:30:30", 1322582400},  // month 0 and day 0 normalise to 2011-11-30
      // Moments a 32-bit count of seconds since 1970 cannot hold.
      {u"1969-12-31 23:59:59", -1},
      {u"2038-01-19 11:14:08", -1},
      {u"99999999999999999999-01-01 00:00:00", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseTimeToSeconds(c.text), c.seconds) << platform::Utf16ToUtf8(c.text);
  }
}

// Null text and text shorter than 16 characters give the current time, not -1.
TEST_F(TimeTextTest, ShortOrNullTextGivesNow) {
  ExpectNow(ParseTimeToSeconds(nullptr));
  ExpectNow(ParseTimeToSeconds(u""));
  ExpectNow(ParseTimeToSeconds(u"2012-02-2512:30"));  // 15 characters
  ExpectNow(ParseTimeToSeconds(u"2012-02-25"));
  EXPECT_EQ(ParseTimeToSeconds(u"2012-02-25 12:30"), 1330144200);  // 16 characters are read
}

// ---- code page conversions ----

TEST(TextUtil, AllocatingFormsGiveNullOnlyForNull) {
  // Null in gives null out, while empty text gives an allocated string that holds only the
  // terminator.
  EXPECT_EQ(WideToMultiByteAlloc(nullptr, CodePage::kGb936), nullptr);
  EXPECT_EQ(AnsiToWideAlloc(nullptr), nullptr);

  const auto empty = WideToMultiByteAlloc(u"", CodePage::kUtf8);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty.get(), "");
  const auto emptyWide = AnsiToWideAlloc("");
  ASSERT_NE(emptyWide, nullptr);
  EXPECT_EQ(emptyWide[0], u'\0');
}

TEST(TextUtil, AllocatingFormsConvertAndTerminate) {
  // The same characters take two bytes each in GB936 and three each in UTF-8.
  EXPECT_STREQ(WideToMultiByteAlloc(u"中文a", CodePage::kGb936).get(), "\xD6\xD0\xCE\xC4" "a");
  EXPECT_STREQ(WideToMultiByteAlloc(u"中文a", CodePage::kUtf8).get(), "\xE4\xB8\xAD\xE6\x96\x87" "a");
  // The single byte 0x80 decodes to the euro sign, so a lone high byte is not necessarily an
  // error.
  const auto wide = AnsiToWideAlloc("\xD6\xD0\xCE\xC4" "a\x80");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(tstring(wide.get()), u"中文a€");
}

// The system code page keeps characters that plain GBK has no code for.
TEST(TextUtil, SystemCodePageRoundTripsBeyondGbk) {
  struct Case {
    tstring text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"\u20AC", "\xA2\xE3"},
      {u"\U0001F600", "\x94\x39\xFC\x36"},  // a surrogate pair in, four bytes out
      {u"\u3400", "\x81\x39\xEE\x39"},
      {u"\uFFFD", "\x84\x31\xA4\x37"},
      {u"宝贝·abc", "\xB1\xA6\xB1\xB4\xA1\xA4" "abc"},
  };
  for (const Case& c : cases) {
    // Each case is checked in both directions, so encoding and decoding must agree.
    EXPECT_EQ(WideToCodePage(c.text, CodePage::kGb936), c.bytes);
    EXPECT_EQ(AnsiToWString(c.bytes), c.text);
  }
}

TEST(TextUtil, SystemCodePageDecodingNeverGivesUp) {
  EXPECT_EQ(AnsiToWString("\x80"), u"€");
  // An invalid byte becomes U+FFFD and decoding goes on with the next character; a lead byte at
  // the end is handled the same way.
  EXPECT_EQ(AnsiToWString("\xD6\xD0\xFF\xCE\xC4"), u"中\uFFFD文");
  EXPECT_EQ(AnsiToWString("ok\xD6"), u"ok\uFFFD");
  EXPECT_EQ(AnsiToWString(""), u"");
  EXPECT_EQ(WideToCodePage(u"", CodePage::kGb936), "");
}

TEST(TextUtil, WideToUtf8) {
  EXPECT_EQ(WideToUtf8(u""), "");
  EXPECT_EQ(WideToUtf8(u"a中\U0001F600"), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

// ---- entities ----

TEST(TextUtil, HtmlEntityDecode) {
  struct Case {
    tstring text;
    tstring decoded;
  };
  // Values are cut to 16 bits, so 0x1F600 gives U+F600, and 0x10000 gives 0 and is kept as
  // written, like &#x0;.
  const Case cases[] = {
      {u"", u""},
      {u"&#x4E2D;x", u"中x"},
      {u"&#x41;bc", u"Abc"},
      {u"&copy;", u"&copy;"},
      {u"&lt;b&gt; &quot;q&quot; &apos;s&apos; a&amp;b&nbsp;c", u"<b> \"q\" 's' a&b c"},
      {u"&amp;lt;", u"&lt;"},             // decoded once only
      {u"&#65;", u"&#65;"},               // decimal references stay
      {u"&#x41", u"A"},                   // the ';' is optional
      {u"&#x4e2d;&#X4E2D;", u"中&#X4E2D;"},  // lower or upper digits; only a lower x
      {u"&#x1F600;", u"\uF600"},          // five digits, cut to 16 bits
      {u"&#x123456;", u"\u23456;"},       // reading stops after five digits
      {u"&#x4g;", u"\u0004g;"},
      // A reference without digits or of value 0 would put a NUL into the text: kept as it stands.
      {u"a&#x;b", u"a&#x;b"},
      {u"a&#x0;b", u"a&#x0;b"},
      {u"a&#x00000;b", u"a&#x00000;b"},
      {u"a&#x10000;b", u"a&#x10000;b"},
      {u"&lt &amp &", u"&lt &amp &"},
      {u"&&lt;", u"&<"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlEntityDecode(c.text), c.decoded);
}

// ---- percent-encoding ----

TEST(TextUtil, UrlEncode) {
  struct Case {
    std::string bytes;
    tstring encoded;
  };
  // Letters, digits and ' ( ) * - . _ stay as they are; every other byte, '~' included, becomes %
  // and two uppercase hex digits.
  const Case cases[] = {
      {"", u""},
      {"a b~", u"a%20b%7E"},
      {"'()*-._", u"'()*-._"},
      {"AZaz09", u"AZaz09"},
      {"/?&=+%#!:,;@$", u"%2F%3F%26%3D%2B%25%23%21%3A%2C%3B%40%24"},
      {std::string("\0\x1F\x7F", 3), u"%00%1F%7F"},
      {"\xD6\xD0\xFF", u"%D6%D0%FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncode(c.bytes), c.encoded);
}

TEST(TextUtil, UrlEncodeAnsiEncodesSystemCodePageBytes) {
  // The text first becomes system-code-page bytes (中 is D6 D0, € is A2 E3), and then each byte is
  // percent-encoded.
  EXPECT_EQ(UrlEncodeAnsi(u"中 x€"), u"%D6%D0%20x%A2%E3");
  EXPECT_EQ(UrlEncodeAnsi(u""), u"");
}

// ---- time stamp ----

TEST(TextUtil, TimeStampIsNowInMillisecondsWithRandomTail) {
  // Whole seconds times 1000 round down, so a stamp taken later in the same second still reaches
  // this bound; the upper bound adds 999 to the later second.
  const long long before = static_cast<long long>(std::time(nullptr)) * 1000;
  std::set<tstring> tails;
  for (int i = 0; i < 50; ++i) {
    const tstring stamp = MakeTimeStamp();
    ASSERT_FALSE(stamp.empty());
    for (char16_t c : stamp) ASSERT_TRUE(c >= u'0' && c <= u'9') << "not decimal";
    const long long value = std::stoll(std::string(stamp.begin(), stamp.end()));
    EXPECT_GE(value, before);
    EXPECT_LE(value, static_cast<long long>(std::time(nullptr)) * 1000 + 999);
    // Fifty stamps in quick succession can share one millisecond, so finding more than one
    // distinct three-digit tail shows that the tail changes between calls.
    tails.insert(stamp.substr(stamp.size() - 3));
  }
  EXPECT_GT(tails.size(), 1u);
}

// Each of the eight threads writes only its own slot, so the test itself shares no data; only
// concurrent calls of MakeTimeStamp meet.
TEST(TextUtil, TimeStampFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<tstring> stamps(8);
  for (size_t t = 0; t < stamps.size(); ++t) {
    threads.emplace_back([&stamps, t] {
      for (int i = 0; i < 200; ++i) stamps[t] = MakeTimeStamp();
    });
  }
  for (std::thread& t : threads) t.join();
  // A stamp of fewer than 13 characters would be too short to hold milliseconds since 1970 at
  // present-day values.
  for (const tstring& s : stamps) EXPECT_GE(s.size(), 13u);
}

}  // namespace
}  // namespace pelmora
