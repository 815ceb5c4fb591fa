// A goods record's lists as chains: parsed on first use, written back when their field is read,
// added to, removed from and taken apart; the SKU property pairs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/codepage.h"
#include "test_goods_support.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"

namespace {

// Reading a field also writes any changed chain back into the text, so this gives the text the
// record would store.
tstring FieldText(tag_TbGoods& record, int id) {
  tag_GoodsValue value;
  EXPECT_TRUE(GetGoodsField(id, record, value));
  return tstring(value.text);
}

using goods_test::kPicA;
using goods_test::kPicB;

TEST(GoodsLists, AListIsParsedOnceAndItsTextIsNotReadAgain) {
  tag_TbGoods record;
  SetGoodsField(kFieldItemImgs, kPicA + u":5:0:|http://x/a.jpg;", record);
  // Setting the text leaves the list unparsed until it is first asked for.
  EXPECT_EQ(record.flags & kGoodsItemImgsParsed, 0u);
  ASSERT_EQ(GoodsItemImgs(record).size(), 1u);
  EXPECT_NE(record.flags & kGoodsItemImgsParsed, 0u);
  // With the parsed bit set, emptying the stored text does not reach the chain, which still holds
  // its entry.
  record.item_imgs.clear();
  EXPECT_EQ(GoodsItemImgs(record).size(), 1u);
}

TEST(GoodsLists, PictureIdsAreReadFromTheTextsAsTheParsedListsHoldThem) {
  // Texts the readers take apart in every way: short tails, a local id that runs to the end or
  // begins with "|", empty fields, and elements the parser drops.
  const tstring texts[] = {
      u"",
      u"ab",
      kPicA + u":5:0:|http://x/a.jpg;" + kPicB + u":0:1:|;",
      kPicA,
      kPicA + u":1",
      u"|" + kPicA + u";" + kPicB + u":1:2:p:q|u;",
      u"a:1:2;:3:4;;;x;" + kPicB + u":|http://y;",
      u"|a:b:c;" + kPicA + u":1:2:1627207:28320|http://img;",
      kPicA + u":1:2:1:2|u;" + kPicB,
  };
  for (const tstring& text : texts) {
    SCOPED_TRACE(platform::Utf16ToUtf8(text));
    // The ids are views into text, which outlives both vectors in each round.
    std::vector<tstring_view> parsed, read;
    const GoodsImgList itemImgs = ParseItemImgs(text);
    for (const tag_GoodsImg& node : itemImgs) parsed.push_back(node.localId);
    // The id reader walks the text without building entries. It must drop exactly the elements the
    // parser drops.
    AppendItemImgLocalIds(text, read);
    EXPECT_EQ(read, parsed) << "item pictures";
    parsed.clear();
    read.clear();
    const GoodsPropImgList propImgs = ParsePropImgs(text);
    for (const tag_GoodsPropImg& node : propImgs) parsed.push_back(node.localId);
    AppendPropImgLocalIds(text, read);
    EXPECT_EQ(read, parsed) << "property pictures";

    // A record's ids, read without parsing, are those of its parsed lists.
    tag_TbGoods record;
    SetGoodsField(kFieldItemImgs, text, record);
    SetGoodsField(kFieldPropImgs, text, record);
    const std::vector<tstring> peeked = PeekGoodsPicIds(record);
    // Peeking builds no chain, so neither parsed bit is set.
    EXPECT_EQ(record.flags & (kGoodsItemImgsParsed | kGoodsPropImgsParsed), 0u);
    // GetGoodsPicIds parses both lists, and it gives the same ids in the same order as peeking.
    EXPECT_EQ(peeked, GetGoodsPicIds(record));
    // The ids are added after what the list held, which stays.
    std::vector<tstring_view> appended{u"held"};
    // The same text is passed as both the item pictures and the property pictures, matching the
    // record built above.
    AppendGoodsPicIds(text, text, appended);
    ASSERT_FALSE(appended.empty());
    EXPECT_EQ(appended.front(), u"held");
    // Everything after the held entry equals the peeked ids, so appending and peeking give the
    // same ids.
    EXPECT_EQ(std::vector<tstring>(appended.begin() + 1, appended.end()), peeked);
  }
}

// For each list: its field, what a record holds before, how an entry is added, and the text after.
struct ListCase {
  const char* name;
  int field;
  tstring before;
  std::function<void(tag_TbGoods&)> add;
  tstring after;
};

TEST(GoodsLists, AnAddedEntryReachesTheTextWhenTheFieldIsRead) {
  // Each add keeps the entries of the text set before it. The added SKU has id 0, written as |0;,
  // and its price 13.00 is written with six decimals. Setting the main picture replaces the whole
  // text, old entry included.
  const ListCase cases[] = {
      {"item pictures", kFieldItemImgs, kPicA + u":5:0:|http://x/a.jpg;",
       [](tag_TbGoods& r) { AddGoodsItemImg(r, kPicB, 0, 1, u"http://x/b.jpg"); },
       kPicA + u":5:0:|http://x/a.jpg;" + kPicB + u":0:1:|http://x/b.jpg;"},
      {"property pictures", kFieldPropImgs, u"",
       [](tag_TbGoods& r) { AddGoodsPropImg(r, u"http://x/c.jpg", 0, 0, kPicA, u"1627207:28320"); },
       kPicA + u":0:0:1627207:28320|http://x/c.jpg;"},
      {"videos", kFieldVideos, u"",
       [](tag_TbGoods& r) { AddGoodsVideo(r, kPicB, 3, 4, u"http://v/p.jpg"); },
       kPicB + u":3:4:|http://v/p.jpg;"},
      {"SKUs", kFieldSkus, u"12.500000:5:X:16:28;|998;",
       [](tag_TbGoods& r) { AddGoodsSku(r, u"13.00", 10000, u"Y", u"16:29", 0); },
       u"12.500000:5:X:16:28;|998;13.000000:10000:Y:16:29;|0;"},
      {"main picture", kFieldPicUrl, kPicA + u":0:0:|http://x/old.jpg;",
       [](tag_TbGoods& r) { SetGoodsMainPic(r, kPicB, u"http://x/main.jpg"); },
       kPicB + u":0:0:|http://x/main.jpg;"},
  };
  for (const ListCase& c : cases) {
    tag_TbGoods record;
    SetGoodsField(c.field, c.before, record);
    c.add(record);
    EXPECT_EQ(FieldText(record, c.field), c.after) << c.name;
    // Written back: the changed bit is cleared and the chain stays parsed.
    EXPECT_EQ(CurrentGoodsListText(record, c.field), c.after) << c.name;
    // The changed bits of all five lists. Only one list is touched per case, and none of these
    // bits may be left set.
    const uint32_t changed = kGoodsItemImgsChanged | kGoodsPropImgsChanged | kGoodsVideosChanged |
                             kGoodsSkusChanged | kGoodsMainPicChanged;
    EXPECT_EQ(record.flags & changed, 0u) << c.name;
  }
}

// The index check at start-up trusts the ids its readers took from a list's text only while the
// record still holds that very text: an equal copy, a changed chain or a text set since is another.
TEST(GoodsLists, AListTextIsTheOneReadOnlyWhileTheRecordHoldsItUnchanged) {
  const tstring text = kPicA + u":5:0:|http://x/a.jpg;";
  tag_TbGoods record;
  SetGoodsField(kFieldItemImgs, text, record);
  // The text read is a shared object, and GoodsListTextIs compares that object, not its
  // characters.
  const CSharedText read = CurrentGoodsListText(record, kFieldItemImgs);
  EXPECT_TRUE(GoodsListTextIs(record, kFieldItemImgs, read));
  EXPECT_FALSE(GoodsListTextIs(record, kFieldItemImgs, CSharedText(text))) << "an equal copy is not the text read";
  EXPECT_FALSE(GoodsListTextIs(record, kFieldPropImgs, read)) << "another list";

  ASSERT_EQ(GoodsItemImgs(record).size(), 1u);
  // Parsing alone does not make the text another one; only a change to the chain does.
  EXPECT_TRUE(GoodsListTextIs(record, kFieldItemImgs, read)) << "a chain parsed and unchanged";
  AddGoodsItemImg(record, kPicB, 0, 1, u"http://x/b.jpg");
  EXPECT_FALSE(GoodsListTextIs(record, kFieldItemImgs, read)) << "the chain holds a newer list";

  // Setting the same characters again still counts as a new text.
  SetGoodsField(kFieldItemImgs, text, record);
  EXPECT_FALSE(GoodsListTextIs(record, kFieldItemImgs, read)) << "a text set anew";
}

// An entry whose texts would read back as another entry is refused when it is added; one changed
// in place beyond what the text carries is left out when the list is written.
TEST(GoodsLists, EntriesTheTextCannotCarryAreRefused) {
  tag_TbGoods record;
  SetGoodsField(kFieldSkus, u"1.000000:1:A:1:2;|5;", record);
  // Each refused SKU holds what its written form cannot carry: a ':' in the outer id, a '|' in the
  // price, or a pair of three parts in the properties.
  EXPECT_FALSE(AddGoodsSku(record, u"2.00", 3, u"B:C", u"1:3", 0));
  EXPECT_FALSE(AddGoodsSku(record, u"2|00", 3, u"B", u"1:3", 0));
  EXPECT_FALSE(AddGoodsSku(record, u"2.00", 3, u"B", u"1:3;4:5:6;", 0));
  // Likewise refused: a local id starting with '|', a '|' in property pairs, a ';' in a video URL,
  // and a main picture id ending in ':'.
  EXPECT_FALSE(AddGoodsItemImg(record, u"|a", 0, 0, u""));
  EXPECT_FALSE(AddGoodsPropImg(record, u"http://x/a.jpg", 0, 0, kPicA, u"1:2|3"));
  EXPECT_FALSE(AddGoodsVideo(record, kPicA, 1, 2, u"http://x/v.jpg;x"));
  EXPECT_FALSE(SetGoodsMainPic(record, kPicA + u":", u""));
  // A refused add marks no list as changed.
  EXPECT_EQ(record.flags & (kGoodsSkusChanged | kGoodsItemImgsChanged | kGoodsPropImgsChanged | kGoodsVideosChanged |
                            kGoodsMainPicChanged),
            0u);
  // A ';' inside the outer id and a closing ';' on the properties are accepted, as the SKU reader
  // cases carry both.
  EXPECT_TRUE(AddGoodsSku(record, u"2.00", 3, u"B;C", u"1:3;", 0));
  GoodsSkus(record).front().outer_id = u"A:B";  // changed in place by a caller
  // The original SKU, which now holds a ':' in its outer id, is left out of the text. The added
  // SKU keeps its properties' own ';' before the element's closing one.
  EXPECT_EQ(FieldText(record, kFieldSkus), u"2.000000:3:B;C:1:3;;|0;");
}

TEST(GoodsLists, ARemovedEntryLeavesTheTextToo) {
  tag_TbGoods record;
  SetGoodsField(kFieldSkus, u"1.000000:0:A:1:2;|11;2.000000:3:B:1:3;|12;", record);
  SetGoodsField(kFieldItemImgs, kPicA + u":7:0:|u;" + kPicB + u":8:1:|v;", record);
  SetGoodsField(kFieldPropImgs, kPicA + u":9:0:1:2|w;", record);

  // Each entry is named by a pointer into the record's own chain.
  ASSERT_TRUE(RemoveGoodsSku(record, &GoodsSkus(record).front()));
  ASSERT_TRUE(RemoveGoodsItemImg(record, &GoodsItemImgs(record).back()));
  ASSERT_TRUE(RemoveGoodsPropImg(record, &GoodsPropImgs(record).front()));

  EXPECT_EQ(FieldText(record, kFieldSkus), u"2.000000:3:B:1:3;|12;");
  EXPECT_EQ(FieldText(record, kFieldItemImgs), kPicA + u":7:0:|u;");
  // Removing the only property picture leaves an empty text.
  EXPECT_EQ(FieldText(record, kFieldPropImgs), u"");
}

TEST(GoodsLists, RemovingAnEntryOfAnotherListChangesNothing) {
  tag_TbGoods record;
  tag_TbGoods other;
  SetGoodsField(kFieldSkus, u"1.000000:0:A:1:2;|11;", record);
  SetGoodsField(kFieldSkus, u"1.000000:0:A:1:2;|11;", other);
  // A pointer into another record's chain is not found, even though it points to an equal entry.
  // Nothing is marked changed.
  EXPECT_FALSE(RemoveGoodsSku(record, &GoodsSkus(other).front()));
  EXPECT_EQ(GoodsSkus(record).size(), 1u);
  EXPECT_EQ(record.flags & kGoodsSkusChanged, 0u);
}

TEST(GoodsLists, ANewListTextStandsOverUnwrittenChangesOfTheOldChain) {
  tag_TbGoods record;
  SetGoodsField(kFieldSkus, u"1.000000:1:A:1:2;|11;", record);
  AddGoodsSku(record, u"2.00", 2, u"B", u"1:3", 0);
  // The new text drops both the unwritten SKU B and the old parsed chain.
  SetGoodsField(kFieldSkus, u"3.000000:3:C:1:4;|13;", record);
  EXPECT_EQ(FieldText(record, kFieldSkus), u"3.000000:3:C:1:4;|13;");
  ASSERT_EQ(GoodsSkus(record).size(), 1u);
  EXPECT_EQ(GoodsSkus(record).front().outer_id, u"C");
}

TEST(GoodsLists, EntriesAreTakenOutByPropertiesOrPosition) {
  GoodsPropImgList props = ParsePropImgs(kPicA + u":1:0:1627207:28320|u;" + kPicB + u":2:1:1627207:28321|v;");
  // Matching by property pairs removes the entry and returns a copy of it. The same pairs then
  // find nothing.
  const std::optional<tag_GoodsPropImg> taken = TakePropImgByProps(u"1627207:28321", props);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->id, 2);
  EXPECT_EQ(props.size(), 1u);
  EXPECT_FALSE(TakePropImgByProps(u"1627207:28321", props));

