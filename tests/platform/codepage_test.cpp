#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace platform {
namespace {

// ---- UTF-8 ----

TEST(CodePage, Utf8Decodes) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC2\xA9\xE4\xB8\xAD", u"©中"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text);
}

// A bad sequence becomes replacement characters and never swallows the good text after it.
TEST(CodePage, Utf8BadSequencesAreReplacedAndDecodingGoesOn) {
  struct Case {
    std::string bad;
    const char* what;
  };
  const Case cases[] = {
      {"\x80", "lone continuation byte"},
      {"\xBF\xBF", "continuation bytes"},
      {"\xE4\xB8", "cut-off sequence"},
      {"\xC0\xAF", "overlong '/'"},
      {"\xE0\x80\xAF", "overlong '/' in three bytes"},
      {"\xED\xA0\x80", "encoded high surrogate"},
      {"\xED\xBF\xBF", "encoded low surrogate"},
      {"\xF4\x90\x80\x80", "beyond U+10FFFF"},
      {"\xF8\x88\x80\x80\x80", "five-byte form"},
      {"\xFE", "byte FE"},
      {"\xFF", "byte FF"},
  };
  for (const Case& c : cases) {
    const std::u16string text = Utf8ToUtf16("<" + c.bad + ">ok");
    ASSERT_GE(text.size(), 4u) << c.what;
    EXPECT_EQ(text.front(), u'<') << c.what;
    EXPECT_EQ(text.substr(text.size() - 3), u">ok") << c.what;
    const std::u16string middle = text.substr(1, text.size() - 4);
    EXPECT_FALSE(middle.empty()) << c.what;
    for (char16_t ch : middle) EXPECT_EQ(ch, u'\uFFFD') << c.what;
  }
  // A sequence cut short by a good character keeps that character.
  EXPECT_EQ(Utf8ToUtf16("\xE4\xB8" "A"), u"\uFFFDA");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F" "\xE4\xB8\xAD"), u"\uFFFD中");
}

TEST(CodePage, Utf16ToUtf8) {
  EXPECT_EQ(Utf16ToUtf8(u""), "");
  EXPECT_EQ(Utf16ToUtf8(u"a©中\U0001F600"), "a\xC2\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  // Surrogates that are not a pair have no UTF-8 form.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D, u'x'}), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'x', 0xDE00}), "x\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D}), "\xEF\xBF\xBD");
}

TEST(CodePage, Utf8RoundTripsEveryScalarValue) {
  std::u16string all;
  for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp < 0x10000) {
      all.push_back(static_cast<char16_t>(cp));
    } else {
      all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  EXPECT_TRUE(Utf8ToUtf16(Utf16ToUtf8(all)) == all);
}

// ---- the system code page ----

TEST(CodePage, Gb936RoundTrips) {
  struct Case {
    std::u16string text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"abc", "abc"},
      {u"中文", "\xD6\xD0\xCE\xC4"},
      {u"€", "\xA2\xE3"},
      {u"\u3400", "\x81\x39\xEE\x39"},
      {u"\U0001F600", "\x94\x39\xFC\x36"},
      {u"\uFFFD", "\x84\x31\xA4\x37"},
      {u"\u00B7", "\xA1\xA4"},
      {u"\u0080", "\x81\x30\x81\x30"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToGb936(c.text), c.bytes);
    EXPECT_EQ(Gb936ToUtf16(c.bytes), c.text);
    EXPECT_EQ(EncodeText(c.text, CodePage::kGb936), c.bytes);
    EXPECT_EQ(DecodeBytes(c.bytes, CodePage::kGb936), c.text);
  }
}

// Nothing is lost through the system code page: every character comes back. The BMP's
// private use area is left out: GB18030 moved some of its byte codes from private code points
// to standard ones, so the C library has no code for two dozen private code points.
TEST(CodePage, Gb936RoundTripsEveryScalarValue) {
  std::u16string all;
  for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp >= 0xE000 && cp <= 0xF8FF) continue;
    if (cp < 0x10000) {
      all.push_back(static_cast<char16_t>(cp));
    } else {
      all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  const std::u16string back = Gb936ToUtf16(Utf16ToGb936(all));
  ASSERT_EQ(back.size(), all.size());
  size_t differences = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (back[i] != all[i] && differences++ < 10)
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(all[i]) << " came back as U+"
                    << static_cast<unsigned>(back[i]);
  }
  EXPECT_EQ(differences, 0u);
}

TEST(CodePage, Gb936DecodingNeverGivesUp) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"\x80", u"€"},                                // code page 936's single-byte euro
      {"a\x80" "b", u"a€b"},
      {"\xFF", u"\uFFFD"},
      {"\xD6\xD0\xFF\xCE\xC4", u"中\uFFFD文"},
      {"ok\xD6", u"ok\uFFFD"},                       // cut-off double-byte character
      {"\xD6\xD0\x81\x30", u"中\uFFFD0"},            // cut-off four-byte character
      // Characters next to the separators of the program's files, whose trail bytes may be ASCII.
      {"\"\x81\x40\",\"\x81\x7E\"", u"\"丂\",\"亊\""},
      {"\xD6\"a", u"\uFFFD\"a"},                     // cut off by a quote
      {"\x81\x30\x81,", u"\uFFFD0\uFFFD,"},          // a four-byte character cut off by a comma
      {"x\x81\x30\x81\x30\r\n", u"x\u0080\r\n"},     // a whole four-byte character before a line end
  };
  for (const Case& c : cases) EXPECT_EQ(Gb936ToUtf16(c.bytes), c.text);
}

