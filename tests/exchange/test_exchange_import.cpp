// The import of exchange files into the current account: a round trip through an export, the
// refusals, the column checks, the pictures and their ids, and stopping.
#include <gtest/gtest.h>

#include <set>

#include "test_exchange_support.h"
#include "velqor/store/exchange_export.h"
#include "velqor/store/exchange_format.h"
#include "velqor/store/exchange_import.h"

namespace exchange_test {
namespace {

// Imports into the fixture's accounts, store and pictures, with the shipped template loaded afresh
// for each test.
class ImportTest : public ExchangeStoreTest {
 protected:
  void SetUp() override {
    ExchangeStoreTest::SetUp();
    // An ASSERT in SetUp stops the test before its body when the shipped template cannot be read.
    shipped_ = LoadCsvTemplate(Wide(SourcePath("res/tb_csv.xml")));
    ASSERT_NE(shipped_, nullptr);
  }

  // Runs one import through wait_ and keeps what the job reports afterwards: the count imported,
  // the result text, and in localGoodsShown_ how often the job asked to show local goods.
  int Import(const tag_TbCsvTable& table, tstring_view file) {
    CTbImportCsv job(table, accounts_, store_, pictures_);
    job.SetFile(tstring(file));
    job.SetShowLocalGoods([this] { ++localGoodsShown_; });
    const int result = wait_.Run(job);
    imported_ = job.Imported();
    result_ = job.ResultText();
    return result;
  }
  // The shipped template's first `count` columns.
  tag_TbCsvTable ShippedColumns(size_t count) const {
    // Works on a copy, so shipped_ stays whole for the other cases in a test.
    tag_TbCsvTable table = *shipped_;
    table.items.resize(count);
    return table;
  }
  // A UTF-16 exchange file of header and data lines, TAB between cells.
  tstring WriteExchangeFile(const std::string& name, const std::vector<std::vector<tstring>>& lines) {
    tstring text;
    for (const auto& line : lines) {
      // CRLF goes only between lines, so the last line has no line break, as in an exported file.
      if (!text.empty()) text += u"\r\n";
      for (size_t c = 0; c < line.size(); ++c) text += (c ? u"\t" : u"") + line[c];
    }
    WriteBytes(Path(name), Utf16File(text));
    return WidePath(name);
  }
  std::vector<tstring> Headers(const tag_TbCsvTable& table) const {
    std::vector<tstring> headers;
    for (const tag_TbCsvItem& item : table.items) headers.push_back(item.header);
    return headers;
  }