  GoodsImgList pictures = ParseItemImgs(u"a1c:1:0:|u;b2c:2:1:|v;c3c:3:1:|w;");
  // Two entries have position 1, and the first one met is taken.
  const std::optional<tag_GoodsImg> second = TakeItemImgByPosition(1, pictures);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->localId, u"b2c");
  EXPECT_EQ(pictures.size(), 2u);
  // No entry has position 4, so nothing is taken.
  EXPECT_FALSE(TakeItemImgByPosition(4, pictures));
}

TEST(GoodsLists, PropertyLettersDoNotCountWhenTaking) {
  GoodsPropImgList props{{1, 0, u"u", u"Color:Red", kPicA}};
  // Matching ignores letter case in the property pairs.
  EXPECT_TRUE(TakePropImgByProps(u"color:RED", props));
}

TEST(GoodsLists, TheRecordsPictureIdsAreItsItemThenPropertyPicturesOf32Characters) {
  tag_TbGoods record;
  SetGoodsField(kFieldItemImgs, kPicA + u":1:0:|u;short:2:1:|v;", record);
  SetGoodsField(kFieldPropImgs, kPicB + u":3:0:1:2|w;", record);
  // The id short is left out for its length, and item picture ids come before property picture
  // ids.
  EXPECT_EQ(GetGoodsPicIds(record), (std::vector<tstring>{kPicA, kPicB}));
}

