// The encoded list texts of a goods record: reading, writing, and the SKU element boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/test_text.h"
#include "velqor/store/goods_list_text.h"

namespace {

using test_text::U8;

// Copies a chain's entries into a vector, in chain order, so EXPECT_EQ can compare them and print
// them when a check fails.
template <typename Chain>
std::vector<typename Chain::value_type> Entries(const Chain& chain) {
  return {chain.begin(), chain.end()};
}

// A text and the item-picture entries it should yield, each given as id, position, local id and
// URL. The written form is local id:id:position:|URL;.
struct ItemImgCase {
  const char16_t* text;
  std::vector<tag_GoodsImg> nodes;
};

TEST(GoodsListText, ItemPicturesAreReadFieldByField) {
  const ItemImgCase cases[] = {
      // The URL after the bar keeps its ":".
      {u"a:1:2:|p:q;", {{1, 2, u"a", u"p:q"}}},
      // A last field with no separator and fewer than three characters is dropped.
      {u"a:1:2;", {{1, 0, u"a", u""}}},
      {u"a:1:200;", {{1, 200, u"a", u""}}},
      {u"9e107d9d372bb6826bd81d3542a419d6:1234567890123:0:|http://img.example.test/T1.jpg;"
       u"e4d909c290d0fb1ca068ffaddf22cbd0:0:1:|;",
       {{1234567890123, 0, u"9e107d9d372bb6826bd81d3542a419d6", u"http://img.example.test/T1.jpg"},
        {0, 1, u"e4d909c290d0fb1ca068ffaddf22cbd0", u""}}},
      // A last element without ";" counts when it is longer than two characters.
      {u"a:1:2:|p;b:5:3:|http://x/y", {{1, 2, u"a", u"p"}, {5, 3, u"b", u"http://x/y"}}},
      {u"a:1:2:|p;xy", {{1, 2, u"a", u"p"}}},
      {u"ab", {}},
      {u"a;", {}},
      // A local id that would be written as "h::0:0:|;" and read back as "h": the entry is dropped.
      {u"|h:", {}},
      {u"", {}},
  };
  // The text is printed in UTF-8 when a case fails.
  for (const ItemImgCase& c : cases)
    EXPECT_EQ(Entries(ParseItemImgs(c.text)), c.nodes) << U8(c.text);
}

TEST(GoodsListText, EveryPictureIsWrittenWithItsAddressAndTheExportFlagZeroesTheIds) {
  const GoodsImgList chain{{1, 2, u"a", u"p:q"}, {77, 3, u"b", u"http://x/y.jpg"}, {0, 4, u"", u""}};
  // Every entry is written in full, even one with an empty local id and an empty URL. An empty
  // chain gives an empty text.
  EXPECT_EQ(FormatItemImgs(chain, false), u"a:1:2:|p:q;b:77:3:|http://x/y.jpg;:0:4:|;");
  EXPECT_EQ(FormatItemImgs(chain, true), u"a:0:2:|p:q;b:0:3:|http://x/y.jpg;:0:4:|;");
  EXPECT_EQ(FormatItemImgs({}, false), u"");
}

// Property pictures are written as local id:id:position:pairs|URL;. The property pairs keep their
// own colons, and the bar ends them.
TEST(GoodsListText, PropertyPicturesKeepTheirPairsUpToTheBar) {
  const tstring text = u"9e107d9d372bb6826bd81d3542a419d6:7:0:1627207:28320|http://img.example.test/c.jpg;"
                       u"e4d909c290d0fb1ca068ffaddf22cbd0:0:1:1627207:28321|;";
  const GoodsPropImgList chain = ParsePropImgs(text);
  const std::vector<tag_GoodsPropImg> expected{
      {7, 0, u"http://img.example.test/c.jpg", u"1627207:28320", u"9e107d9d372bb6826bd81d3542a419d6"},
      {0, 1, u"", u"1627207:28321", u"e4d909c290d0fb1ca068ffaddf22cbd0"}};
  EXPECT_EQ(Entries(chain), expected);
  EXPECT_EQ(FormatPropImgs(chain, false), text);
  // In the export form every property picture id becomes 1, where item pictures get 0.
  EXPECT_EQ(FormatPropImgs(chain, true),
            u"9e107d9d372bb6826bd81d3542a419d6:1:0:1627207:28320|http://img.example.test/c.jpg;"
            u"e4d909c290d0fb1ca068ffaddf22cbd0:1:1:1627207:28321|;");
}

TEST(GoodsListText, AVideoWritesItsRecordIdAndVideoIdInTheirOwnFields) {
  const GoodsVideoList chain{{3, 4, u"http://v.example.test/p.jpg", u"9e107d9d372bb6826bd81d3542a419d6"}};
  const tstring text = FormatVideos(chain);
  // Videos have no export form. The id and position go in the second and third fields, as for
  // pictures, and the list reads back equal.
  EXPECT_EQ(text, u"9e107d9d372bb6826bd81d3542a419d6:3:4:|http://v.example.test/p.jpg;");
  EXPECT_EQ(Entries(ParseVideos(text)), Entries(chain));
}

// The price is written with six decimals and read with two, so 12.500000 reads as 12.50 and is
// written again as 12.500000. The export form drops the |SKU id; tail.
TEST(GoodsListText, ASkuElementIsReadAndWrittenBackAsItWas) {
  const tstring text = u"12.500000:5:X:16:28;|998;";
  const GoodsSkuList chain = ParseSkus(text);
  const std::vector<tag_GoodsSku> expected{{998, 5, u"12.50", u"X", u"16:28"}};
  EXPECT_EQ(Entries(chain), expected);
  EXPECT_EQ(FormatSkus(chain, false), text);
  EXPECT_EQ(FormatSkus(chain, true), u"12.500000:5:X:16:28;");
}

// A reason printed on failure, a SKU text, and the SKUs it should yield, each given as SKU id,
// quantity, price, outer id and properties.
struct SkuCase {
  const char* why;
  const char16_t* text;
  std::vector<tag_GoodsSku> skus;
};

// The first ';' need not end an element, since property pairs and outer ids hold ';' too. These
// cases also put runs of zeros into every number, and each text must still split where the next
// element begins.
TEST(GoodsListText, SkuElementsSplitWhereTheNextOneBegins) {
  const SkuCase cases[] = {
      {"two SKUs", u"10.000000:1:A:1:2;|11;20.000000:2:B:1:3;|12;",
       {{11, 1, u"10.00", u"A", u"1:2"}, {12, 2, u"20.00", u"B", u"1:3"}}},
      {"quantity 10000", u"99.000000:10000:Z:1627207:3232480;|4455;99.000000:3:Y:1627207:3232481;|4456;",
       {{4455, 10000, u"99.00", u"Z", u"1627207:3232480"}, {4456, 3, u"99.00", u"Y", u"1627207:3232481"}}},
      {"value ids 20000", u"5.000000:3::20000:20000;|7;6.000000:4::20000:30000;|8;",
       {{7, 3, u"5.00", u"", u"20000:20000"}, {8, 4, u"6.00", u"", u"20000:30000"}}},
      {"SKU id with four zeros", u"8.000000:2:Q:1:2;|30000400012;9.000000:1:R:1:3;|30000400013;",
       {{30000400012, 2, u"8.00", u"Q", u"1:2"}, {30000400013, 1, u"9.00", u"R", u"1:3"}}},
      {"price holding 0000", u"10000.000000:1:A:1:2;|5;", {{5, 1, u"10000.00", u"A", u"1:2"}}},
      {"several pairs", u"1.000000:1:A:1627207:28320;20509:28315;|5;2.000000:2:B:1627207:28321;20509:28316;|6;",
       {{5, 1, u"1.00", u"A", u"1627207:28320;20509:28315"}, {6, 2, u"2.00", u"B", u"1627207:28321;20509:28316"}}},
      {"pairs closed by ;", u"1.000000:1:A:1:2;3:4;;|5;", {{5, 1, u"1.00", u"A", u"1:2;3:4;"}}},
      {"outer id with ;", u"1.000000:1:A;B:1:2;|5;", {{5, 1, u"1.00", u"A;B", u"1:2"}}},
      {"short SKU id", u"1.000000:1:A:1:2;|7;", {{7, 1, u"1.00", u"A", u"1:2"}}},
      {"no properties", u"1.000000:4:A:;|9;", {{9, 4, u"1.00", u"A", u""}}},
      {"written for export", u"1.000000:1:A:1:2;3:4;2.000000:2:B:10000:1;",
       {{0, 1, u"1.00", u"A", u"1:2;3:4"}, {0, 2, u"2.00", u"B", u"10000:1"}}},
      {"no closing ;", u"1.000000:1:A:1:2", {{0, 1, u"1.00", u"A", u"1:2"}}},
      {"too short", u"1;", {}},
      // Entries the written forms cannot carry are dropped, not shifted into other fields.
      {"a bar in the properties", u":::||", {}},
      {"a bar in the price", u";|bb", {{0, 0, u"", u"", u""}}},
      {"properties of one character", u"::::|", {}},
  };
  for (const SkuCase& c : cases) EXPECT_EQ(Entries(ParseSkus(c.text)), c.skus) << c.why;
}

TEST(GoodsListText, SkuListsWithZerosInEveryFieldSurviveBothWrittenForms) {
  const std::vector<GoodsSkuList> chains{
      {{30000400012, 10000, u"10000.00", u"0000", u"20000:20000;1627207:10000"},
       {40000, 20000, u"0.00", u"A-0000", u"10000:3232480"},
       {0, 0, u"", u"", u""}},
      {{1, 1, u"1", u"x", u"1:1;"}, {2, 2, u"2", u"y", u"2:2"}},
  };
  for (const GoodsSkuList& chain : chains) {
    const tstring stored = FormatSkus(chain, false);
    EXPECT_EQ(Entries(ParseSkus(stored)), Entries(chain)) << U8(stored);

    // The export form carries no SKU ids, so its read-back is compared with the entries' ids set
    // to 0.
    std::vector<tag_GoodsSku> withoutIds = Entries(chain);
    for (tag_GoodsSku& sku : withoutIds) sku.skuId = 0;
    const tstring exported = FormatSkus(chain, true);
    EXPECT_EQ(Entries(ParseSkus(exported)), withoutIds) << U8(exported);
  }
}

// Every text the readers accept reads back the same after it was written, in the goods file's
// form and in the exchange file's (which writes no SKU ids and puts the item pictures, with id
// 0, and the property pictures, with id 1, into one cell read as property pictures).
template <typename Chain>
void ExpectSame(const Chain& read, const Chain& again, const tstring& text, const tstring& written) {
  // Prints both the text that was read and the text that was written, so a failing round trip
  // shows both.
  EXPECT_EQ(Entries(again), Entries(read)) << "read from \"" << U8(text) << "\", written \"" << U8(written) << "\"";
}

// Reads the one text with all four readers, whatever the text was meant for. Each resulting list,
// written again, must read back as itself.
void ExpectListsReadBackWhatTheyWrote(const tstring& text) {
  const GoodsImgList items = ParseItemImgs(text);
  ExpectSame(items, ParseItemImgs(FormatItemImgs(items, false)), text, FormatItemImgs(items, false));
  const GoodsPropImgList properties = ParsePropImgs(text);
  ExpectSame(properties, ParsePropImgs(FormatPropImgs(properties, false)), text, FormatPropImgs(properties, false));
  const GoodsVideoList videos = ParseVideos(text);
  ExpectSame(videos, ParseVideos(FormatVideos(videos)), text, FormatVideos(videos));
  const GoodsSkuList skus = ParseSkus(text);
  ExpectSame(skus, ParseSkus(FormatSkus(skus, false)), text, FormatSkus(skus, false));

  GoodsSkuList withoutIds = skus;
  for (tag_GoodsSku& sku : withoutIds) sku.skuId = 0;
  // The export form loses the SKU ids, so the expected list is the list that was read, with its
  // ids zeroed.
  ExpectSame(withoutIds, ParseSkus(FormatSkus(skus, true)), text, FormatSkus(skus, true));

  // The exchange cell is the item-picture export form followed by the property-picture export
  // form.
  const tstring cell = FormatItemImgs(items, true) + FormatPropImgs(properties, true);
  GoodsPropImgList exported;
  // An item picture reads back from the cell as a property picture with no property pairs and with
  // its position kept.
  for (const tag_GoodsImg& item : items) exported.push_back({0, item.position, item.url, u"", item.localId});
  // The comma expression sets the id on the loop's own copy and then pushes that copy, so the list
  // that was read is untouched.
  for (tag_GoodsPropImg property : properties) exported.push_back((property.id = 1, property));
  ExpectSame(exported, ParsePropImgs(cell), text, cell);
}

TEST(GoodsListText, EveryAcceptedTextReadsBackWhatWasWritten) {
  // Edge texts from the reader cases above, plus texts made only of separators and empty fields.
  for (const tstring text : {u"|h:", u":::||", u";|bb", u"::::|", u"a:1:2:|p:q;", u"12.500000:5:X:16:28;|998;",
                             u"1.000000:1:A:1:2;3:4;;|5;", u"|:;|:;", u"a:b:c:d|e;f"})
    ExpectListsReadBackWhatTheyWrote(text);

  // Generated texts from the separators and a few ordinary characters, from a fixed seed.
  const char16_t alphabet[] = u":;|ab0123";
  // A fixed-seed linear congruential step keeps every run the same. Only its upper 16 bits are
  // used, since the low bits repeat with short periods.
  uint32_t state = 2024;
  // The loop stops after the first failing round, so one failure is not repeated hundreds of
  // times.
  for (int round = 0; round < 1500 && !::testing::Test::HasFailure(); ++round) {
    tstring text;
    state = state * 1103515245u + 12345u;
    // Lengths run from 0 to 15.
    const int length = int((state >> 16) % 16);
    for (int i = 0; i < length; ++i) {
      state = state * 1103515245u + 12345u;
      // Subtracting one from the size leaves out the array's terminating null, so only the nine
      // separators and ordinary characters are picked.
      text.push_back(alphabet[(state >> 16) % (std::size(alphabet) - 1)]);
    }
    ExpectListsReadBackWhatTheyWrote(text);
  }
}

// Entries made by code rather than read: every entry the encodings say they carry comes back the
// same, next to any other.
TEST(GoodsListText, EveryEntryThatFitsReadsBackNextToAnyOther) {
  uint32_t state = 77;
  // Each call gives 15 bits, from 0 to 32767.
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
  };
  auto text = [&next] {
    static const char16_t alphabet[] = u":;|ab01";
    tstring t;
    // Each text is up to six characters long, drawn from the seven-character alphabet. The modulus
    // of 7 keeps the index before the terminating null.
    for (int n = int(next() % 7); n > 0; --n) t.push_back(alphabet[next() % 7]);
    return t;
  };
  for (int round = 0; round < 2000 && !::testing::Test::HasFailure(); ++round) {
    GoodsImgList items;
    GoodsPropImgList properties;
    GoodsVideoList videos;
    GoodsSkuList skus;
    for (int k = 0; k < 3; ++k) {
      // Positions start at -100, so negative positions are tried as well.
      const tag_GoodsImg item{int64_t(next()), int32_t(next()) - 100, text(), text()};
      // Only entries that FitsListText accepts go into the lists. The check is that every accepted
      // entry comes back unchanged next to any other.
      if (FitsListText(item)) items.push_back(item);
      const tag_GoodsPropImg property{int64_t(next()), int32_t(next()), text(), text(), text()};
      if (FitsListText(property)) properties.push_back(property);
      // Video positions are zero or negative.
      const tag_GoodsVideo video{int64_t(next()), -int64_t(next()), text(), text()};
      if (FitsListText(video)) videos.push_back(video);
      // SKU ids are multiples of 10000, so they end in four zeros. Quantities start at -5.
      const tag_GoodsSku sku{int64_t(next()) * 10000, int32_t(next()) - 5, text(), text(), text()};
      if (FitsListText(sku)) skus.push_back(sku);
    }
    EXPECT_EQ(Entries(ParseItemImgs(FormatItemImgs(items, false))), Entries(items)) << U8(FormatItemImgs(items, false));
    EXPECT_EQ(Entries(ParsePropImgs(FormatPropImgs(properties, false))), Entries(properties))
        << U8(FormatPropImgs(properties, false));
    EXPECT_EQ(Entries(ParseVideos(FormatVideos(videos))), Entries(videos)) << U8(FormatVideos(videos));
    EXPECT_EQ(Entries(ParseSkus(FormatSkus(skus, false))), Entries(skus)) << U8(FormatSkus(skus, false));
    // The export form writes no SKU ids, so the ids are zeroed before the comparison.
    for (tag_GoodsSku& sku : skus) sku.skuId = 0;
    EXPECT_EQ(Entries(ParseSkus(FormatSkus(skus, true))), Entries(skus)) << U8(FormatSkus(skus, true));
  }
}

