// The goods lists' column sets: the user's file and its recovery from the defaults, which list
// elements and columns count, the saved form (hidden flag included), resetting one set, inserting
// and removing columns, and the key set and default sets the program ships.
#include <set>
#include <string>
#include <vector>

#include "test_res_support.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/goods_fields.h"

namespace {

using res_test::Gbk;
using res_test::ReadBytes;
using res_test::WriteBytes;
namespace fs = std::filesystem;

// Produces the exact bytes the saver writes, a GB2312 declaration followed by the body in GBK, so
// saved files can be compared byte for byte.
std::string Xml(std::u16string_view body) {
  return Gbk(tstring(u"<?xml version=\"1.0\" encoding=\"GB2312\"?>") + tstring(body));
}

// Reduces a set to its column keys in order, the form most checks below compare.
std::vector<tstring> Keys(const tag_PageLvColumnSet& set) {
  std::vector<tstring> keys;
  for (const tag_PageLvColumn& column : set.columns) keys.push_back(column.key);
  return keys;
}

// Resolves fieldId from the key with FindGoodsFieldId, as the loader does, so built columns
// compare by field like loaded ones.
tag_PageLvColumn Column(int32_t columnId, const char16_t* key) {
  tag_PageLvColumn column;
  column.columnId = columnId;
  column.key = key;
  column.fieldId = FindGoodsFieldId(key);
  return column;
}

tag_PageLvColumnSet SetOf(std::initializer_list<tag_PageLvColumn> columns) { return tag_PageLvColumnSet{columns}; }

// The defaults file holds sets for codes 0 and 1 only, so every other set loads empty unless the
// user file fills it.
const char16_t kDefaults[] =
    u"<Velqor tit=\"列表自定义设置\">"
    u"<List target=\"GoodsTaobao\" code=\"0\"><IM id=\"10\" nam=\"num_iid\"/><IM id=\"20\" nam=\"title\"/></List>"
    u"<List target=\"GoodsTaobao\" code=\"1\"><IM id=\"30\" nam=\"price\"/></List>"
    u"</Velqor>";

// files_ holds the user file, the defaults file and the goods key file, all in the temporary
// folder. Only the defaults are written before each test, so the user file starts missing.
class ColumnSetsTest : public res_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    files_ = ColumnSetFiles{WidePath("tb_list.xml"), WidePath("tb_listdef.xml"), WidePath("TbGoods.xml")};
    WriteBytes(Path("tb_listdef.xml"), Xml(kDefaults));
  }
  void WriteUserFile(std::u16string_view body) { WriteBytes(Path("tb_list.xml"), Xml(body)); }

  ColumnSetFiles files_;
};

// The three cases are a missing file, truncated XML and text that is not XML. Each one is replaced
// by an exact copy of the defaults, its sets are loaded from that copy, and it is not marked
// unreadable, because only a file that exists but cannot be read is.
TEST_F(ColumnSetsTest, AMissingOrBrokenUserFileBecomesACopyOfTheDefaults) {
  for (const char* broken : {"", "<Velqor><List code=\"0\">", "not xml at all"}) {
    if (*broken) WriteBytes(Path("tb_list.xml"), broken);
    else fs::remove(Path("tb_list.xml"));
    const tag_ColumnSets sets = LoadColumnSets(files_);
    EXPECT_EQ(ReadBytes(Path("tb_list.xml")), Xml(kDefaults)) << broken;
    EXPECT_EQ(Keys(sets.lists[0]), (std::vector<tstring>{u"num_iid", u"title"})) << broken;
    EXPECT_EQ(Keys(sets.lists[1]), (std::vector<tstring>{u"price"})) << broken;
    EXPECT_FALSE(sets.userFileUnreadable);
  }
}