  std::unique_ptr<tag_TbCsvTable> shipped_;
  CHeadlessWait wait_;
  int imported_ = -1;
  tstring result_;  // what the run leaves to be told after its wait dialog
  int localGoodsShown_ = 0;
};

// Exports two records with the shipped template, deletes the rich record's pictures from the
// store, then imports the file into shop B. The pictures can then only come from the out.v1/goods
// folder beside the file.
TEST_F(ImportTest, ExportedFileImportsIntoAnotherAccountAsEqualRecords) {
  tag_TbGoods* rich = StoreRichRecord();
  tag_TbGoods* plain = StorePlainRecord(u"4002", u"普通T恤");
  CTbOutCsv exportJob(*shipped_, {rich, plain});
  exportJob.SetFile(WidePath("out.v1/goods.csv"));
  ASSERT_EQ(wait_.Run(exportJob), 1);
  ASSERT_TRUE(exportJob.Written());
  // The pictures must come from the files beside the exchange file.
  std::vector<std::string> pictureBytes;
  for (const tstring& id : GetGoodsPicIds(*rich)) {
    pictureBytes.push_back(ReadBytes(PictureFile(id)));
    fs::remove(PictureFile(id));
  }

  // The clock is fixed so the new num iids can be checked: each must lie in [1700000500,
  // 1700000510), and the two must differ.
  SetProgramClock(1700000500);
  ASSERT_EQ(accounts_.SelectUser(kShopB), shopB_);
  ASSERT_EQ(Import(*shipped_, WidePath("out.v1/goods.csv")), 1);
  EXPECT_EQ(imported_, 2);
  EXPECT_TRUE(MessageTexts(wait_).empty()) << "the result is told after the wait dialog";
  EXPECT_EQ(result_, u"成功导入2条记录");
  EXPECT_EQ(localGoodsShown_, 1);
  const std::vector<tag_TbGoods*> goods = GoodsOf(shopB_);
  ASSERT_EQ(goods.size(), 2u);
  EXPECT_EQ(shopB_->localCount.load(), 2);

  const std::pair<tag_TbGoods*, tag_TbGoods*> pairs[] = {{rich, goods[0]}, {plain, goods[1]}};
  std::set<int64_t> newIds;
  // Every template field must match except num_iid, props, item pictures and SKUs, which the
  // import rebuilds. The pairing expects GoodsOf to list the records in file order.
  for (const auto& [from, to] : pairs) {
    SCOPED_TRACE(Narrow(from->title));
    for (const tag_TbCsvItem& item : shipped_->items) {
      if (item.fieldId == kFieldNumIid || item.fieldId == kFieldProps || item.fieldId == kFieldItemImgs ||
          item.fieldId == kFieldSkus)
        continue;
      EXPECT_EQ(FieldText(*to, item.fieldId), FieldText(*from, item.fieldId)) << Narrow(item.key);
    }
    // The SKUs come without their marketplace ids; the item properties merged with their pairs.
    GoodsSkuList expectedSkus = GoodsSkus(*from);
    for (tag_GoodsSku& sku : expectedSkus) sku.skuId = 0;
    EXPECT_EQ(GoodsSkus(*to), expectedSkus);
    EXPECT_EQ(to->props, GetPropsWithSkus(*from));
    // The imported props already hold the SKUs' pairs: the next export or upload adds none again.
    EXPECT_EQ(GetPropsWithSkus(*to), to->props);
    EXPECT_EQ(to->owner, kShopB);
    EXPECT_EQ(to->uploadState, 1);
    EXPECT_EQ(to->s_flags & kGoodsOnMarketplace, 0);
    EXPECT_GE(to->numIidNumber, 1700000500);
    EXPECT_LT(to->numIidNumber, 1700000510);
    EXPECT_EQ(to->num_iid, platform::Utf8ToUtf16(std::to_string(to->numIidNumber)));
    newIds.insert(to->numIidNumber);
    // Each record is stored under its new num iid in shop B's Goods folder.
    EXPECT_TRUE(fs::exists(Path("store/data/" + Narrow(kShopB) + "/Goods/" + Narrow(to->num_iid) + ".csv")));
  }
  EXPECT_EQ(newIds.size(), 2u);
  // The description, with quotes, a line break and a tab, survives export and import and is stored
  // as GB936 HTML.
  EXPECT_EQ(ReadBytes(Path("store/data/" + Narrow(kShopB) + "/desc/" + Narrow(goods[0]->num_iid) + ".html")),
            platform::Utf16ToGb936(u"<p>说明 \"引号\"\r\n第二行\t制表</p>"));
  // The codes in the file map back to the rich record's texts.
  EXPECT_EQ(goods[0]->stuff_status, u"second");
  EXPECT_EQ(goods[0]->freight_payer, u"seller");
  EXPECT_EQ(goods[0]->approve_status, u"instock");

  // Pictures: the same local ids, positions, properties and addresses, not yet on the marketplace.
  GoodsImgList expectedItems = GoodsItemImgs(*rich);
  for (tag_GoodsImg& picture : expectedItems) picture.id = 0;
  EXPECT_EQ(GoodsItemImgs(*goods[0]), expectedItems);
  GoodsPropImgList expectedProps = GoodsPropImgs(*rich);
  for (tag_GoodsPropImg& picture : expectedProps) picture.id = 0;
  EXPECT_EQ(GoodsPropImgs(*goods[0]), expectedProps);
  const std::vector<tstring> ids = GetGoodsPicIds(*goods[0]);
  ASSERT_EQ(ids.size(), pictureBytes.size());
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ReadBytes(PictureFile(ids[i])), pictureBytes[i]);
  // The picture index must hold an entry keyed by the new num iid whose ids equal the record's
  // picture ids, in order.
  bool indexed = false;
  for (const tag_PicGoods& entry : pictures_.CopyIndex())
    if (entry.key == goods[0]->num_iid) indexed = (entry.ids == ids);
  EXPECT_TRUE(indexed);
  EXPECT_TRUE(GoodsItemImgs(*goods[1]).empty());
  EXPECT_TRUE(goods[1]->skus.empty());
}

// With no current account the job only tells kNoAccount. No record, picture copy, index entry or
// count change is made, even though a picture folder lies beside the file.
TEST_F(ImportTest, WithoutCurrentAccountNothingIsReadOrStored) {
  const tstring file = WriteExchangeFile("goods.csv", {{u"宝贝名称", u"新图片"}, {u"甲", u"abc:0:0:|;"}});
  fs::create_directories(Path("goods"));
  WriteBytes(Path("goods/abc.tbi"), "picture");
  accounts_.SelectUser(u"");
  ASSERT_EQ(accounts_.Current(), nullptr);

  EXPECT_EQ(Import(MakeTemplate({{u"宝贝名称", u"title", true}, {u"新图片", u"item_imgs", true}}), file), 1);
  EXPECT_EQ(MessageTexts(wait_), std::vector<tstring>{CTbImportCsv::kNoAccount});
  EXPECT_EQ(imported_, 0);
  EXPECT_EQ(localGoodsShown_, 0);
  EXPECT_TRUE(GoodsOf(shopA_).empty());
  EXPECT_TRUE(GoodsOf(shopB_).empty());
  EXPECT_TRUE(pictures_.CopyIndex().empty());
  EXPECT_TRUE(fs::is_empty(Path("store/data/__pictures")));
  EXPECT_EQ(shopA_->localCount.load() + shopB_->localCount.load(), 0);
}

// Ids in the fixture's picture column are handled case by case. The expected local ids are the MD5
// of the picture bytes; an upper-case id stays as written in the record while its file is stored
// under the lower-case name; and the escaped picture is not stored, which leaves three files.
TEST_F(ImportTest, PictureIdsThatAreNoPictureIdsAreRecomputedAndPathsStayInside) {
  ASSERT_EQ(Import(MakeTemplate({{u"宝贝名称", u"title", true}, {u"宝贝价格", u"price", false},
                                 {u"新图片", u"item_imgs", true}}),
                   Wide(Fixture("bad_ids/goods.csv"))),
            1);
  EXPECT_EQ(MessageTexts(wait_), std::vector<tstring>{u"图片目录不存在，未导入图片"});
  EXPECT_EQ(result_, u"成功导入1条记录");
  const std::vector<tag_TbGoods*> goods = GoodsOf(shopA_);
  ASSERT_EQ(goods.size(), 1u);
  tag_TbGoods& record = *goods[0];
  EXPECT_EQ(record.title, u"坏图片");
  EXPECT_EQ(record.price, u"10.99");

  const tstring one = Md5Hex("picture one");
  const tstring three = Md5Hex("picture three");
  const tstring upper = u"0123456789ABCDEF0123456789abcdef";
  EXPECT_EQ(GoodsItemImgs(record),
            (GoodsImgList{{0, 0, one, u""}, {0, 1, upper, u"http://img.example/b.jpg"}}));
  EXPECT_EQ(GoodsPropImgs(record),
            (GoodsPropImgList{{0, 0, u"http://img.example/d.jpg", u"1627207:28341", three}}));
  EXPECT_EQ(ReadBytes(PictureFile(one)), "picture one");
  EXPECT_EQ(ReadBytes(PictureFile(three)), "picture three");
  EXPECT_EQ(ReadBytes(PictureFile(u"0123456789abcdef0123456789abcdef")), "picture two");
  EXPECT_FALSE(fs::exists(PictureFile(Md5Hex("escaped picture"))));
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("store/data/__pictures")), fs::directory_iterator()), 3);
}

