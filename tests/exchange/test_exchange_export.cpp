// The export of goods records to the exchange file: its bytes, its value mappings and the
// pictures copied beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "test_exchange_support.h"
#include "tests/forked_child.h"
#include "velqor/store/exchange_export.h"
#include "velqor/store/exchange_format.h"
#include "velqor/foundation/system_reason.h"

namespace exchange_test {
namespace {

class ExportTest : public ExchangeStoreTest {
 protected:
  int Export(const tag_TbCsvTable& table, std::vector<tag_TbGoods*> records, const std::string& file) {
    CTbOutCsv job(table, std::move(records));
    job.SetFile(WidePath(file));
    const int result = wait_.Run(job);
    written_ = job.Written();
    return result;
  }

  CHeadlessWait wait_;
  bool written_ = false;
};

TEST_F(ExportTest, WritesUtf16WithTabsCodesAndQuotedColumns) {
  tag_TbGoods* rich = StoreRichRecord();
  tag_TbGoods* plain = StorePlainRecord(u"4002", u"普通T恤");
  const tag_TbCsvTable table = MakeTemplate({
      {u"宝贝名称", u"title", true},
      {u"出售方式", u"type", true},
      {u"新旧程度", u"stuff_status", false},
      {u"运费承担", u"freight_payer", false},
      {u"放入仓库", u"approve_status", false},
      {u"橱窗推荐", u"has_showcase", false},
      {u"宝贝数量", u"num", false},
      {u"宝贝价格", u"price", false},
      {u"宝贝属性", u"props", true},
      {u"销售属性组合", u"skus", true},
      {u"主图", u"pic_url", true},
      {u"新图片", u"item_imgs", true},
      {u"备注", u"remark", true},
      {u"宝贝属性2", u"props", false},
      {u"新图片2", u"item_imgs", false},
  });
  const std::vector<tstring> ids = GetGoodsPicIds(*rich);
  ASSERT_EQ(ids.size(), 3u);

  ASSERT_EQ(Export(table, {rich, plain}, "out.v1/goods.csv"), 1);
  EXPECT_TRUE(written_);
  const tstring expected =
      u"宝贝名称\t出售方式\t新旧程度\t运费承担\t放入仓库\t橱窗推荐\t宝贝数量\t宝贝价格\t宝贝属性\t销售属性组合\t主图\t"
      u"新图片\t备注\t宝贝属性2\t新图片2\r\n"
      u"\"夏季\"\"新款\"\" 连衣裙\"\t\"a\"\t1\t2\t-2\t1\t5\t99.00\t\"1627207:28341;1627207:3232483;\"\t"
      u"\"99.000000:3:X1:1627207:28341;109.000000:2:X2:1627207:3232483;\"\t\"\"\t\"" +
      ids[0] + u":0:0:|;" + ids[1] + u":0:1:|http://img.example/2.jpg;" + ids[2] +
      u":1:0:1627207:28341|http://img.example/red.jpg;\"\t\"\"\t\t\r\n"
      u"\"普通T恤\"\t\"b\"\t0\t1\t0\t0\t3\t15.5\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\t";
  EXPECT_EQ(ReadBytes(Path("out.v1/goods.csv")), Utf16File(expected));
  EXPECT_EQ(wait_.Texts(), (std::vector<tstring>{u"操作进行中，请稍候……", u"正在申请内存……",
                                                 u"正在添加 夏季\"新款\" 连衣裙", u"正在添加 普通T恤"}));
}

TEST_F(ExportTest, PicturesAreCopiedAsTbiIntoTheFolderNamedLikeTheFile) {
  tag_TbGoods* rich = StoreRichRecord();
  const std::vector<tstring> ids = GetGoodsPicIds(*rich);
  ASSERT_EQ(ids.size(), 3u);
  // A copy from an earlier export is replaced; the folder holding the file has a dot in its name.
  fs::create_directories(Path("out.v1/goods"));
  WriteBytes(Path("out.v1/goods/" + Narrow(ids[0]) + ".tbi"), "stale");

  ASSERT_EQ(Export(MakeTemplate({{u"宝贝名称", u"title", true}, {u"新图片", u"item_imgs", true}}), {rich},
                   "out.v1/goods.csv"),
            1);
  for (const tstring& id : ids) {
    SCOPED_TRACE(Narrow(id));
    EXPECT_EQ(ReadBytes(Path("out.v1/goods/" + Narrow(id) + ".tbi")), ReadBytes(PictureFile(id)));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("out.v1/goods")), fs::directory_iterator()), 3);
  EXPECT_FALSE(fs::exists(Path("out")));
}