// A folder in the file's place stands for any file that exists but cannot be read.
TEST_F(ColumnSetsTest, AnUnreadableUserFileShowsTheDefaultsAndIsNeverSavedOver) {
  // Unlike a broken file, an unreadable one is not replaced. The sets fall back to the defaults,
  // userFileUnreadable is set, and SaveColumnSets returns false without touching the directory.
  fs::create_directories(Path("tb_list.xml"));
  tag_ColumnSets sets = LoadColumnSets(files_);
  EXPECT_TRUE(sets.userFileUnreadable);
  EXPECT_EQ(Keys(sets.lists[0]), (std::vector<tstring>{u"num_iid", u"title"}));
  EXPECT_FALSE(SaveColumnSets(sets, files_.user));
  EXPECT_TRUE(fs::is_directory(Path("tb_list.xml")));
}

// Codes 7 and -1 are out of range, and a List without a code fills no set here. The first List
// with a code wins: the second code 2 is ignored, and the empty first code 3 still claims its
// code, so set 3 stays empty. Element names do not matter, as the code 4 element shows.
TEST_F(ColumnSetsTest, CodesOutOfRangeAndCodesMetBeforeAreSkipped) {
  WriteUserFile(
      u"<Velqor>"
      u"<List code=\"7\"><IM nam=\"title\"/></List>"
      u"<List code=\"-1\"><IM nam=\"title\"/></List>"
      u"<List><IM nam=\"num\"/></List>"
      u"<List code=\"2\"><IM nam=\"title\"/></List>"
      u"<List code=\"2\"><IM nam=\"price\"/></List>"
      u"<List code=\"3\"/>"
      u"<List code=\"3\"><IM nam=\"price\"/></List>"
      u"<AnyName code=\"4\"><AnyItem nam=\"outer_id\"/></AnyName>"
      u"</Velqor>");
  const tag_ColumnSets sets = LoadColumnSets(files_);
  EXPECT_TRUE(sets.lists[0].columns.empty());
  EXPECT_TRUE(sets.lists[1].columns.empty());
  EXPECT_EQ(Keys(sets.lists[2]), (std::vector<tstring>{u"title"}));
  EXPECT_TRUE(sets.lists[3].columns.empty());
  EXPECT_EQ(Keys(sets.lists[4]), (std::vector<tstring>{u"outer_id"}));
}

// nam keeps its spelling ("TITLE") but finds its field without case. A column without nam or with
// an unknown field is dropped. A repeated field is dropped after the first, which removes id 40. A
// missing id reads as 0 and a missing wid as kDefaultColumnWidth. Any hid other than "no" hides
// the column, so "yes" reads as 1. With no title or shown text, the caption falls back to the key.
TEST_F(ColumnSetsTest, ColumnsTakeTheirAttributesAndUnknownOrRepeatedFieldsAreDropped) {
  WriteUserFile(
      u"<Velqor><List code=\"0\">"
      u"<IM id=\"20\" tit=\"宝贝名称\" nam=\"TITLE\" show=\"名称\" wid=\"240\"/>"
      u"<IM id=\"25\" nam=\"no_such_field\"/>"
      u"<IM id=\"26\" tit=\"no key\"/>"
      u"<IM nam=\"price\" hid=\"yes\"/>"
      u"<IM id=\"40\" nam=\"title\" tit=\"again\"/>"
      u"<IM id=\"50\" nam=\"num\" tit=\"数量\" hid=\"no\"/>"
      u"</List></Velqor>");
  const tag_ColumnSets sets = LoadColumnSets(files_);
  const std::vector<tag_PageLvColumn>& columns = sets.lists[0].columns;
  ASSERT_EQ(columns.size(), 3u);

  EXPECT_EQ(columns[0].columnId, 20);
  EXPECT_EQ(columns[0].width, 240);
  EXPECT_EQ(columns[0].fieldId, kFieldTitle);
  EXPECT_EQ(columns[0].hidden, 0);
  EXPECT_EQ(columns[0].key, u"TITLE");
  EXPECT_EQ(columns[0].title, u"宝贝名称");
  EXPECT_EQ(columns[0].Caption(), u"名称");

  EXPECT_EQ(columns[1].columnId, 0);
  EXPECT_EQ(columns[1].width, kDefaultColumnWidth);
  EXPECT_EQ(columns[1].fieldId, kFieldPrice);
  EXPECT_EQ(columns[1].hidden, 1);
  EXPECT_EQ(columns[1].Caption(), u"price");

  EXPECT_EQ(columns[2].Caption(), u"数量");
  EXPECT_EQ(columns[2].hidden, 0);
}

