/*
 * Checks Format, a printf-style formatter over char16_t patterns that takes typed arguments. The
 * tests cover texts, integers of each size including %I64, floats, flags, widths and precisions,
 * including ones given by '*'. They also fix what prints when an argument is missing or of the
 * wrong kind, and that an unknown conversion stays in the output. Each test lists Case rows
 * pairing a formatted result with its expected text; ExpectAll compares every row and names any
 * failing row by its index.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace platform {
namespace {

using namespace std::string_literals;

struct Case {
  std::u16string actual;
  std::u16string expected;
};

// Rows are counted from 0 in list order, so a failure names the row to look at.
void ExpectAll(std::initializer_list<Case> cases) {
  int row = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual, c.expected) << "row " << row;
    ++row;
  }
}

TEST(Format, Texts) {
  const std::u16string owned = u"店铺";
  // A null char16_t pointer prints as empty text, a narrow literal is accepted for %s, and %S
  // behaves like %s.
  ExpectAll({
      {Format(u"[%s]", owned), u"[店铺]"},
      {Format(u"[%s]", std::u16string_view(u"视图")), u"[视图]"},
      {Format(u"[%s]", u"literal"), u"[literal]"},
      {Format(u"[%S]", owned), u"[店铺]"},
      {Format(u"[%s]", static_cast<const char16_t*>(nullptr)), u"[]"},
      {Format(u"[%s]", "narrow"), u"[narrow]"},
      {Format(u"[%s|%s]", u"a"s, u""s), u"[a|]"},
      {Format(u"[%6s]", u"ab"s), u"[    ab]"},
      {Format(u"[%-6s]", u"ab"s), u"[ab    ]"},
      {Format(u"[%.3s]", u"abcdef"s), u"[abc]"},
      {Format(u"[%.3s]", u"ab"s), u"[ab]"},
      {Format(u"[%-6.2s]", u"abcdef"s), u"[ab    ]"},
      {Format(u"[%.*s]", 2, u"abcdef"s), u"[ab]"},
      {Format(u"[%c%c]", u'中', 'A'), u"[中A]"},
      {Format(u"%s%s", u"\U0001F600"s, u"x"s), u"\U0001F600x"},
  });
}

TEST(Format, Integers) {
  // With zero padding the sign comes first and counts toward the width: -42 in %05d gives "-0042".
  // The '-' flag overrides '0', and a negative '*' width left-aligns.
  ExpectAll({
      {Format(u"%d", 42), u"42"},
      {Format(u"%d", -42), u"-42"},
      {Format(u"%i", INT_MIN), u"-2147483648"},
      {Format(u"[%5d]", 42), u"[   42]"},
      {Format(u"[%-5d]", 42), u"[42   ]"},
      {Format(u"[%05d]", 42), u"[00042]"},
      {Format(u"[%05d]", -42), u"[-0042]"},
      {Format(u"[%-05d]", 42), u"[42   ]"},
      {Format(u"[%*d]", 4, 7), u"[   7]"},
      {Format(u"[%*d]", -4, 7), u"[7   ]"},
      {Format(u"[%+d|% d]", 5, 5), u"[+5| 5]"},
      {Format(u"[%.3d]", 7), u"[007]"},
      {Format(u"[%2d]", 12345), u"[12345]"},
      {Format(u"%u", 4294967295u), u"4294967295"},
      {Format(u"%u", -1), u"4294967295"},
      {Format(u"%ld|%lu", 5L, 6UL), u"5|6"},
      {Format(u"%I64d", int64_t{-9000000000}), u"-9000000000"},
      {Format(u"%I64u", UINT64_MAX), u"18446744073709551615"},
      {Format(u"%lld", LLONG_MIN), u"-9223372036854775808"},
      {Format(u"%x|%X", 0xBEEFu, 0xBEEFu), u"beef|BEEF"},
      {Format(u"[%08X]", 0x1A2Bu), u"[00001A2B]"},
      {Format(u"[%-6x]", 255), u"[ff    ]"},
      {Format(u"[%#x|%#X|%#x]", 255, 255, 0), u"[0xff|0XFF|0]"},
      {Format(u"[%#08x]", 255), u"[0x0000ff]"},
      {Format(u"%x", -1), u"ffffffff"},
      {Format(u"%08X", 0x81010101u), u"81010101"},
      {Format(u"%o", 8), u"10"},
      {Format(u"%d", true), u"1"},
  });
}

TEST(Format, FloatsAndPercent) {
  // %.2f rounds 12.345 to "12.35". A lone '%' at the end of the pattern stays as text.
  ExpectAll({
      {Format(u"%f", 1.5), u"1.500000"},
      {Format(u"%.2f", 12.345), u"12.35"},
      {Format(u"[%8.2f]", -3.14159), u"[   -3.14]"},
      {Format(u"[%08.2f]", -3.14159), u"[-0003.14]"},
      {Format(u"%%"), u"%"},
      {Format(u"100%%|%d%%", 5), u"100%|5%"},
      {Format(u"trailing %"), u"trailing %"},
  });
}

TEST(Format, MissingArgumentsPrintNothing) {
  // Each conversion without an argument prints nothing while the text around it remains; extra
  // arguments are ignored.
  ExpectAll({
      {Format(u"[%d-%s]"), u"[-]"},
      {Format(u"[%d-%d]", 1), u"[1-]"},
      {Format(u"[%s|%s|%s]", u"a"s), u"[a||]"},
      {Format(u"no conversions", 1, 2), u"no conversions"},
  });
}

// An unknown conversion stays as text and leaves its argument to the next conversion.
TEST(Format, UnknownConversionKeepsPatternText) {
  // %y stays as written and does not take the 5, which goes to %d.
  EXPECT_EQ(Format(u"%y %d", 5), u"%y 5");
}

TEST(Format, WrongKindOfArgumentForTextConversions) {
  // Text conversions given a number or a text of the wrong kind print nothing.
  ExpectAll({
      {Format(u"[%s]", 12), u"[]"},
      {Format(u"[%c]", u"x"s), u"[]"},
  });
}

// An argument of the wrong kind prints nothing for its conversion.
TEST(Format, WrongKindOfArgumentForNumberConversions) {
  ExpectAll({
      {Format(u"[%d]", u"12"s), u"[]"},
      {Format(u"[%x]", u"12"s), u"[]"},
      {Format(u"[%f]", u"1.5"s), u"[]"},
      {Format(u"[%.2e]", "1.5"), u"[]"},
      {Format(u"[%p]", 12), u"[]"},
  });
}

// The argument's own type decides the width: a negative 64-bit value keeps all its bits.
TEST(Format, Negative64BitValueKeepsItsWidth) {
  ExpectAll({
      {Format(u"%I64u", int64_t{-1}), u"18446744073709551615"},
      {Format(u"%I64x", int64_t{-1}), u"ffffffffffffffff"},
  });
}

}  // namespace
}  // namespace platform
