// Whether a table file arrived whole: each writer's ending, lines of the header's width, quotes
// closed; every way a cut shows, and the forms the writers produce read as whole. The parser that
// checks beside its own pass gives the same verdicts.
#include <gtest/gtest.h>

#include <string>

#include "velqor/foundation/csv_parser.h"
#include "velqor/foundation/csv_whole.h"

namespace {

// Each case pairs the bytes with the ending rule they are judged by and the expected verdict.
struct Case {
  const char* what;
  std::string bytes;
  CsvEnding ending;
  bool whole;
};

TEST(CsvWhole, EveryCutShowsAndTheWritersFormsAreWhole) {
  // In this goods form each value is quoted and the file ends on the closing quote of its last
  // value. That value holds doubled quotes, a comma and a CR LF.
  const std::string goods = "nameK,valueK\r\n\"num_iid\",\"3001\"\r\n\"title\",\"a \"\"b\"\", c\r\nd\"";
  // This table form ends with a line break, and its last value is an empty quoted text.
  const std::string table = "pid,vid,name\r\n1,2,\"白,色\"\r\n1,3,\"\"\r\n";
  // This tree form ends on a filled last cell with no line break after it.
  const std::string tree = "id,pid,name,sort,status\r\n1,0,\"女装\",1,0\r\n2,1,\"连衣裙\",0,1";
  const Case cases[] = {
      {"a goods file as written", goods, CsvEnding::kClosingQuote, true},
      {"a goods file with LF alone", "nameK,valueK\n\"title\",\"T\"", CsvEnding::kClosingQuote, true},
      {"cut in the last value", goods.substr(0, goods.size() - 3), CsvEnding::kClosingQuote, false},
      {"cut before the closing quote", goods.substr(0, goods.size() - 1), CsvEnding::kClosingQuote, false},
      // A cut right after the first quote of a doubled one looks like a closed value: it cannot be seen.
      {"cut inside a doubled quote", "nameK,valueK\r\n\"title\",\"a \"", CsvEnding::kClosingQuote, true},
      {"cut after a doubled quote", "nameK,valueK\r\n\"title\",\"a \"\"", CsvEnding::kClosingQuote, false},
      {"cut after a key", "nameK,valueK\r\n\"title\",", CsvEnding::kClosingQuote, false},
      {"a line of one cell", "nameK,valueK\r\n\"title\"\r\n\"price\",\"1\"", CsvEnding::kClosingQuote, false},
      {"a line of three cells", "nameK,valueK\r\n\"a\",\"b\",\"c\"", CsvEnding::kClosingQuote, false},
      {"a line break after the last line", goods + "\r\n", CsvEnding::kClosingQuote, false},
      {"a blank line", "nameK,valueK\r\n\r\n\"title\",\"T\"", CsvEnding::kClosingQuote, false},
      {"a CR alone", "nameK,valueK\r\"title\",\"T\"", CsvEnding::kClosingQuote, false},
      {"the header alone", "nameK,valueK", CsvEnding::kClosingQuote, false},
      {"empty", "", CsvEnding::kClosingQuote, false},
      {"a table as written", table, CsvEnding::kLineBreak, true},
      {"a table without its last line break", table.substr(0, table.size() - 2), CsvEnding::kLineBreak, false},
      {"a table cut in a line", table.substr(0, table.size() - 5), CsvEnding::kLineBreak, false},
      {"a table of the header alone", "pid,vid,name\r\n", CsvEnding::kLineBreak, false},
      {"a quote left open before a line break", "pid,vid,name\r\n1,2,\"a\r\n", CsvEnding::kLineBreak, false},
      {"a tree as written", tree, CsvEnding::kFilledCell, true},
      {"a tree with an empty last cell", tree.substr(0, tree.size() - 1), CsvEnding::kFilledCell, false},
      {"a tree cut in its last row", tree.substr(0, tree.size() - 2), CsvEnding::kFilledCell, false},
      {"a tree ending with a line break", tree + "\r\n", CsvEnding::kFilledCell, false},
      // Where the parser's columns are not the lines' cells.
      {"a line break in a key", "nameK,valueK\r\nti\r\ntle,\"T\"", CsvEnding::kClosingQuote, false},
      {"a blank line after a key", "nameK,valueK\r\n\"a\"\r\n\r\n,\"T\"", CsvEnding::kClosingQuote, false},
      {"a quoted separator in the header", "\"a,b\",c\r\n\"x\",\"y\"", CsvEnding::kClosingQuote, true},
      {"a CR alone in the last value", "nameK,valueK\r\n\"title\",T\r\"U\"", CsvEnding::kClosingQuote, false},
      {"CR LF ending a line of one column", "nameK\r\n\"a\"", CsvEnding::kClosingQuote, true},
  };
  // SCOPED_TRACE names the failing case, because one loop covers every case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsWholeCsvFile(c.bytes, c.ending), c.whole);
    CCsvParser parser;
    // Any reading other than kNotWhole counts as whole, so the parser must agree with the
    // standalone check on every case.
    EXPECT_EQ(parser.ParseWholeCodePage(c.bytes, c.ending) != CCsvParser::FileReading::kNotWhole, c.whole);
  }
}

// Every prefix of four writer forms, from empty to complete, is judged under all three endings.
// The parser and IsWholeCsvFile must give the same verdict for each one.
TEST(CsvWhole, TheParsersVerdictIsTheChecksForEveryCut) {
  const std::string forms[] = {
      "nameK,valueK\r\n\"num_iid\",\"3001\"\r\n\"title\",\"a \"\"b\"\", c\r\nd\"\r\n\"props\",\"1:2;\"",
      "nameK,valueK\n\"title\",T\n\"price\",\"1\"\n",
      "pid,vid,name\r\n1,2,\"白,色\"\r\n1,3,\"\"\r\n",
      "id,pid,name,sort,status\r\n1,0,\"女装\",1,0\r\n2,1,\"连衣\r\n裙\",0,1",
  };
  for (const std::string& form : forms) {
    for (size_t length = 0; length <= form.size(); ++length) {
      // Lengths run from 0 to the full size, so the empty text and the whole form are both among
      // the cuts.
      const std::string bytes = form.substr(0, length);
      for (const CsvEnding ending : {CsvEnding::kLineBreak, CsvEnding::kClosingQuote, CsvEnding::kFilledCell}) {
        SCOPED_TRACE(bytes);
        CCsvParser parser;
        const CCsvParser::FileReading reading = parser.ParseWholeCodePage(bytes, ending);
        EXPECT_EQ(reading != CCsvParser::FileReading::kNotWhole, IsWholeCsvFile(bytes, ending));
        // What reads whole parses as the parser alone parses it.
        if (reading == CCsvParser::FileReading::kNotWhole) continue;
        CCsvParser alone;
        // kParsed must come exactly when the plain parse of the same bytes succeeds.
        ASSERT_EQ(reading == CCsvParser::FileReading::kParsed, alone.ParseCodePage(bytes));
        // Equal counts are asserted first, so the loop below indexes only cells that both parsers
        // have.
        ASSERT_EQ(parser.CellCount(), alone.CellCount());
        EXPECT_EQ(parser.RowCount(), alone.RowCount());
        for (int i = 0; i < alone.CellCount(); ++i) EXPECT_EQ(parser.Cell(i), alone.Cell(i));
      }
    }
  }
}

}  // namespace