// ReadColumnSet reports false when no child gives a usable column and leaves the set untouched,
// rather than emptying it.
TEST(ColumnSetTest, ASetWithoutUsableColumnsIsLeftAsItWas) {
  tag_XmlNode element;
  element.name = u"List";
  auto child = std::make_unique<tag_XmlNode>();
  child->name = u"IM";
  child->attributes.push_back(tag_XmlAtt{u"nam", u"unknown"});
  element.children.push_back(std::move(child));
  tag_PageLvColumnSet set = SetOf({Column(10, u"title")});
  EXPECT_FALSE(ReadColumnSet(element, set));
  EXPECT_EQ(Keys(set), (std::vector<tstring>{u"title"}));
}

// Each non-empty set becomes one List with its target and code, and the empty set 1 is omitted.
// Attributes come in the order id, tit, nam, wid, show, hid, each only when set. Their values are
// escaped for the quotes and the three markup characters, and every IM is written as an open and
// close pair. The title column, whose width was never set, gets no wid and reads back as
// kDefaultColumnWidth.
TEST_F(ColumnSetsTest, SavingWritesEveryNonEmptySetAndKeepsTheHiddenFlag) {
  tag_ColumnSets sets;
  tag_PageLvColumn id = Column(10, u"num_iid");
  id.width = 110;
  id.title = u"宝贝ID";
  tag_PageLvColumn title = Column(20, u"title");
  title.shownText = u"名称\"<&>";
  tag_PageLvColumn price = Column(30, u"price");
  price.hidden = 1;
  sets.lists[0] = SetOf({id, title});
  sets.lists[2] = SetOf({price});
  ASSERT_TRUE(SaveColumnSets(sets, files_.user));
  EXPECT_EQ(ReadBytes(Path("tb_list.xml")),
            Xml(u"<Velqor tit=\"列表自定义设置\">"
                u"<List target=\"GoodsTaobao\" code=\"0\">"
                u"<IM id=\"10\" tit=\"宝贝ID\" nam=\"num_iid\" wid=\"110\"></IM>"
                u"<IM id=\"20\" nam=\"title\" show=\"名称&quot;&lt;&amp;&gt;\"></IM>"
                u"</List>"
                u"<List target=\"GoodsTaobao\" code=\"2\"><IM id=\"30\" nam=\"price\" hid=\"1\"></IM></List>"
                u"</Velqor>"));

  const tag_ColumnSets loaded = LoadColumnSets(files_);
  ASSERT_EQ(loaded.lists[0].columns.size(), 2u);
  EXPECT_EQ(loaded.lists[0].columns[0].width, 110);
  EXPECT_EQ(loaded.lists[0].columns[1].width, kDefaultColumnWidth);
  EXPECT_EQ(loaded.lists[0].columns[1].shownText, u"名称\"<&>");
  EXPECT_TRUE(loaded.lists[1].columns.empty());
  ASSERT_EQ(loaded.lists[2].columns.size(), 1u);
  EXPECT_EQ(loaded.lists[2].columns[0].hidden, 1);
}

