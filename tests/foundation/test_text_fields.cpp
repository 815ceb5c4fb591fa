// Splitting, counting, replacing and cutting text; conversions; digests.
#include "velqor/foundation/text_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "velqor/foundation/text_convert.h"

namespace {

// Fields count from zero. An index past the last field and an empty field between two separators
// both give empty text, so the result alone cannot tell a missing field from an empty one. Text
// with no separator is field 0 as a whole.
TEST(GetField, CountsFromZero) {
  EXPECT_EQ(GetField(u',', u"nick,10,女装", 0), u"nick");
  EXPECT_EQ(GetField(u',', u"nick,10,女装", 2), u"女装");
  EXPECT_EQ(GetField(u',', u"nick,10,女装", 3), u"");
  EXPECT_EQ(GetField(u',', u"a,,b", 1), u"");
  EXPECT_EQ(GetField(u'\t', u"only", 0), u"only");
  EXPECT_EQ(GetField(u'\t', u"only", 1), u"");
  EXPECT_EQ(GetField(u',', u"", 0), u"");
}

TEST(CountCommaFields, AnEmptyLastFieldDoesNotCount) {
  struct Case {
    tstring_view text;
    size_t fields;
  };
  // Only the last field is dropped when it is empty, so "a,," counts "a" and one empty field as 2,
  // ",a" counts its empty first field as 2, and "," counts 1.
  const Case cases[] = {{u"", 0},      {u"word", 1}, {u"word,", 1}, {u"a,b,", 2}, {u"a,,b", 3},
                        {u",a", 2},    {u",", 1},    {u"a,,", 2},   {u"a,b,c", 3}};
  for (const Case& c : cases) EXPECT_EQ(CountCommaFields(c.text), c.fields) << std::string(c.text.begin(), c.text.end());
}

// Each match is replaced and the search goes on after it: in "aaa" the match at 0 becomes "b", the
// search resumes at index 2, and the lone "a" stays, giving "ba". An empty pattern leaves the text
// unchanged.
TEST(ReplaceAll, LeftToRightWithoutOverlap) {
  EXPECT_EQ(ReplaceAll(u"aaaa", u"aa", u"b"), u"bb");
  EXPECT_EQ(ReplaceAll(u"aaa", u"aa", u"b"), u"ba");
  EXPECT_EQ(ReplaceAll(u"新款连衣裙 新款", u"新款", u"2012"), u"2012连衣裙 2012");
  EXPECT_EQ(ReplaceAll(u"abc", u"x", u"y"), u"abc");
  EXPECT_EQ(ReplaceAll(u"abab", u"ab", u""), u"");
  EXPECT_EQ(ReplaceAll(u"a", u"a", u"aa"), u"aa");  // the replacement is not searched again
  EXPECT_EQ(ReplaceAll(u"abc", u"", u"x"), u"abc");
}

// The count is taken from the front in characters, and a count larger than the text gives the
// whole text.
TEST(DupLeft, FirstCharacters) {
  EXPECT_EQ(DupLeft(2, u"连衣裙"), u"连衣");
  EXPECT_EQ(DupLeft(10, u"ab"), u"ab");
  EXPECT_EQ(DupLeft(0, u"ab"), u"");
}

TEST(Conversions, SystemCodePageBothWaysWithoutLoss) {
  EXPECT_EQ(ToMultiChars(u"店铺"), "\xB5\xEA\xC6\xCC");
  EXPECT_EQ(ToTChars("\xB5\xEA\xC6\xCC"), u"店铺");
  EXPECT_EQ(ToMultiChars(u""), "");
  EXPECT_EQ(ToTChars(""), u"");
  const tstring outsideGbk = u"€ 😀 ㈠ 𠀀";
  // Characters the system code page cannot hold still come back unchanged after the round trip, so
  // the conversion keeps every character.
  EXPECT_EQ(ToTChars(ToMultiChars(outsideGbk)), outsideGbk);
  EXPECT_EQ(AnsiToWideN("\x80"), u"€");
}

// Each of the 16 bytes becomes two hex digits, 32 in all, and the flag picks upper-case letters.
TEST(DigestToHex, BothLetterCases) {
  const unsigned char digest[16] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                    0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
  EXPECT_EQ(DigestToHex(digest, false), u"d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(DigestToHex(digest, true), u"D41D8CD98F00B204E9800998ECF8427E");
}

}  // namespace