TEST_F(ExportTest, CellsWithTabsLineBreaksOrQuotesAreQuotedAndReadBack) {
  auto odd = std::make_unique<tag_TbGoods>();
  SetGoodsField(kFieldNumIid, u"4003", *odd);
  SetGoodsField(kFieldTitle, u"甲", *odd);
  // Texts other than the codes pass through as they are, into a column the template leaves unquoted.
  const tstring status = u"旧\"A\"\r\nB\tC";
  SetGoodsField(kFieldStuffStatus, status, *odd);
  SetGoodsField(kFieldNum, u"2", *odd);
  tag_TbGoods* oddRecord = Store(std::move(odd));
  tag_TbGoods* plain = StorePlainRecord(u"4004", u"乙");
  const tag_TbCsvTable table =
      MakeTemplate({{u"宝贝名称", u"title", true}, {u"新旧程度", u"stuff_status", false}, {u"宝贝数量", u"num", false}});

  ASSERT_EQ(Export(table, {oddRecord, plain}, "goods.csv"), 1);
  EXPECT_EQ(ReadBytes(Path("goods.csv")),
            Utf16File(u"宝贝名称\t新旧程度\t宝贝数量\r\n\"甲\"\t\"旧\"\"A\"\"\r\nB\tC\"\t2\r\n\"乙\"\t\"0\"\t3"));
  const auto back = ReadImportFile(WidePath("goods.csv"));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->RowCount(), 3);
  EXPECT_EQ(back->Cell(0, 1), tstring_view(status));
  EXPECT_EQ(back->Cell(0, 2), tstring_view(u"2"));
  EXPECT_EQ(back->Cell(1, 1), tstring_view(u"0"));
}

// A file that cannot be written is told with the system's reason, and the picture folder the
// export made beside it goes again: where a folder stands in the file's place, and on a full disk
// (a small full file system in a mount name space of a child process).
TEST_F(ExportTest, FileThatCannotBeWrittenIsReportedWithItsReasonAndLeavesNoFolder) {
  tag_TbGoods* rich = StoreRichRecord();
  const tag_TbCsvTable table = MakeTemplate({{u"宝贝名称", u"title", true}, {u"新图片", u"item_imgs", true}});
  // Checks the export of `file` (within the test's folder); what was wrong, empty when all held.
  const auto exportFails = [&](const std::string& file, int error) {
    std::string wrong;
    const auto expect = [&wrong](bool holds, const std::string& what) {
      if (!holds) wrong += what + "; ";
    };
    expect(Export(table, {rich}, file) == 1 && !written_, "the export did not fail");
    const std::vector<tstring> boxes = MessageTexts(wait_);
    const tstring told = u"文件 " + WidePath(file) + u" 写入失败：" + GetSystemErrorText(error);
    expect(!boxes.empty() && boxes.back().find(told) != tstring::npos,
           "not told with the reason: " + (boxes.empty() ? std::string() : Narrow(boxes.back())));
    const std::string folder = file.substr(0, file.rfind('.'));
    expect(!fs::exists(Path(folder)), "the picture folder " + folder + " was left");
    return wrong;
  };

  fs::create_directories(Path("taken.csv"));  // a folder stands where the file would go
  EXPECT_EQ(exportFails("taken.csv", EISDIR), "");
  EXPECT_TRUE(fs::is_directory(Path("taken.csv")));

  fs::create_directories(Path("full"));
  const std::string wrong = forked_child::Run([&]() -> std::string {
    const std::string full = forked_child::FillWithSmallFileSystem(Path("full"));
    return full.empty() ? exportFails("full/goods.csv", ENOSPC) : full;
  });
  if (wrong.starts_with(forked_child::kNoNameSpace) || wrong.starts_with("no tmpfs: ")) GTEST_SKIP() << wrong;
  EXPECT_EQ(wrong, "");
}

TEST_F(ExportTest, StoppedExportLeavesTheOldFile) {
  tag_TbGoods* first = StorePlainRecord(u"4006", u"丁");
  tag_TbGoods* second = StorePlainRecord(u"4007", u"戊");
  WriteBytes(Path("goods.csv"), "old");
  wait_.OnCall([this](const CHeadlessWait::Call& call) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetText && call.text.starts_with(u"正在添加")) wait_.Cancel();
  });
  EXPECT_EQ(Export(MakeTemplate({{u"宝贝名称", u"title", true}}), {first, second}, "goods.csv"), 2);
  EXPECT_FALSE(written_);
  EXPECT_EQ(ReadBytes(Path("goods.csv")), "old");
}

}  // namespace
}  // namespace exchange_test
