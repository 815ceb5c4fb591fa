// Reading comma-separated tables: quoting, rows that run on, missing and extra cells, and the
// exchange-file reader's own separator and last-cell rule.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "velqor/foundation/csv_parser.h"

namespace {

// A test name from a case's description: its words run together, each capitalised.
std::string CaseName(const char* what) {
  std::string name;
  bool wordStart = true;
  for (const char* c = what; *c; ++c) {
    if (!std::isalnum(static_cast<unsigned char>(*c))) {
      wordStart = true;
      continue;
    }
    name.push_back(wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c);
    wordStart = false;
  }
  return name;
}

template <typename Case>
std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  return CaseName(info.param.what);
}

std::vector<tstring> CellsOf(const CCsvParser& parser) {
  std::vector<tstring> cells;
  for (int i = 0; i < parser.CellCount(); ++i) cells.emplace_back(*parser.Cell(i));
  return cells;
}

struct TableCase {
  const char* what;
  tstring text;
  int columns;
  int rows;  // the header row included
  std::vector<tstring> cells;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.what; }

class CsvParserTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(CsvParserTable, ReadsTheCellsInOrder) {
  const TableCase& c = GetParam();
  CCsvParser parser;
  ASSERT_TRUE(parser.Parse(c.text)) << c.what;
  EXPECT_EQ(parser.ColumnCount(), c.columns) << c.what;
  EXPECT_EQ(parser.RowCount(), c.rows) << c.what;
  EXPECT_EQ(CellsOf(parser), c.cells) << c.what;
}

// A file's bytes in the system code page read as the text they convert to.
TEST_P(CsvParserTable, ReadsTheSameFromTheFilesBytes) {
  const TableCase& c = GetParam();
  CCsvParser parser;
  ASSERT_TRUE(parser.ParseCodePage(platform::Utf16ToGb936(c.text))) << c.what;
  EXPECT_EQ(parser.ColumnCount(), c.columns) << c.what;
  EXPECT_EQ(parser.RowCount(), c.rows) << c.what;
  EXPECT_EQ(CellsOf(parser), c.cells) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParserTable,
    ::testing::Values(
        TableCase{"plain rows, no line break after the last", u"a,b\r\n1,2\r\n3,4", 2, 3,
                  {u"a", u"b", u"1", u"2", u"3", u"4"}},
        TableCase{"a quoted separator is text; quotes are not part of the cell", u"h1,h2\r\n\"a,b\",x", 2, 2,
                  {u"h1", u"h2", u"a,b", u"x"}},
        TableCase{"a doubled quote inside quotes is one quote", u"h\r\n\"say \"\"hi\"\"\"", 1, 2,
                  {u"h", u"say \"hi\""}},
        TableCase{"quotes count in the middle of a cell too", u"h1,h2\r\nab\"c,d\"e,f", 2, 2,
                  {u"h1", u"h2", u"abc,de", u"f"}},
        TableCase{"a quoted line break belongs to the cell", u"h1,h2\r\n\"l1\r\nl2\",x\r\n", 2, 2,
                  {u"h1", u"h2", u"l1\r\nl2", u"x"}},
        TableCase{"a short line runs on: its line breaks join a cell", u"a,b,c\r\n1,2\r\n3\r\n", 3, 2,
                  {u"a", u"b", u"c", u"1", u"2\r\n3\r\n", u""}},
        TableCase{"a final line without its last cell is completed", u"a,b,c\r\n1,2", 3, 2,
                  {u"a", u"b", u"c", u"1", u"2", u""}},
        TableCase{"a separator before the end adds no cell", u"a,b,c\r\n1,2,", 3, 2,
                  {u"a", u"b", u"c", u"1", u"2", u""}},
        TableCase{"a final line with one of three cells is not a row", u"a,b,c\r\n1,2,3\r\nx", 3, 2,
                  {u"a", u"b", u"c", u"1", u"2", u"3", u"x"}},
        TableCase{"blank lines between rows vanish", u"a,b\r\n\r\n\n1,2\r\n\r\n\r\n3,4\r\n\r\n", 2, 3,
                  {u"a", u"b", u"1", u"2", u"3", u"4"}},
        TableCase{"a quoted separator in the header adds a column", u"\"x,y\",z\r\n1,2", 3, 1,
                  {u"x,y", u"z\r\n1", u"2"}},
        TableCase{"empty cells are empty texts", u"a,b,c\r\n,,\r\n", 3, 2, {u"a", u"b", u"c", u"", u"", u""}},
        TableCase{"one column: each line is a row", u"name\r\n甲\r\n乙", 1, 3, {u"name", u"甲", u"乙"}}),
    NameOf<TableCase>);

TEST(CsvParser, BytesReadAsTheWholeFileConvertedFirst) {
  // Broken and whole characters beside quotes, separators and line breaks: the bytes on either
  // side of a character the reader looks at never make one character together.
  const std::string cases[] = {
      "h1,h2\r\n\x81\"\x40\",x",        // a lone first byte, then a quote
      "h\r\n\"\x81\"\"\x40\"",            // a lone first byte before a doubled quote
      "a,b\r\n\xd5\xe3,\xbd\xad\r\n",     // whole characters in both cells
      "a,b\r\n\x81,\x40",                 // a separator between the halves of a character
      "a,b\r\n1,\x81\r\n\x40",            // a line break between them
      "a,b,c\r\n\x81\x30\r\n\x81\x30,z",  // a four-byte character cut by a line break in a cell
      "a,b\r\n\"\x81\x30\x81\x30\",\xff",  // a whole four-byte character; a byte no character has
      "a,b\r\n1,2,3",                       // one cell too many
  };
  for (const std::string& bytes : cases) {
    CCsvParser whole;
    const bool read = whole.Parse(platform::Gb936ToUtf16(bytes));
    CCsvParser direct;
    EXPECT_EQ(direct.ParseCodePage(bytes), read);
    EXPECT_EQ(direct.RowCount(), whole.RowCount());
    EXPECT_EQ(CellsOf(direct), CellsOf(whole));
  }
}