// Record props, a SKU text, and the props expected once the SKU pairs are merged in.
struct PropsCase {
  const char* why;
  const char16_t* props;
  const char16_t* skus;
  const char16_t* merged;
};

TEST(GoodsLists, SkuPairsAreMergedIntoThePropertiesOnceEachInTheOrderFirstMet) {
  // When pairs are added or repeats removed, the result is joined with ';' and each piece ends in
  // ';'. Otherwise props come back exactly as given. SKU pairs of 0:0 and pieces without a colon
  // are skipped. Pieces in props are kept, only without repeats, and 3:04 counts as the pair 3:4.
  const PropsCase cases[] = {
      {"joined by ;", u"1:2", u"1.000000:1:A:3:4;3:5;|0;1.000000:1:B:3:4;|0;", u"1:2;3:4;3:5;"},
      {"props closed by ;", u"1:2;", u"1.000000:1:A:3:4;|0;", u"1:2;3:4;"},
      {"no props", u"", u"1.000000:1:A:3:4;|0;", u"3:4;"},
      {"no SKUs", u"1:2", u"", u"1:2"},
      {"only zero pairs", u"1:2", u"1.000000:1:A:0:0;|0;", u"1:2"},
      {"pieces without a pair", u"1:2", u"1.000000:1:A:x;3:4;|0;", u"1:2;3:4;"},
      // A downloaded item's props already holds its SKUs' pairs: nothing is added again.
      {"pairs props holds", u"1:2;3:4;3:5", u"1.000000:1:A:3:4;3:5;|0;", u"1:2;3:4;3:5"},
      {"some pairs new", u"1:2;3:4;", u"1.000000:1:A:3:4;3:5;|0;", u"1:2;3:4;3:5;"},
      {"the same pair written otherwise", u"1:2;3:04", u"1.000000:1:A:3:4;|0;", u"1:2;3:04"},
      // Copies an earlier round trip left are merged away, the first place kept.
      {"repeated in props", u"1:2;3:4;1:2;3:4;", u"1.000000:1:A:3:4;|0;", u"1:2;3:4;"},
      {"repeated, no SKUs", u"1:2;x;1:2;x", u"", u"1:2;x"},
  };
  for (const PropsCase& c : cases) {
    tag_TbGoods record;
    // The props field is set directly; only the SKU list comes from its text.
    record.props = c.props;
    SetGoodsField(kFieldSkus, c.skus, record);
    EXPECT_EQ(GetPropsWithSkus(record), c.merged) << c.why;
  }
}

