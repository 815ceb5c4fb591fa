// The growable text buffer.
#include "velqor/foundation/my_string.h"

#include <gtest/gtest.h>

namespace {

// A new buffer has room for 256 characters and is already terminated while empty.
TEST(CMyString, StartsEmptyWithRoomFor256) {
  CMyString s;
  EXPECT_EQ(s.capacity(), 256u);
  EXPECT_EQ(s.length(), 0u);
  EXPECT_EQ(s.c_str()[0], u'\0');
}

// When a piece does not fit, the new capacity is the current length plus a step of 256 plus the
// piece's length.
TEST(CMyString, GrowsByWhatAPieceNeedsPlusTheStep) {
  CMyString s;
  s.Append(tstring(200, u'a'));
  EXPECT_EQ(s.capacity(), 256u);  // fits: no growth
  s.Append(tstring(100, u'b'));   // 56 free: grows to 200 + 256 + 100
  EXPECT_EQ(s.capacity(), 556u);
  EXPECT_EQ(s.view(), tstring(200, u'a') + tstring(100, u'b'));
  EXPECT_EQ(s.c_str()[s.length()], u'\0');
  s.Append(u"");
  EXPECT_EQ(s.length(), 300u);
}

// 10000 characters into an empty buffer give 0 + 256 + 10000 = 10256. The next short piece fits in
// the 256 left over, so there is no second growth.
TEST(CMyString, AFormattedLongTextGrowsTheBufferOnce) {
  CMyString s;
  s.AppendFormat(u"%s", tstring(10000, u'x'));
  EXPECT_EQ(s.capacity(), 10000u + 256u);
  EXPECT_EQ(s.length(), 10000u);
  s.AppendFormat(u"<td>%d</td>", 42);
  EXPECT_EQ(s.capacity(), 10256u);
  EXPECT_EQ(s.view().substr(10000), u"<td>42</td>");
}

// Format replaces the text and Reset empties it, and neither gives back the grown capacity.
TEST(CMyString, FormatAndResetKeepTheBuffer) {
  CMyString s;
  s.Append(tstring(1000, u'z'));
  const size_t grown = s.capacity();
  s.Format(u"%s=%d", u"数量", 3);
  EXPECT_EQ(s.view(), u"数量=3");
  EXPECT_EQ(s.capacity(), grown);
  s.Reset();
  EXPECT_EQ(s.view(), u"");
  EXPECT_EQ(s.c_str()[0], u'\0');
  EXPECT_EQ(s.capacity(), grown);
  s.Format(u"%% is %s", u"%d");  // the arguments are data
  EXPECT_EQ(s.view(), u"% is %d");
}

// Reserve refuses a size below the current length and keeps the text. Reserve(6) sets the capacity
// to exactly the length, so the next append must grow while reading a view that points into the
// buffer being grown.
TEST(CMyString, ReserveNeverDropsText) {
  CMyString s;
  s.Append(u"abcdef");
  EXPECT_TRUE(s.Reserve(6));
  EXPECT_EQ(s.view(), u"abcdef");
  EXPECT_FALSE(s.Reserve(5));
  EXPECT_EQ(s.view(), u"abcdef");
  EXPECT_EQ(s.capacity(), 6u);
  s.Append(s.view());  // a piece of itself survives the growth
  EXPECT_EQ(s.view(), u"abcdefabcdef");
}

}  // namespace