// Quoted cells are searched and widened many bytes a step: whatever the length of the ASCII text
// before what ends the step (a closing or doubled quote, a longer character, the euro's single
// byte, the end of the bytes), the cells are the whole file's converted first. One reader is used
// for every file, a longer one before a shorter one, as the store's loading threads use theirs,
// and the first holds a cell of thousands of characters beyond ASCII.
TEST(CsvParser, QuotedCellsOfEveryLengthReadAsTheWholeFileConvertedFirst) {
  const std::string ends[] = {"\",x", "\"\"q\",x", "\xd5\xe3\",x", "\x80\",x", "\x81\x30\x81\x30z\",x", ""};
  CCsvParser reused;
  std::string longCell = "h1,h2\r\n\"";
  for (int i = 0; i < 5000; ++i) longCell += "\xd5\xe3";
  longCell += "\",x";
  ASSERT_TRUE(reused.ParseCodePage(longCell));
  EXPECT_EQ(*reused.Cell(0, 0), tstring(5000, u'\u6d59'));
  for (const std::string& end : ends) {
    for (size_t length = 40; length-- > 0;) {
      std::string bytes = "h1,h2\r\n\"";
      for (size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
      bytes += end;
      CCsvParser whole;
      const bool read = whole.Parse(platform::Gb936ToUtf16(bytes));
      EXPECT_EQ(reused.ParseCodePage(bytes), read) << bytes;
      EXPECT_EQ(reused.RowCount(), whole.RowCount()) << bytes;
      EXPECT_EQ(CellsOf(reused), CellsOf(whole)) << bytes;
    }
  }
}

TEST(CsvParser, CellsAreAddressedByRowAndColumnWithTheHeaderAsRowMinusOne) {
  CCsvParser parser;
  ASSERT_TRUE(parser.Parse(u"id,name,memo\r\n7,seven,x\r\n9"));
  EXPECT_EQ(parser.RowCount(), 2);
  EXPECT_EQ(parser.Cell(-1, 1), tstring_view(u"name"));
  EXPECT_EQ(parser.Cell(0, 0), tstring_view(u"7"));
  EXPECT_EQ(parser.Cell(0, 2), tstring_view(u"x"));
  // The incomplete last row's cell is in the table, but nothing past it.
  EXPECT_EQ(parser.Cell(1, 0), tstring_view(u"9"));
  EXPECT_EQ(parser.Cell(1, 1), std::nullopt);
  EXPECT_EQ(parser.Cell(0, 3), std::nullopt);
  EXPECT_EQ(parser.Cell(-2, 0), std::nullopt);
}

struct FailureCase {
  const char* what;
  tstring text;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

class CsvParserFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CsvParserFailure, FailsAndLeavesNoTable) {
  CCsvParser parser;
  ASSERT_TRUE(parser.Parse(u"x,y\r\n1,2"));
  EXPECT_FALSE(parser.Parse(GetParam().text)) << GetParam().what;
  EXPECT_EQ(parser.CellCount(), 0);
  EXPECT_EQ(parser.RowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParserFailure,
    ::testing::Values(FailureCase{"an empty text", u""},
                      FailureCase{"an extra cell in the first data row", u"a,b\r\n1,2,3\r\n4,5"},
                      // Rows read before do not turn this into a success that drops the rest.
                      FailureCase{"an extra cell in a later row", u"a,b\r\n1,2\r\n3,4,5\r\n6,7"},
                      FailureCase{"an extra cell in a one-column table", u"a\r\n1\r\n2,3"}),
    NameOf<FailureCase>);

TEST(TbCsvParser, ParsesWithTheGivenSeparatorAndJoinsExtraCellsIntoTheLastCell) {
  CTbCsvParser parser;
  ASSERT_TRUE(parser.Parse(u'\t', u"title\tprice\r\n\"a\tb\"\t1\t2\t3\r\nc\t4"));
  EXPECT_EQ(parser.ColumnCount(), 2);
  EXPECT_EQ(parser.RowCount(), 3);
  EXPECT_EQ(CellsOf(parser), (std::vector<tstring>{u"title", u"price", u"a\tb", u"123", u"c", u"4"}));
}

TEST(TbCsvParser, ACommaIsPlainTextWhenTheSeparatorIsATab) {
  CTbCsvParser parser;
  ASSERT_TRUE(parser.Parse(u'\t', u"a\tb\r\n1,5\t2,5"));
  EXPECT_EQ(CellsOf(parser), (std::vector<tstring>{u"a", u"b", u"1,5", u"2,5"}));
}

TEST(TbCsvParser, FailsOnlyForAnEmptyText) {
  CTbCsvParser parser;
  EXPECT_FALSE(parser.Parse(u',', u""));
  EXPECT_TRUE(parser.Parse(u',', u"\r\n"));
}

}  // namespace
