// CSV files of the program: reading in the system code page through the node functions,
// building and writing tables, and round trips that give back the same bytes.
#include <gtest/gtest.h>

#include <string>

#include "test_folders_support.h"
#include "velqor/foundation/csv.h"

namespace {

using foundation_test::ReadBytes;
using foundation_test::TempFolderTest;
using foundation_test::WriteBytes;

using foundation_test::FoundationFixture;
// OpenCsvFile takes a wide path, so the fixture's UTF-8 path is converted to UTF-16 first.
tstring WideFixture(const std::string& name) { return platform::Utf8ToUtf16(FoundationFixture(name)); }

using CsvFileTest = TempFolderTest;

// The fixture is decoded in the system code page, yet its cells hold an emoji and CJK extension
// characters. A quoted cell must keep its inner quotes, comma and CR LF.
TEST(CsvFile, ReadsAFileInTheSystemCodePageIncludingCharactersOutsideGbk) {
  const auto node = OpenCsvFile(WideFixture("goods_two_columns.csv"));
  ASSERT_NE(node, nullptr);
  // RowCount counts the header row, so 5 means a header and four data rows.
  ASSERT_EQ(node->parser->RowCount(), 5);
  EXPECT_EQ(CopyCsvCell(*node, 1, 1), tstring(u"新款 \"羊毛\" 大衣, 限时😀"));
  EXPECT_EQ(CopyCsvCell(*node, 2, 1), tstring(u"第一行\r\n第二行 𠀀 㐀"));
  // The name is found regardless of case, which CellReadersFollowTheirRules also shows with
  // "count".
  EXPECT_EQ(FindCsvColumn(*node, u"VALUEK"), 1);
}

// Parse a fixture, build it again with the program's writer, and compare the bytes.
void ExpectRoundTrip(const std::string& fixture, const std::vector<bool>& quoted, const std::string& out) {
  // The quoted flags are given per column because the parser does not keep whether a cell was
  // quoted.
  const auto read = OpenCsvFile(WideFixture(fixture));
  ASSERT_NE(read, nullptr) << fixture;
  const CCsvParser& table = *read->parser;
  // The column count comes from the parsed header. The two -1 arguments are passed as they stand.
  auto node = NewCsvBuilderNode(-1, -1, table.ColumnCount());
  CCsvBuilder& builder = *node->builder;
  // Row -1 is the header, and each header cell takes its column's quoting flag, so data cells in
  // that column are written quoted or bare to match the fixture.
  for (int c = 0; c < table.ColumnCount(); ++c) builder.SetHeader(c, *table.Cell(-1, c), quoted[c]);
  // RowCount includes the header, so a table of 5 rows copies data rows 0 to 3.
  for (int r = 0; r < table.RowCount() - 1; ++r) {
    CCsvBuilder::Row& row = builder.AddRow();
    // Each cell's text goes through StoreText and the row keeps what it returns, not the parser's
    // view.
    for (int c = 0; c < table.ColumnCount(); ++c) row[c] = builder.StoreText(*table.Cell(r, c));
  }
  ASSERT_TRUE(builder.SaveToFile(platform::Utf8ToUtf16(out)));
  // The writer's code page, quoting, doubled quotes and missing final line break must all
  // reproduce the fixture's bytes exactly.
  EXPECT_EQ(ReadBytes(out), ReadBytes(FoundationFixture(fixture))) << fixture;
}

TEST_F(CsvFileTest, AGoodsFileRoundTripsByteForByte) {
  ExpectRoundTrip("goods_two_columns.csv", {true, true}, Path("goods.csv"));
}

TEST_F(CsvFileTest, ATableWithOnlySomeColumnsQuotedRoundTripsByteForByte) {
  // Only the third of five columns is quoted, so bare and quoted cells alternate within a line.
  ExpectRoundTrip("category_name_quoted.csv", {false, false, true, false, false}, Path("TbCategory.csv"));
}

TEST_F(CsvFileTest, TheSingleByte80ReadsAsTheEuroSign) {
  // The file is a one-column table with no final line break, so "\x80 5" is the only data cell.
  WriteBytes(Path("t.csv"), "name\r\n\x80 5");
  const auto node = OpenCsvFile(WidePath("t.csv"));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(CopyCsvCell(*node, 0, 0), tstring(u"€ 5"));
}

// Each file fails for a different reason: it does not exist, it has no bytes, its last line has
// three cells against two header columns, or the path is empty.
TEST_F(CsvFileTest, FilesThatCannotBeReadOrParsedGiveNoNode) {
  WriteBytes(Path("empty.csv"), "");
  WriteBytes(Path("extra.csv"), "a,b\r\n1,2\r\n3,4,5");
  EXPECT_EQ(OpenCsvFile(WidePath("missing.csv")), nullptr);
  EXPECT_EQ(OpenCsvFile(WidePath("empty.csv")), nullptr);
  EXPECT_EQ(OpenCsvFile(WidePath("extra.csv")), nullptr);
  EXPECT_EQ(OpenCsvFile(WidePath("")), nullptr);
}

TEST(CsvNode, CellReadersFollowTheirRules) {
  // The node is given a parser only; writerOnly below has none.
  tag_CSVNode node;
  node.parser = std::make_unique<CCsvParser>();
  // The table has three data rows, 0 to 2, under a three-column header.
  ASSERT_TRUE(node.parser->Parse(u"Id,Count,Name\r\n12ab,,甲\r\n -7,x9,\r\n2147483648,+3,乙"));
  struct Case {
    int row, column, number;
  } cases[] = {
      {0, 0, 12},          // the leading decimal number
      {0, 1, 0},           // empty
      {1, 0, -7},          // blanks and a sign
      {1, 1, 0},           // not a number
      {2, 0, 2147483647},  // beyond the range: its limit
      {2, 1, 3},
      {3, 0, -1},          // the entry just past the last cell ends the table
      {0, 3, -1},          // outside the columns
  };
  // The failing row and column are printed so a wrong case can be found among the eight.
  for (const Case& c : cases) EXPECT_EQ(GetCsvCellInt(node, c.row, c.column), c.number) << c.row << "," << c.column;
  EXPECT_EQ(CopyCsvCell(node, 0, 2), tstring(u"甲"));
  // An empty cell gives no text rather than an empty string.
  EXPECT_EQ(CopyCsvCell(node, 1, 2), std::nullopt);  // empty
  EXPECT_EQ(CopyCsvCell(node, 5, 0), std::nullopt);  // outside
  // Matching ignores case but needs the whole name: "Nam" is only a prefix of "Name" and gives -1.
  EXPECT_EQ(FindCsvColumn(node, u"name"), 2);
  EXPECT_EQ(FindCsvColumn(node, u"count"), 1);
  EXPECT_EQ(FindCsvColumn(node, u"Nam"), -1);

  const tag_CSVNode writerOnly;
  // Without a parser, both readers report -1 instead of a value.
  EXPECT_EQ(GetCsvCellInt(writerOnly, 0, 0), -1);
  EXPECT_EQ(FindCsvColumn(writerOnly, u"Id"), -1);
}

TEST(CsvBuilder, RendersTheHeaderUnquotedAndDataByColumnWithoutAFinalLineBreak) {
  CCsvBuilder builder(3, 1024, 16);
  CCsvBuilder& b = builder;
  // The header still renders first whichever order rows and header are set in.
  CCsvBuilder::Row& first = b.AddRow();  // added before the header: the header still goes first
  first[0] = b.StoreText(u"1");
  first[1] = b.StoreText(u"say \"hi\"");
  b.SetHeader(0, u"id", false);
  // A header cell is written bare even when its flag is true, but its quote is still doubled,
  // giving na""me.
  b.SetHeader(1, u"na\"me", true);
  b.SetHeader(2, u"memo", true);
  CCsvBuilder::Row& second = b.AddRow();
  second[0] = b.StoreText(u"2");
  // Column 1 of this row is never set. Like the empty text set in column 2, it renders as ""
  // because its column is quoted.
  second[2] = b.StoreText(u"");
  // Column 0 is unquoted, so "1" and "2" stay bare. Rows are joined by CR LF with none after the
  // last.
  EXPECT_EQ(b.Render(u','), tstring(u"id,na\"\"me,memo\r\n1,\"say \"\"hi\"\"\",\"\"\r\n2,\"\",\"\""));
  EXPECT_EQ(b.Render(u'\t'), tstring(u"id\tna\"\"me\tmemo\r\n1\t\"say \"\"hi\"\"\"\t\"\"\r\n2\t\"\"\t\"\""));
}

TEST(CsvBuilder, WithoutAHeaderNothingIsQuoted) {
  // No header is set, so no column has a quoting flag and every cell is written bare. The unset
  // first cell of the second row leaves just ",c".
  CCsvBuilder b(2, 0, 0);
  CCsvBuilder::Row& row = b.AddRow();
  row[0] = b.StoreText(u"a");
  row[1] = b.StoreText(u"b");
  b.AddRow()[1] = b.StoreText(u"c");
  EXPECT_EQ(b.Render(u','), tstring(u"a,b\r\n,c"));
}

TEST(CsvBuilder, GrowsItsTextStoreWithoutLosingEarlierCells) {
  // The small starting sizes make StoreText grow its store many times over 500 texts. Texts stored
  // before a growth must still render correctly.
  CCsvBuilder b(1, 1, 1);
  b.SetHeader(0, u"h", false);
  tstring expected = u"h";
  for (int i = 0; i < 500; ++i) {
    // Lengths run 1 to 7 and letters cycle a to z. For example, i = 30 gives 3 copies of 'e'.
    const tstring text = tstring(static_cast<size_t>(i % 7 + 1), static_cast<char16_t>(u'a' + i % 26));
    b.AddRow()[0] = b.StoreText(text);
    expected += u"\r\n" + text;
  }
  EXPECT_EQ(b.Render(u','), expected);
}

TEST_F(CsvFileTest, SavingAHeaderOnlyWritesTheHeaderLineAndAnEmptyBuilderAnEmptyFile) {
  CCsvBuilder header(2, -1, -1);
  header.SetHeader(0, u"nameK", true);
  header.SetHeader(1, u"valueK", true);
  ASSERT_TRUE(header.SaveToFile(WidePath("h.csv")));
  // Both flags are true, yet the header is written bare and without a line break after it.
  EXPECT_EQ(ReadBytes(Path("h.csv")), "nameK,valueK");

  // Saving must replace an existing file's bytes, not leave "old" behind.
  WriteBytes(Path("e.csv"), "old");
  CCsvBuilder empty(2, -1, -1);
  EXPECT_EQ(empty.RenderAnsi(), "");
  ASSERT_TRUE(empty.SaveToFile(WidePath("e.csv")));
  EXPECT_EQ(ReadBytes(Path("e.csv")), "");
}

TEST_F(CsvFileTest, ASaveIntoAMissingFolderFailsAndWritesNothing) {
  CCsvBuilder b(1, -1, -1);
  b.SetHeader(0, u"h", false);
  EXPECT_FALSE(b.SaveToFile(WidePath("no/such/folder/t.csv")));
  // The save does not create the missing folders; even the first one is absent afterwards.
  EXPECT_FALSE(foundation_test::fs::exists(Path("no")));
}

}  // namespace
