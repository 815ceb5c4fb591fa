// The exchange file's value mappings, its reading, the folders of its pictures and the column
// template.
#include <gtest/gtest.h>

#include "test_exchange_support.h"
#include "velqor/store/exchange_format.h"

namespace exchange_test {
namespace {

// Builds a value whose kind is text and sets only the text member; the other members keep whatever
// a default tag_GoodsValue holds.
tag_GoodsValue Text(tstring_view text) {
  tag_GoodsValue value;
  value.kind = tag_GoodsValue::kText;
  value.text = text;
  return value;
}
tag_GoodsValue Number(int32_t number) {
  tag_GoodsValue value;
  value.kind = tag_GoodsValue::kNumber;
  value.number = number;
  return value;
}
// Number and Flag follow the pattern of Text, each setting only the member that matches its kind.
tag_GoodsValue Flag(bool flag) {
  tag_GoodsValue value;
  value.kind = tag_GoodsValue::kFlag;
  value.flag = flag;
  return value;
}

// Export turns the internal codes into the marketplace's cell codes for each field and passes
// anything it does not know through unchanged. Matching is case-sensitive, so Fixed stays Fixed,
// and a code is mapped only in its own field.
TEST(ExchangeCells, ExportGivesTheMarketplaceCodes) {
  struct Case {
    int fieldId;
    tag_GoodsValue value;
    tstring cell;
  };
  // A number 0 gives an empty cell, while a negative number is written as it is (-3 stays -3). An
  // empty approve status stays empty, and the pic_url text here comes out empty.
  const Case cases[] = {
      {kFieldHasShowcase, Flag(true), u"1"},
      {kFieldHasInvoice, Flag(false), u"0"},
      {kFieldNum, Number(0), u""},
      {kFieldCid, Number(50010850), u"50010850"},
      {kFieldPostageId, Number(-3), u"-3"},
      {kFieldType, Text(u"fixed"), u"b"},
      {kFieldType, Text(u"auction"), u"a"},
      {kFieldType, Text(u"Fixed"), u"Fixed"},
      {kFieldStuffStatus, Text(u"new"), u"0"},
      {kFieldStuffStatus, Text(u"second"), u"1"},
      {kFieldStuffStatus, Text(u"unused"), u"2"},
      {kFieldStuffStatus, Text(u"九成新"), u"九成新"},
      {kFieldFreightPayer, Text(u"buyer"), u"1"},
      {kFieldFreightPayer, Text(u"seller"), u"2"},
      {kFieldApproveStatus, Text(u"onsale"), u"0"},
      {kFieldApproveStatus, Text(u"instock"), u"-2"},
      {kFieldApproveStatus, Text(u""), u""},
      {kFieldPicUrl, Text(u"a:0:0:|;"), u""},
      // A code of one field means nothing in another.
      {kFieldTitle, Text(u"fixed"), u"fixed"},
      {kFieldPrice, Text(u"12.345"), u"12.345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.cell) + " of field " + std::to_string(c.fieldId));
    EXPECT_EQ(ExportCellText(c.fieldId, c.value), c.cell);
  }
}

// Import reverses the mapping. A code it does not know gives an empty text, not the cell, which
// leaves the default to the importer; money fields are cut to two decimals, not rounded.
TEST(ExchangeCells, ImportMapsCodesBackAndCutsMoney) {
  struct Case {
    int fieldId;
    tstring cell;
    tstring text;
  };
  // For example, 5.999 becomes 5.99 and 0.125 becomes 0.12, 20.5000 becomes 20.50, while 12.3 and
  // 12 keep their fewer decimals; the outer id is not money and stays whole. Input pids lose their
  // leading comma, input strings lose only the first of two commas, and a title keeps its comma.
  const Case cases[] = {
      {kFieldType, u"a", u"auction"},
      {kFieldType, u"b", u"fixed"},
      {kFieldType, u"fixed", u""},
      {kFieldStuffStatus, u"0", u"new"},
      {kFieldStuffStatus, u"1", u"second"},
      {kFieldStuffStatus, u"2", u"unused"},
      {kFieldStuffStatus, u"3", u""},
      {kFieldFreightPayer, u"1", u"buyer"},
      {kFieldFreightPayer, u"2", u"seller"},
      {kFieldFreightPayer, u"buyer", u""},
      {kFieldApproveStatus, u"0", u"onsale"},
      {kFieldApproveStatus, u"-2", u"instock"},
      {kFieldApproveStatus, u"-1", u""},
      {kFieldInputPids, u",20000,1632501", u"20000,1632501"},
      {kFieldInputStr, u",,红色", u",红色"},
      {kFieldTitle, u",标题", u",标题"},
      {kFieldPrice, u"12.345", u"12.34"},
      {kFieldPrice, u"12.3", u"12.3"},
      {kFieldPrice, u"12.30", u"12.30"},
      {kFieldPrice, u"12", u"12"},
      {kFieldPostFee, u"5.999", u"5.99"},
      {kFieldExpressFee, u"0.125", u"0.12"},
      {kFieldEmsFee, u"20.5000", u"20.50"},
      {kFieldIncrement, u"1.001", u"1.00"},
      {kFieldOuterId, u"A.123", u"A.123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.cell) + " of field " + std::to_string(c.fieldId));
    EXPECT_EQ(ImportCellText(c.fieldId, c.cell), c.text);
  }
}

// Only tab, carriage return, line feed and the double quote force quotes. Commas, semicolons,
// colons, pipes, the apostrophe and the empty cell do not.
TEST(ExchangeCells, CellsThatNeedQuotes) {
  for (tstring_view cell : {u"a\tb", u"a\rb", u"a\nb", u"5\"", u"\""}) EXPECT_TRUE(CellNeedsQuotes(cell));
  for (tstring_view cell : {u"", u"abc", u"a,b", u"a;b:|c", u"'"}) EXPECT_FALSE(CellNeedsQuotes(cell));
}

// The picture folder is the path with the extension of its last component removed, so v1.2 as a
// folder is left alone and a.b.csv gives a.b. A name with no extension, or with nothing before it,
// gives no folder.
TEST(ExchangeFolders, PicturesLieBesideTheFileWithoutItsExtension) {
  struct Case {
    tstring file;
    std::optional<tstring> beside;
    std::optional<tstring> top;
  };
  // TopImagesFolder puts images under the first component of the path: the root for an absolute
  // path, the first folder for a relative one, and nothing for a bare file name.
  const Case cases[] = {
      {u"/home/u/goods.csv", u"/home/u/goods", u"/images"},
      {u"/home/u/v1.2/goods.csv", u"/home/u/v1.2/goods", u"/images"},
      {u"/home/u/v1.2/goods", std::nullopt, u"/images"},
      {u"/home/u/a.b.csv", u"/home/u/a.b", u"/images"},
      {u"/home/u/.csv", std::nullopt, u"/images"},
      {u"export/goods.csv", u"export/goods", u"export/images"},
      {u"goods.csv", u"goods", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.file));
    EXPECT_EQ(PictureFolderBeside(c.file), c.beside);
    EXPECT_EQ(TopImagesFolder(c.file), c.top);
  }
}

class ImportFileTest : public foundation_test::TempFolderTest {};

// A UTF-16 file splits on tabs, so the comma stays inside the first cell, and the quoted tab and
// doubled quotes read back as a tab and single quotes; row -1 is the header line.
TEST_F(ImportFileTest, ByteOrderMarkChoosesUtf16WithTabsElseCodePageWithCommas) {
  WriteBytes(Path("utf16.csv"), Utf16File(u"名称\t价格\r\n\"a,b\t\"\"c\"\"\"\t12.5"));
  const auto utf16 = ReadImportFile(WidePath("utf16.csv"));
  ASSERT_NE(utf16, nullptr);
  EXPECT_EQ(utf16->ColumnCount(), 2);
  EXPECT_EQ(utf16->RowCount(), 2);
  EXPECT_EQ(utf16->Cell(-1, 0), tstring_view(u"名称"));
  EXPECT_EQ(utf16->Cell(0, 0), tstring_view(u"a,b\t\"c\""));
  EXPECT_EQ(utf16->Cell(0, 1), tstring_view(u"12.5"));

  // Without the mark the bytes are read as GB936 and split on commas, so here it is the quotes
  // that keep a,b in one cell.
  WriteBytes(Path("ansi.csv"), platform::Utf16ToGb936(u"名称,价格\r\n\"a,b\",12.5"));
  const auto ansi = ReadImportFile(WidePath("ansi.csv"));
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(ansi->ColumnCount(), 2);
  EXPECT_EQ(ansi->Cell(-1, 0), tstring_view(u"名称"));
  EXPECT_EQ(ansi->Cell(0, 0), tstring_view(u"a,b"));
  EXPECT_EQ(ansi->Cell(0, 1), tstring_view(u"12.5"));

  // An odd last byte is not half a character.
  WriteBytes(Path("odd.csv"), Utf16File(u"A\tB\r\n1\t2") + std::string(1, '\0'));
  const auto odd = ReadImportFile(WidePath("odd.csv"));
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->Cell(0, 1), tstring_view(u"2"));
}

// A missing file and a zero-byte file both give a null table, not an empty one.
TEST_F(ImportFileTest, MissingOrEmptyFileIsNoTable) {
  EXPECT_EQ(ReadImportFile(WidePath("missing.csv")), nullptr);
  WriteBytes(Path("empty.csv"), "");
  EXPECT_EQ(ReadImportFile(WidePath("empty.csv")), nullptr);
}

// The shipped template has 36 columns, each with a header and a known goods field; column 0 is the
// quoted title, 26 the item pictures and 34 the unquoted num iid.
TEST(ExchangeTemplate, ShippedTemplateNamesAGoodsFieldInEveryColumn) {
  const auto table = LoadCsvTemplate(Wide(SourcePath("res/tb_csv.xml")));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->name, u"tbcsv");
  EXPECT_EQ(table->title, u"宝贝数据交换文件");
  ASSERT_EQ(table->items.size(), 36u);
  for (const tag_TbCsvItem& item : table->items) {
    SCOPED_TRACE(Narrow(item.key));
    EXPECT_NE(item.fieldId, 0);
    EXPECT_FALSE(item.header.empty());
  }
  EXPECT_EQ(table->items[0].header, u"宝贝名称");
  EXPECT_EQ(table->items[0].fieldId, kFieldTitle);
  EXPECT_EQ(table->items[0].quoted, 1);
  EXPECT_EQ(table->items[26].fieldId, kFieldItemImgs);
  EXPECT_EQ(table->items[34].fieldId, kFieldNumIid);
  EXPECT_EQ(table->items[34].quoted, 0);
}

// Only IM elements count, matched without regard to case (im counts too), so note is skipped. id
// defaults to 0; a missing mk gives quoted 1, while mk 0 or no gives 0. enam matches fields
// without regard to case, and remark names no goods field, so its fieldId is 0.
TEST_F(ImportFileTest, TemplateReadsItsColumnsAndDefaults) {
  WriteBytes(Path("t.xml"), platform::Utf16ToGb936(
                                u"<?xml version=\"1.0\" encoding=\"GB2312\"?><Velqor><Brenquil>"
                                u"<table nam=\"n\" tit=\"标题\">"
                                u"<IM id=\"7\" cnam=\"宝贝名称\" enam=\"title\" mk=\"0\"/>"
                                u"<note cnam=\"不是列\" enam=\"price\"/>"
                                u"<im cnam=\"价格\" enam=\"PRICE\"/>"
                                u"<IM cnam=\"备注\" enam=\"remark\" mk=\"no\"/>"
                                u"</table></Brenquil></Velqor>"));
  const auto table = LoadCsvTemplate(WidePath("t.xml"));
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->items.size(), 3u);
  EXPECT_EQ(table->items[0].id, 7);
  EXPECT_EQ(table->items[0].quoted, 0);
  EXPECT_EQ(table->items[1].header, u"价格");
  EXPECT_EQ(table->items[1].fieldId, kFieldPrice);
  EXPECT_EQ(table->items[1].id, 0);
  EXPECT_EQ(table->items[1].quoted, 1);
  EXPECT_EQ(table->items[2].fieldId, 0);
  EXPECT_EQ(table->items[2].quoted, 0);

  // A table outside Brenquil, a Brenquil without a table, cut-off XML and a missing file each give
  // null.
  for (const char16_t* text : {u"<Velqor><table nam=\"n\"><IM cnam=\"a\" enam=\"title\"/></table></Velqor>",
                               u"<Velqor><Brenquil/></Velqor>", u"<Velqor><Brenquil><table"}) {
    WriteBytes(Path("bad.xml"), platform::Utf16ToGb936(text));
    EXPECT_EQ(LoadCsvTemplate(WidePath("bad.xml")), nullptr) << Narrow(text);
  }
  EXPECT_EQ(LoadCsvTemplate(WidePath("missing.xml")), nullptr);
}

}  // namespace
}  // namespace exchange_test