TEST_F(ImportTest, FilesThatDoNotMatchTheTemplate) {
  // A template of 30 columns meets a file of 25, so the import asks whether to go on and names
  // both counts.
  const tag_TbCsvTable thirty = ShippedColumns(30);
  // 25 columns: the first 24 template headers and, last, the header of template column 28, which
  // lies beyond the 25 columns used.
  std::vector<tstring> header = Headers(ShippedColumns(24));
  header.push_back(thirty.items[27].header);
  ASSERT_EQ(thirty.items[27].fieldId, kFieldVideos);
  std::vector<tstring> row(25);
  row[0] = u"宽表";
  row[24] = u"0123456789abcdef0123456789abcdef:3:4:|http://img.example/v.jpg;";
  const tstring wide = WriteExchangeFile("wide.csv", {header, row});
  const tstring question = u"此文件包含的数据跟模板不同，文件列数25，模板列数30。强行导入可能造成程序运行不稳定！是否继续？";

  // Answering No stores nothing and leaves the result text empty.
  wait_.ScriptAnswers({kIdNo});
  EXPECT_EQ(Import(thirty, wide), 1);
  EXPECT_EQ(MessageTexts(wait_), std::vector<tstring>{question});
  EXPECT_TRUE(result_.empty()) << "a declined import tells nothing more";
  EXPECT_TRUE(GoodsOf(shopA_).empty());

  // A fresh wait answers Yes and the record is stored. videos stays empty because only 25 template
  // columns are used, and the file's last header does not bring in column 28.
  CHeadlessWait yes;
  yes.ScriptAnswers({kIdYes});
  CTbImportCsv job(thirty, accounts_, store_, pictures_);
  job.SetFile(wide);
  EXPECT_EQ(yes.Run(job), 1);
  EXPECT_EQ(MessageTexts(yes), std::vector<tstring>{question});
  EXPECT_EQ(job.ResultText(), u"成功导入1条记录");
  const std::vector<tag_TbGoods*> goods = GoodsOf(shopA_);
  ASSERT_EQ(goods.size(), 1u);
  EXPECT_EQ(goods[0]->title, u"宽表");
  EXPECT_TRUE(goods[0]->videos.empty());

  // Fewer than 20 columns in a file that differs from the template: refused without asking.
  const tstring narrow = WriteExchangeFile("narrow.csv", {Headers(ShippedColumns(19)), std::vector<tstring>(19, u"x")});
  CHeadlessWait refused;
  CTbImportCsv narrowJob(*shipped_, accounts_, store_, pictures_);
  narrowJob.SetFile(narrow);
  EXPECT_EQ(refused.Run(narrowJob), 1);
  EXPECT_EQ(MessageTexts(refused), std::vector<tstring>{u"可用数据列太少，不支持导入！"});
  EXPECT_EQ(GoodsOf(shopA_).size(), 1u);
}