// A saved file without code 1 loads that set empty: the defaults' code 1 list is not taken in for
// a readable file.
TEST_F(ColumnSetsTest, ASetEmptiedByRemovingItsLastColumnLeavesTheSavedFile) {
  tag_ColumnSets sets = LoadColumnSets(files_);
  ASSERT_TRUE(RemoveColumn(sets.lists[1], Column(0, u"price")));
  EXPECT_TRUE(sets.lists[1].columns.empty());
  ASSERT_TRUE(SaveColumnSets(sets, files_.user));
  const tag_ColumnSets loaded = LoadColumnSets(files_);
  EXPECT_EQ(Keys(loaded.lists[0]), (std::vector<tstring>{u"num_iid", u"title"}));
  EXPECT_TRUE(loaded.lists[1].columns.empty());
  EXPECT_EQ(ReadBytes(Path("tb_list.xml")).find("code=\"1\""), std::string::npos);
}

// Reset takes the first defaults List whose target matches without case and whose code matches. A
// List without a code counts as code 0. The return is 1 when a List was found, even if none of its
// fields is known, and 0 otherwise.
TEST_F(ColumnSetsTest, ResettingTakesTheFirstDefaultListOfTheCodeAndTarget) {
  WriteBytes(Path("tb_listdef.xml"),
             Xml(u"<Velqor>"
                 u"<List target=\"Other\" code=\"1\"><IM nam=\"num\"/></List>"
                 u"<List target=\"goodstaobao\" code=\"1\"><IM nam=\"price\"/><IM nam=\"title\"/></List>"
                 u"<List target=\"GoodsTaobao\" code=\"1\"><IM nam=\"outer_id\"/></List>"
                 u"<List target=\"GoodsTaobao\"><IM nam=\"cid\"/></List>"
                 u"<List target=\"GoodsTaobao\" code=\"2\"><IM nam=\"nothing_known\"/></List>"
                 u"</Velqor>"));
  struct Case {
    int code;
    int result;
    std::vector<tstring> keys;
  };
  const Case cases[] = {
      {1, 1, {u"price", u"title"}},
      {0, 1, {u"cid"}},     // a list without a code is the list of code 0
      {2, 1, {}},           // found: the old columns go even when no new one is known
      {3, 0, {u"num_iid"}}, // not found: the set stays
      {7, 0, {}},
  };
  for (const Case& c : cases) {
    tag_ColumnSets sets;
    // Only in-range codes get a starting set, since code 7 would index past the array. The same
    // guard below skips its key check.
    if (c.code >= 0 && c.code < kColumnSetCount) sets.lists[c.code] = SetOf({Column(10, u"num_iid")});
    EXPECT_EQ(ResetColumnSet(c.code, files_.defaults, sets), c.result) << c.code;
    if (c.code < kColumnSetCount) {
      EXPECT_EQ(Keys(sets.lists[c.code]), c.keys) << c.code;
    }
  }
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(ColumnSetsTest, ResettingWithoutUsableDefaultsIsLoggedAndChangesNothing) {
  struct Case {
    const char* bytes;  // null: no file
    const char16_t* line;
  };
  const Case cases[] = {
      {nullptr, u"未找到tb_listdef.xml或文件错误"},
      {"<Velqor><List", u"未找到tb_listdef.xml或文件错误"},
      {"<Velqor tit=\"x\"/>", u"tb_listdef.xml中无数据"},
  };
  for (const Case& c : cases) {
    // The program log is started afresh for each case, so the one expected line is all it holds.
    ProgramLog().Close();
    fs::remove(Path("test.log"));
    ASSERT_TRUE(ProgramLog().Open());
    if (c.bytes) WriteBytes(Path("tb_listdef.xml"), c.bytes);
    else fs::remove(Path("tb_listdef.xml"));
    tag_ColumnSets sets;
    sets.lists[0] = SetOf({Column(10, u"num_iid")});
    EXPECT_EQ(ResetColumnSet(0, files_.defaults, sets), 0);
    EXPECT_EQ(Keys(sets.lists[0]), (std::vector<tstring>{u"num_iid"}));
    EXPECT_EQ(LogMessages(), std::vector<std::u16string>{c.line});
  }
}

// A new column goes after every column whose id is not larger: id 25 lands between 20 and 30, and
// id 20 lands after the existing 20. A column whose field is already in the set is refused
// wherever that field sits.
TEST(ColumnSetTest, InsertingPlacesTheColumnByIdAndNeverTwice) {
  struct Case {
    tag_PageLvColumn column;
    bool inserted;
    std::vector<tstring> keys;
  };
  const Case cases[] = {
      {Column(25, u"num"), true, {u"num_iid", u"title", u"num", u"price"}},
      {Column(5, u"cid"), true, {u"cid", u"num_iid", u"title", u"price"}},
      {Column(99, u"outer_id"), true, {u"num_iid", u"title", u"price", u"outer_id"}},
      {Column(20, u"outer_id"), true, {u"num_iid", u"title", u"outer_id", u"price"}},
      {Column(25, u"num_iid"), false, {u"num_iid", u"title", u"price"}},  // its field comes before the place
      {Column(5, u"price"), false, {u"num_iid", u"title", u"price"}},     // its field comes after the place
  };
  for (const Case& c : cases) {
    tag_PageLvColumnSet set = SetOf({Column(10, u"num_iid"), Column(20, u"title"), Column(30, u"price")});
    EXPECT_EQ(InsertColumn(set, c.column), c.inserted) << platform::Utf16ToUtf8(c.column.key);
    EXPECT_EQ(Keys(set), c.keys) << platform::Utf16ToUtf8(c.column.key);
  }
}

// RemoveColumn matches by field alone: id 99 with key "TITLE" still removes the title column with
// id 20. A second removal finds nothing and returns false.
TEST(ColumnSetTest, RemovingTakesTheFirstColumnOfTheField) {
  tag_PageLvColumnSet set = SetOf({Column(10, u"num_iid"), Column(20, u"title"), Column(30, u"price")});
  tag_PageLvColumn other = Column(99, u"TITLE");
  EXPECT_TRUE(RemoveColumn(set, other));
  EXPECT_EQ(Keys(set), (std::vector<tstring>{u"num_iid", u"price"}));
  EXPECT_FALSE(RemoveColumn(set, other));
  EXPECT_TRUE(InsertColumn(set, Column(20, u"title")));  // removed and added again: back at its place
  EXPECT_EQ(Keys(set), (std::vector<tstring>{u"num_iid", u"title", u"price"}));
  // DestroyColumnSet leaves the set with no columns.
  DestroyColumnSet(set);
  EXPECT_TRUE(set.columns.empty());
}

TEST(ColumnSetTest, TheCaptionIsTheShownTextElseTheTitleElseTheKey) {
  tag_PageLvColumn column = Column(1, u"title");
  EXPECT_EQ(column.Caption(), u"title");
  column.title = u"宝贝名称";
  EXPECT_EQ(column.Caption(), u"宝贝名称");
  column.shownText = u"名称";
  EXPECT_EQ(column.Caption(), u"名称");
}

// The key set comes only from the element named table. The IM under another element is ignored,
// the hidden flag is kept, and an empty table gives an empty key set.
TEST_F(ColumnSetsTest, TheGoodsKeySetComesFromTheTableElement) {
  WriteBytes(Path("TbGoods.xml"),
             Xml(u"<Velqor><Other><IM nam=\"cid\"/></Other>"
                 u"<table nam=\"TbGoods\"><IM id=\"10\" nam=\"num_iid\"/><IM id=\"20\" nam=\"desc\" hid=\"1\"/></table>"
                 u"</Velqor>"));
  const tag_ColumnSets sets = LoadColumnSets(files_);
  EXPECT_EQ(Keys(sets.goodsKeys), (std::vector<tstring>{u"num_iid", u"desc"}));
  EXPECT_EQ(sets.goodsKeys.columns[1].hidden, 1);

  WriteBytes(Path("TbGoods.xml"), Xml(u"<Velqor><table/></Velqor>"));
  EXPECT_TRUE(LoadColumnSets(files_).goodsKeys.columns.empty());
}

// The shipped key set names every field a goods file keeps, once each, in a column order the
// default sets follow, so a column taken out and put back lands where it was.
class ShippedColumnSetsTest : public res_test::TempFolderTest {
 protected:
  // The user file is in the temporary folder, while the defaults and the key file are the ones the
  // program ships, so the tests below check the shipped data.
  tag_ColumnSets Load() {
    return LoadColumnSets(ColumnSetFiles{WidePath("tb_list.xml"), res_test::Wide(res_test::ShippedRes("tb_listdef.xml")),
                                         res_test::Wide(res_test::ShippedRes("TbGoods.xml"))});
  }
};

// Distinct fields, rising column ids and a field set equal to kFieldNumIid through kLastGoodsField
// together mean every stored field appears exactly once, in column order.
TEST_F(ShippedColumnSetsTest, TheKeySetNamesEveryStoredFieldOnceInColumnOrder) {
  const tag_ColumnSets sets = Load();
  const std::vector<tag_PageLvColumn>& keys = sets.goodsKeys.columns;
  std::set<int32_t> fields;
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(fields.insert(keys[i].fieldId).second) << platform::Utf16ToUtf8(keys[i].key);
    EXPECT_TRUE(keys[i].title) << platform::Utf16ToUtf8(keys[i].key);
    if (i > 0) {
      EXPECT_GT(keys[i].columnId, keys[i - 1].columnId) << platform::Utf16ToUtf8(keys[i].key);
    }
  }
  std::set<int32_t> stored;
  for (int id = kFieldNumIid; id <= kLastGoodsField; ++id) stored.insert(id);
  EXPECT_EQ(fields, stored);  // s_flags has a row of its own and the owner is no field of the file
  ASSERT_GE(keys.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(keys[i].hidden, 0);  // an empty view shows these three
}

// Loading with no user file first copies the shipped defaults exactly. Every default set must then
// be non-empty, with each column taking id, width and caption from a visible key column and ids
// rising. Resetting each code into empty sets must find its List.
TEST_F(ShippedColumnSetsTest, EveryDefaultSetIsMadeOfVisibleKeySetColumnsInOrder) {
  const tag_ColumnSets sets = Load();
  EXPECT_EQ(ReadBytes(Path("tb_list.xml")), ReadBytes(res_test::ShippedRes("tb_listdef.xml")));
  for (int code = 0; code < kColumnSetCount; ++code) {
    const std::vector<tag_PageLvColumn>& columns = sets.lists[code].columns;
    EXPECT_FALSE(columns.empty()) << code;
    for (size_t i = 0; i < columns.size(); ++i) {
      const tag_PageLvColumn& column = columns[i];
      const tag_PageLvColumn* key = nullptr;
      for (const tag_PageLvColumn& candidate : sets.goodsKeys.columns)
        if (candidate.fieldId == column.fieldId) key = &candidate;
      ASSERT_NE(key, nullptr) << code << " " << platform::Utf16ToUtf8(column.key);
      EXPECT_EQ(key->hidden, 0) << code << " " << platform::Utf16ToUtf8(column.key);
      EXPECT_EQ(column.columnId, key->columnId) << code << " " << platform::Utf16ToUtf8(column.key);
      EXPECT_EQ(column.width, key->width) << code << " " << platform::Utf16ToUtf8(column.key);
      EXPECT_EQ(column.Caption(), key->Caption()) << code << " " << platform::Utf16ToUtf8(column.key);
      if (i > 0) {
        EXPECT_GT(column.columnId, columns[i - 1].columnId) << code;
      }
    }
    tag_ColumnSets reset;
    EXPECT_EQ(ResetColumnSet(code, res_test::Wide(res_test::ShippedRes("tb_listdef.xml")), reset), 1) << code;
  }
}

}  // namespace