// The two-byte characters, which the decoder looks up rather than hands to the C library's
// converter, come out as the converter makes them: every lead byte with every trail byte, between
// ASCII.
TEST(CodePage, Gb936TwoByteCharactersDecodeAsTheConverterDecodesThem) {
  const iconv_t cd = iconv_open("UTF-16LE", "GB18030");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  size_t differences = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char* in = pair;
      size_t inLeft = 2;
      char out[8];
      char* outPtr = out;
      size_t outLeft = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      ASSERT_NE(iconv(cd, &in, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << lead << " " << trail;
      const std::u16string expected = Utf16LeToUtf16(std::string(out, static_cast<size_t>(outPtr - out)));
      const std::u16string decoded = Gb936ToUtf16("<" + std::string(pair, 2) + ">");
      if (decoded != u"<" + expected + u">" && differences++ < 10)
        ADD_FAILURE() << std::hex << "bytes " << lead << " " << trail << " gave " << decoded.size() << " units";
    }
  }
  iconv_close(cd);
  EXPECT_EQ(differences, 0u);
}

// Decoding onto a text keeps what it held, in either code page.
TEST(CodePage, AppendedDecodingKeepsTheTextBefore) {
  std::u16string text = u"a";
  AppendDecodedBytes("\xD6\xD0\x81\x30\x81\x30" "b\xFF", kSystemCodePage, text);
  EXPECT_EQ(text, u"a中\u0080b\uFFFD");
  AppendDecodedBytes("\xE4\xB8\xAD", CodePage::kUtf8, text);
  EXPECT_EQ(text, u"a中\u0080b\uFFFD中");
}

TEST(CodePage, Gb936EncodingReplacesLoneSurrogates) {
  EXPECT_EQ(Utf16ToGb936(std::u16string{u'中', 0xD83D, u'文'}), "\xD6\xD0?\xCE\xC4");
  EXPECT_EQ(Utf16ToGb936(std::u16string{0xDE00, u'a'}), "?a");
  EXPECT_EQ(Utf16ToGb936(std::u16string{u'a', 0xD83D}), "a?");
}

// Texts longer than one conversion buffer, with bad bytes past the first buffer.
TEST(CodePage, Gb936LongTexts) {
  std::u16string text;
  for (int i = 0; i < 5000; ++i) text += (i % 7 == 0) ? u"\U0001F600" : u"中";
  const std::string bytes = Utf16ToGb936(text);
  EXPECT_EQ(Gb936ToUtf16(bytes), text);

  std::string damaged = std::string(6001, 'x') + "\xFF" + "\xD6\xD0";
  EXPECT_EQ(Gb936ToUtf16(damaged), std::u16string(6001, u'x') + u"\uFFFD中");
}

TEST(CodePage, EmptyTexts) {
  EXPECT_EQ(Gb936ToUtf16(""), u"");
  EXPECT_EQ(Utf16ToGb936(u""), "");
  EXPECT_EQ(DecodeBytes("", CodePage::kUtf8), u"");
}

TEST(CodePage, DecodeAndEncodeFollowTheCodePage) {
  EXPECT_EQ(EncodeText(u"中", CodePage::kUtf8), "\xE4\xB8\xAD");
  EXPECT_EQ(EncodeText(u"中", kSystemCodePage), "\xD6\xD0");
  EXPECT_EQ(DecodeBytes("\xE4\xB8\xAD", CodePage::kUtf8), u"中");
  EXPECT_EQ(DecodeBytes("\xD6\xD0", kSystemCodePage), u"中");
}

// ---- UTF-16LE files ----

TEST(CodePage, Utf16LeWithAndWithoutByteOrderMark) {
  const std::u16string text = u"A中\U0001F600";
  const std::string plain("A\x00\x2D\x4E\x3D\xD8\x00\xDE", 8);
  EXPECT_EQ(Utf16ToUtf16Le(text, false), plain);
  EXPECT_EQ(Utf16ToUtf16Le(text, true), "\xFF\xFE" + plain);
  EXPECT_EQ(Utf16LeToUtf16(plain), text);
  EXPECT_EQ(Utf16LeToUtf16("\xFF\xFE" + plain), text);
  EXPECT_EQ(Utf16LeToUtf16(plain + "x"), text);  // an odd last byte is ignored
  EXPECT_EQ(Utf16LeToUtf16(""), u"");
  EXPECT_EQ(Utf16LeToUtf16("\xFF\xFE"), u"");
  EXPECT_EQ(Utf16LeToUtf16("\xFF"), u"");
  // Only one mark is dropped: a text that starts with U+FEFF keeps it.
  EXPECT_EQ(Utf16LeToUtf16(Utf16ToUtf16Le(u"\uFEFFx", true)), u"\uFEFFx");
}

}  // namespace
}  // namespace platform