TEST(GoodsLists, CollectedPairsAreWrittenInDecimal) {
  const GoodsSkuList skus{{0, 1, u"1", u"", u"1627207:3232480;20509:28315"}, {0, 1, u"1", u"", u"1627207:3232480"}};
  // Pairs repeated across SKUs are written once, in the order first met, each followed by ';'.
  EXPECT_EQ(CollectSkuProps(skus), u"1627207:3232480;20509:28315;");
  EXPECT_EQ(CollectSkuProps({}), u"");
}

TEST(GoodsLists, ACopyCarriesTheSourcesUnwrittenListChangesWithoutTouchingIt) {
  tag_TbGoods source;
  SetGoodsField(kFieldSkus, u"1.000000:1:A:1:2;|11;", source);
  AddGoodsSku(source, u"2.00", 2, u"B", u"1:3", 0);
  source.failed_reason = u"上传失败";
  source.desc = u"<p>描述</p>";
  source.flags |= kGoodsDescLoaded;
  source.modifiedTime = 1704067200;
  source.owner = u"杭州小店";

  // The copy's SKU text is written from the source's chain, so it includes the added SKU with id
  // 0.
  const std::unique_ptr<tag_TbGoods> copy = CopyGoods(source);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->skus, u"1.000000:1:A:1:2;|11;2.000000:2:B:1:3;|0;");
  // The copy gets kGoodsDescLoaded and kGoodsDescChanged here because the source's description is
  // not empty, as the last check shows.
  EXPECT_EQ(copy->flags, kGoodsDescLoaded | kGoodsDescChanged);
  EXPECT_EQ(copy->chains.Find(), nullptr) << "the copy holds no parsed list";
  // The failure reason and the modified time start over, while the owner is kept.
  EXPECT_EQ(copy->failed_reason, u"");
  EXPECT_EQ(copy->modifiedTime, 0);
  EXPECT_EQ(copy->owner, u"杭州小店");
  // The source keeps its old text and its SKU changed bit.
  EXPECT_EQ(source.skus, u"1.000000:1:A:1:2;|11;");
  EXPECT_NE(source.flags & kGoodsSkusChanged, 0u);

  source.desc.clear();
  // With the description empty, the copy carries no flags at all, even though the source still has
  // kGoodsDescLoaded.
  EXPECT_EQ(CopyGoods(source)->flags, 0u);
}

}  // namespace