TEST(GoodsListText, FindSkuEndGivesTheClosingSemicolonOfTheFirstElement) {
  // The element ends at the ';' after its SKU id. The text 1.000000:10000:A:1:2; runs to index 20,
  // and |30000400012 fills indexes 21 to 32, so that ';' is at 33.
  EXPECT_EQ(FindSkuEnd(u"1.000000:10000:A:1:2;|30000400012;2.000000:1:B:1:3;|9;"), 33u);
  // Without SKU ids, the end is the ';' just before the next price. The pairs 1:2;3:4 put that ';'
  // at index 20, not at the first ';' at index 16.
  EXPECT_EQ(FindSkuEnd(u"1.000000:1:A:1:2;3:4;2.000000:2:B:1:3;"), 20u);
  // With no ';' at all, there is no end.
  EXPECT_EQ(FindSkuEnd(u"1.000000:1:A:1:2"), tstring_view::npos);
}

TEST(GoodsListText, DecimalNumbersAreReadAsTheCLibraryReadsThemHeldAtTheLimits) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const std::pair<const char16_t*, int64_t> cases[] = {
      {u"3845112233", 3845112233}, {u" -42x", -42}, {u"+7", 7}, {u"", 0}, {u"abc", 0},
      {u"9223372036854775807", kMax}, {u"99999999999999999999", kMax},
      {u"-9223372036854775808", kMin}, {u"-99999999999999999999", kMin},
  };
  // Leading space and a sign are taken, and reading stops at the first non-digit. Text with no
  // digits gives 0, and values beyond int64 are held at its limits.
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseDecimal64(text), value) << U8(text);
}

}  // namespace