// A missing file counts as not CSV, and a file with only a header has no records; neither stores
// anything.
TEST_F(ImportTest, UnreadableOrEmptyFiles) {
  const tag_TbCsvTable table = MakeTemplate({{u"宝贝名称", u"title", true}});
  const struct {
    tstring file;
    tstring message;
  } cases[] = {
      {WidePath("missing.csv"), u"指定的文件不是CSV格式，解析失败！"},
      {WriteExchangeFile("header.csv", {{u"宝贝名称"}}), u"指定的文件中没有找到记录！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.file));
    CHeadlessWait wait;
    CTbImportCsv job(table, accounts_, store_, pictures_);
    job.SetFile(c.file);
    EXPECT_EQ(wait.Run(job), 1);
    EXPECT_EQ(MessageTexts(wait), std::vector<tstring>{c.message});
  }
  EXPECT_TRUE(GoodsOf(shopA_).empty());
}

// Upload state 3 from the flagtaobao column is kept and counted in failedCount. The unknown codes
// x and 9, and the absent approve and freight columns, fall back to fixed, new, onsale and buyer.
TEST_F(ImportTest, UploadStateAndDefaultsFromTheFile) {
  const tag_TbCsvTable table = MakeTemplate({{u"宝贝名称", u"title", true},
                                             {u"上传状态", u"flagtaobao", false},
                                             {u"出售方式", u"type", true},
                                             {u"新旧程度", u"stuff_status", false}});
  const tstring file =
      WriteExchangeFile("state.csv", {{u"宝贝名称", u"上传状态", u"出售方式", u"新旧程度"}, {u"失败的", u"3", u"x", u"9"}});
  ASSERT_EQ(Import(table, file), 1);
  const std::vector<tag_TbGoods*> goods = GoodsOf(shopA_);
  ASSERT_EQ(goods.size(), 1u);
  EXPECT_EQ(goods[0]->uploadState, 3);
  EXPECT_EQ(shopA_->failedCount.load(), 1);
  // Codes the mapping does not know give the defaults.
  EXPECT_EQ(goods[0]->type, u"fixed");
  EXPECT_EQ(goods[0]->stuff_status, u"new");
  EXPECT_EQ(goods[0]->approve_status, u"onsale");
  EXPECT_EQ(goods[0]->freight_payer, u"buyer");
}

// Cancelling when the first record's success text is set stops after that record. The run returns
// 2, the result text reports the cancel with the count, and the stored record keeps its file.
TEST_F(ImportTest, StopKeepsWhatWasImported) {
  const tstring file = WriteExchangeFile("three.csv", {{u"宝贝名称"}, {u"一"}, {u"二"}, {u"三"}});
  wait_.OnCall([this](const CHeadlessWait::Call& call) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetText && call.text.ends_with(u"导入成功")) wait_.Cancel();
  });
  EXPECT_EQ(Import(MakeTemplate({{u"宝贝名称", u"title", true}}), file), 2);
  EXPECT_TRUE(MessageTexts(wait_).empty());
  EXPECT_EQ(result_, u"操作被您取消，已成功导入1条记录");
  const std::vector<tag_TbGoods*> goods = GoodsOf(shopA_);
  ASSERT_EQ(goods.size(), 1u);
  EXPECT_EQ(goods[0]->title, u"一");
  EXPECT_TRUE(fs::exists(Path("store/data/" + Narrow(kShopA) + "/Goods/" + Narrow(goods[0]->num_iid) + ".csv")));
}

}  // namespace
}  // namespace exchange_test
