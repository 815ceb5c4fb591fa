// The description HTML wrapper: pictures and their addresses as HTML reads them, addresses
// spliced into the original text with every other character kept, and the BODY's content.
#include "tests/test_text.h"
#include "velqor/link/desc_images_html.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

using test_text::T;
using test_text::U8;

// Collects each picture's address in GetImages order, converted to UTF-8 so it can be compared
// with the literal strings in the tests. A picture with no src value contributes "", so positions
// still line up with GetImages.
std::vector<std::string> Sources(CHtmlDocument& document) {
  std::vector<std::string> sources;
  for (const CHtmlElementRef& image : document.GetImages()) sources.push_back(U8(image.GetSrc()));
  return sources;
}

// An address as GetSrc reads it: without the blanks around it.
tstring TrimmedBlanks(tstring text) {
  // The blanks are space, tab, LF, CR and FF, the whitespace HTML strips around an attribute
  // value. The vertical tab is not one of them, which the malformed cases below rely on.
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  // Trailing blanks go first, then the leading ones are skipped, so " a\t" becomes "a". A text
  // made only of blanks becomes empty.
  size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// The description's first picture gets the new address; the text must come out as expected.
struct SpliceCase {
  const char* name;
  const char* html;
  const char* oldSource;  // what GetSrc reads before
  const char* newSource;
  const char* expected;
};

// Each expected text escapes only what the value's quoting needs. Inside quotes, quotes, "<", ">"
// and "&" become references. An unquoted value also escapes blanks, "=" and "`". An empty unquoted
// value becomes "&#32;" so the next attribute is not read as the value. A slash read as part of an
// unquoted value is replaced along with it. A quote without a partner belongs to the old value, so
// the new value is written unquoted.
const SpliceCase kSpliceCases[] = {
    {"double quotes", R"(<p>雪纺<img alt="a" src="http://x/1/a.jpg" width=750></p>)", "http://x/1/a.jpg", "http://y/2/b.jpg",
     R"(<p>雪纺<img alt="a" src="http://y/2/b.jpg" width=750></p>)"},
    {"single quotes", "<IMG SRC='http://x/1/a.jpg'/>", "http://x/1/a.jpg", "http://y/2/b.jpg",
     "<IMG SRC='http://y/2/b.jpg'/>"},
    {"unquoted value up to the tag's end", "<img src=http://x/1/a.jpg>tail", "http://x/1/a.jpg", "http://y/2/b.jpg",
     "<img src=http://y/2/b.jpg>tail"},
    {"unquoted value that keeps its slash", "<img src=http://x/1/a.jpg/>", "http://x/1/a.jpg/", "http://y/b.jpg",
     "<img src=http://y/b.jpg>"},
    {"blanks around the equals sign", "<img\n\tsrc =\r\n \"http://x/1/a.jpg\" >", "http://x/1/a.jpg", "http://y/b.jpg",
     "<img\n\tsrc =\r\n \"http://y/b.jpg\" >"},
    {"blanks inside the value are not part of the address", "<img src=\" http://x/1/a.jpg \">", "http://x/1/a.jpg",
     "http://y/b.jpg", "<img src=\"http://y/b.jpg\">"},
    {"look-alike attribute names before src", R"(<img data-src="d" xsrc='e' src="http://x/a.jpg">)",
     "http://x/a.jpg", "http://y/b.jpg", R"(<img data-src="d" xsrc='e' src="http://y/b.jpg">)"},
    {"greater-than inside an earlier quoted value", R"(<img alt="a>b" src="http://x/a.jpg">)", "http://x/a.jpg",
     "http://y/b.jpg", R"(<img alt="a>b" src="http://y/b.jpg">)"},
    {"the first of two src attributes", R"(<img src="http://x/a.jpg" src="http://x/z.jpg">)", "http://x/a.jpg",
     "http://y/b.jpg", R"(<img src="http://y/b.jpg" src="http://x/z.jpg">)"},
    {"character references read and written", R"(<img src="http://x/a.jpg?a=1&amp;b=&#50;&#x33;">)",
     "http://x/a.jpg?a=1&b=23", "http://y/b.jpg?c=1&d=\"2\"", R"(<img src="http://y/b.jpg?c=1&amp;d=&quot;2&quot;">)"},
    {"a quote inside single quotes", "<img src='http://x/a.jpg'>", "http://x/a.jpg", "http://y/it's.jpg",
     "<img src='http://y/it&#39;s.jpg'>"},
    {"an unquoted value stays unquoted, its blank a reference", "<img src=http://x/a.jpg>", "http://x/a.jpg",
     "http://y/a b.jpg", "<img src=http://y/a&#32;b.jpg>"},
    {"an unquoted value holding the characters that would end it", "<img src=a.jpg alt=x>", "a.jpg",
     "http://y/q?a=1&b='2'\t\"<>`", "<img src=http://y/q?a&#61;1&amp;b&#61;&#39;2&#39;&#9;&quot;&lt;&gt;&#96; alt=x>"},
    {"an empty unquoted value is a blank's reference", "<img src=a.jpg alt=x>", "a.jpg", "",
     "<img src=&#32; alt=x>"},
    {"quotes, less-than and greater-than are references inside quotes too", "<img src=\"a.jpg\">", "a.jpg",
     "http://y/'<b>'=c d", "<img src=\"http://y/&#39;&lt;b&gt;&#39;=c d\">"},
    // An earlier quote without a partner must not find one in the new address.
    {"an unquoted address after a quote without partner", "<p title=\"a>x<img src=y.jpg>", "y.jpg",
     "http://y/b.jpg?a=1", "<p title=\"a>x<img src=http://y/b.jpg?a&#61;1>"},
    {"an apostrophe after a declaration's unpaired one", "<!='><img src=\"y.jpg\">", "y.jpg", "http://y/it's.jpg",
     "<!='><img src=\"http://y/it&#39;s.jpg\">"},
    {"an empty quoted value", "<img src=\"\">", "", "http://y/b.jpg", "<img src=\"http://y/b.jpg\">"},
    {"a second equals sign opening a quoted run", "<img src==\" ><img\"", "", "http://y/b.jpg",
     "<img src=http://y/b.jpg=\" ><img\""},
    {"an unquoted value ending where a quoted run opens", "<img src=http://x/a.jpg=\"b c\">", "http://x/a.jpg",
     "http://y/b c.jpg", "<img src=http://y/b&#32;c.jpg=\"b c\">"},
    {"a quote without partner is part of the value", "<img src=\"http://x/a.jpg>", "\"http://x/a.jpg",
     "http://y/b.jpg", "<img src=http://y/b.jpg>"},
    {"characters outside the basic plane before the picture", "<p>😀𝄞中文</p><img src=\"http://x/a.jpg\">😀",
     "http://x/a.jpg", "http://y/b.jpg", "<p>😀𝄞中文</p><img src=\"http://y/b.jpg\">😀"},
};

class SpliceTest : public ::testing::TestWithParam<SpliceCase> {};

// Four steps: the value as read, the text unchanged by loading alone, the splice, and a second
// load of the result. The last step checks that the written escapes decode back to the address.
TEST_P(SpliceTest, ReplacesOnlyTheValue) {
  const SpliceCase& c = GetParam();
  CHtmlDocument document;
  ASSERT_TRUE(document.LoadHtml(T(c.html)));
  std::vector<CHtmlElementRef> images = document.GetImages();
  ASSERT_FALSE(images.empty());
  EXPECT_EQ(U8(images[0].GetSrc()), c.oldSource);
  // GetHtml gives back the loaded text character for character until a SetSrc changes it, so the
  // UTF-8 round trip must equal the input.
  EXPECT_EQ(U8(document.GetHtml()), c.html) << "nothing is changed before SetSrc";
  ASSERT_TRUE(images[0].SetSrc(T(c.newSource)));
  EXPECT_EQ(U8(document.GetHtml()), c.expected);

  // Read again, the document has the same pictures, the first with its new address.
  CHtmlDocument again;
  ASSERT_TRUE(again.LoadHtml(document.GetHtml()));
  std::vector<CHtmlElementRef> after = again.GetImages();
  ASSERT_EQ(after.size(), images.size());
  // The reread value is compared with trimmed blanks because the reader strips them. For example,
  // the empty address is written as "&#32;", reads back as " ", and GetSrc returns "".
  EXPECT_EQ(after[0].GetSrc(), TrimmedBlanks(T(c.newSource)));
}

// Parameter names may hold only letters, digits and underscores, so every other character of the
// case name becomes "_". For example, "double quotes" becomes "double_quotes".
INSTANTIATE_TEST_SUITE_P(Values, SpliceTest, ::testing::ValuesIn(kSpliceCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return name;
                         });

// Text inside a comment, a script or a textarea is not a picture. Tag and attribute names match in
// any letter case, as the last "<Img Src>" shows. Nesting inside a table does not change document
// order.
TEST(DescHtml, FindsPicturesInDocumentOrderButNotInCommentsOrScripts) {
  const std::string html =
      "<div><img src=\"http://x/1.jpg\"><!-- <img src=\"http://x/c.jpg\"> -->"
      "<script>var s='<img src=\"http://x/s.jpg\">';</script><table><tr><td><img src='http://x/2.jpg'>"
      "</td></tr></table><textarea><img src=x.jpg></textarea><img alt=none><img src></div><Img Src=\"3.jpg\">";
  CHtmlDocument document;
  ASSERT_TRUE(document.LoadHtml(T(html)));
  // Five pictures: two from the div, then "<img alt=none>" and "<img src>" (both read as ""), and
  // then the one after the div.
  EXPECT_EQ(Sources(document), (std::vector<std::string>{"http://x/1.jpg", "http://x/2.jpg", "", "", "3.jpg"}));

  // Pictures without a value have nothing to replace; the text stays as it was.
  std::vector<CHtmlElementRef> images = document.GetImages();
  // SetSrc reports false when there is no value to replace: images[2] has no src attribute, and
  // images[3] has src without a value.
  EXPECT_FALSE(images[2].SetSrc(u"http://y/n.jpg"));
  EXPECT_FALSE(images[3].SetSrc(u"http://y/n.jpg"));
  // Failed splices leave no trace in the text.
  EXPECT_EQ(U8(document.GetHtml()), html);
}

// The third picture is changed before the first, so a splice later in the text must not shift
// where an earlier value is found. The untouched unquoted value and references such as "&nbsp;"
// and "&amp;" stay exactly as written, not decoded.
TEST(DescHtml, SplicesSeveralPicturesAndKeepsEveryOtherCharacter) {
  const std::string before = "<P align=center>  <img src=\"http://x/1.jpg\"><BR>\r\n<img src=http://x/2.jpg border=0>"
                             "&nbsp;<b>中文 &amp; 說明</b><img src='http://x/3.jpg'>\n";
  CHtmlDocument document;
  ASSERT_TRUE(document.LoadHtml(T(before)));
  std::vector<CHtmlElementRef> images = document.GetImages();
  ASSERT_EQ(images.size(), 3u);
  ASSERT_TRUE(images[2].SetSrc(u"http://y/new-3.jpg"));
  ASSERT_TRUE(images[0].SetSrc(u"http://y/new-1.jpg"));
  EXPECT_EQ(U8(document.GetHtml()), "<P align=center>  <img src=\"http://y/new-1.jpg\"><BR>\r\n<img src=http://x/2.jpg border=0>"
                                    "&nbsp;<b>中文 &amp; 說明</b><img src='http://y/new-3.jpg'>\n");
  // A second change of one picture replaces the first change.
  ASSERT_TRUE(images[0].SetSrc(u"http://y/again.jpg"));
  // GetSrc keeps returning the value read at load time, not the address spliced in since.
  EXPECT_EQ(U8(images[0].GetSrc()), "http://x/1.jpg") << "GetSrc reads the loaded text";
  EXPECT_NE(U8(document.GetHtml()).find("src=\"http://y/again.jpg\""), std::string::npos);
}

// After every picture got a new address, the description reads back with the same pictures, each
// with the address it was given: the rewriter and the HTML reader agree on where each value
// starts and ends, however malformed the tags are.
void ExpectRewriteReadsBack(const std::string& html) {
  // Printed through gtest so that NULs and control characters in the failing text show up
  // readably.
  SCOPED_TRACE(::testing::PrintToString(html));
  CHtmlDocument document;
  // A text that LoadHtml refuses is skipped, not counted as a failure.
  if (!document.LoadHtml(T(html))) return;
  std::vector<CHtmlElementRef> images = document.GetImages();
  std::vector<std::optional<std::string>> given;
  for (size_t i = 0; i < images.size(); ++i) {
    // Addresses with the characters that matter to a tag: quotes, blanks, "=", "<", ">", "&".
    const std::string n = std::to_string(i);
    // Seven address shapes are used in turn (i % 7). Each carries the picture's index, so two
    // values swapped between pictures would be caught.
    const std::string kinds[] = {"http://y/" + n + ".jpg", "http://y/a b=\"" + n + "'<>&.jpg",
                                 "http://y/q?a='1'&b=" + n, "http://y/q?a=" + n, "http://y/it's-" + n + ".jpg",
                                 "http://y/\"" + n + "\".jpg", "http://y/" + n + "-->.jpg"};
    const std::string address = kinds[i % std::size(kinds)];
    // The address is recorded only if SetSrc accepted it. Pictures without a value keep nullopt
    // and are checked only by the count.
    given.push_back(images[i].SetSrc(T(address)) ? std::optional<std::string>(address) : std::nullopt);
  }
  const tstring rewritten = document.GetHtml();
  CHtmlDocument again;
  ASSERT_TRUE(again.LoadHtml(rewritten));
  std::vector<CHtmlElementRef> after = again.GetImages();
  // A splice must neither create nor swallow an "<img" tag, for example through a quote or "-->"
  // in the new address.
  ASSERT_EQ(after.size(), images.size()) << U8(rewritten);
  for (size_t i = 0; i < after.size(); ++i) {
    if (given[i]) {
      EXPECT_EQ(U8(after[i].GetSrc()), *given[i]) << "picture " << i << " in " << U8(rewritten);
    }
  }
}

TEST(DescHtml, RewrittenDescriptionsReadBackWithTheSamePictures) {
  const std::string malformed[] = {
      "<img src==\" ><img\"",
      std::string("\0<img=\" src=<\">\"", 17),
      "<img src=a=\"b\" src=c><img src='x' alt=\"y>\"",
      "<img src=\"a\"b><img src = 'c'd' e>",
      "<img src=\v\"a b\"><img src=x\v=\"y z\">",
      "<img =\"src=a\" src=b>",
      "<img src=\"unclosed><img src=y>",
      "<IMG/SRC=a/><img src=>",
      "<p title=\"a>x<img src=y.jpg>",
      "<p title='a>x<img src=y.jpg><img src=z.jpg>",
      "<!='><img src=\"y.jpg\"><img src=y.jpg>",
      "<!-- x <img src=y.jpg><img src=z.jpg>",
      "<script>x<img src=y.jpg><img src=z.jpg>",
  };
  // The fixed cases come first: unpaired quotes, second equals signs, vertical tabs, NULs, and
  // unclosed comments or scripts.
  for (const std::string& html : malformed) ExpectRewriteReadsBack(html);

  // Generated tags from the characters that matter to the two readers, from a fixed seed.
  const std::string alphabet[] = {"<img", " ", "src", "=", "\"", "'", ">", "<", "/", "a", "\t", "\v", "&", "\0",
                                  "<p title=", "<!", "-", "<!--", "-->", "<script>", "</script>", "<img src="};
  // A fixed seed makes every run generate the same 20000 texts, so a failure can be reproduced.
  uint32_t state = 12345;
  auto next = [&state] {
    // A linear congruential step. Bits 16 to 30 of the state are returned, giving 0 to 32767.
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string html;
    // Each text has 2 to 15 pieces (2 + 0..13).
    const int pieces = 2 + int(next() % 14);
    for (int p = 0; p < pieces; ++p) html += alphabet[next() % std::size(alphabet)];
    ExpectRewriteReadsBack(html);
    // HasFailure also sees assertions made inside ExpectRewriteReadsBack, so the loop stops at the
    // first bad text instead of reporting thousands.
    if (::testing::Test::HasFailure()) break;
  }
}

struct BodyCase {
  const char* name;
  const char* html;
  bool hasBody;
  const char* inner;  // after the first picture got "N"
};

// The body ends at its own end tag, at an HTML end tag (even without a start tag), or at the end
// of the text. A fragment with no BODY tag has no body at all. Only the first case's own CRLFs
// stay inside the body.
const BodyCase kBodyCases[] = {
    {"whole document", "<html><head><title>t</title></head><BODY class=\"c\">\r\n<p><img src=\"a\"></p>\r\n</body></html>", true,
     "\r\n<p><img src=\"N\"></p>\r\n"},
    {"body closed by the end of the document", "<html><body><img src=a><p>x</p></html>", true, "<img src=N><p>x</p>"},
    {"body never closed", "<body><img src='a'> tail", true, "<img src='N'> tail"},
    {"html end tag without an html start tag", "<body><img src='a'></HTML>\r\n", true, "<img src='N'>"},
    {"empty body", "<html><body></body></html>", true, ""},
    {"fragment without a body", "<p><img src=\"a\"></p>", false, ""},
};

TEST(DescHtml, BodyContentWithTheChangedAddresses) {
  for (const BodyCase& c : kBodyCases) {
    SCOPED_TRACE(c.name);
    CHtmlDocument document;
    ASSERT_TRUE(document.LoadHtml(T(c.html)));
    std::vector<CHtmlElementRef> images = document.GetImages();
    // The empty body has no picture to change.
    if (!images.empty()) {
      ASSERT_TRUE(images[0].SetSrc(u"N"));
    }
    // GetBody is taken after the splice, so the inner HTML must already show "N" in the picture's
    // original quoting.
    const std::optional<CHtmlElementRef> body = document.GetBody();
    ASSERT_EQ(body.has_value(), c.hasBody);
    if (body) {
      EXPECT_EQ(U8(body->GetInnerHtml()), c.inner);
    }
  }
}

// LoadHtml replaces everything: an unsaved change from the previous text is dropped, and loading
// an empty text succeeds with no pictures and empty HTML.
TEST(DescHtml, LoadingAgainDropsThePreviousDocument) {
  CHtmlDocument document;
  ASSERT_TRUE(document.LoadHtml(u"<img src=a><img src=b>"));
  ASSERT_TRUE(document.GetImages()[0].SetSrc(u"changed"));
  ASSERT_TRUE(document.LoadHtml(u"<p>none</p>"));
  EXPECT_TRUE(document.GetImages().empty());
  EXPECT_EQ(document.GetHtml(), u"<p>none</p>");
  ASSERT_TRUE(document.LoadHtml(u""));
  EXPECT_TRUE(document.GetImages().empty());
  EXPECT_EQ(document.GetHtml(), u"");
}

// 20000 pictures, each BR and IMG left open, give a tree nested 40000 levels deep. Reading it must
// not recurse once per level.
TEST(DescHtml, ManyUnclosedElementsDoNotExhaustTheStack) {
  // Every IMG and BR stays open in the parser's tree, one inside the other.
  std::string html;
  for (int i = 0; i < 20000; ++i) html += "<br><img src=\"http://x/" + std::to_string(i) + ".jpg\">";
  CHtmlDocument document;
  ASSERT_TRUE(document.LoadHtml(T(html)));
  std::vector<CHtmlElementRef> images = document.GetImages();
  ASSERT_EQ(images.size(), 20000u);
  // The last picture is still found with its own address, so none was lost in the deep nesting.
  EXPECT_EQ(U8(images[19999].GetSrc()), "http://x/19999.jpg");
}

}  // namespace
