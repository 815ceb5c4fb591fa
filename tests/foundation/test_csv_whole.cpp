// Whether a table file arrived whole: each writer's ending, lines of the header's width, quotes
// closed; every way a cut shows, and the forms the writers produce read as whole.
#include <gtest/gtest.h>

#include <string>

#include "velqor/foundation/csv_whole.h"

namespace {

struct Case {
  const char* what;
  std::string bytes;
  CsvEnding ending;
  bool whole;
};

TEST(CsvWhole, EveryCutShowsAndTheWritersFormsAreWhole) {
  const std::string goods = "nameK,valueK\r\n\"num_iid\",\"3001\"\r\n\"title\",\"a \"\"b\"\", c\r\nd\"";
  const std::string table = "pid,vid,name\r\n1,2,\"白,色\"\r\n1,3,\"\"\r\n";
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsWholeCsvFile(c.bytes, c.ending), c.whole);
  }
}

}  // namespace
