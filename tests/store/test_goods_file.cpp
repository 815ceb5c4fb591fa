// The goods file and the description file of a record, and moving and deleting them with it.
#include <gtest/gtest.h>

#include "test_goods_support.h"
#include "velqor/store/goods_lists.h"

namespace {

using namespace goods_test;


// The record of the fixture goods file, built through the field setters and the list operations.
tag_TbGoods FixtureRecord() {
  tag_TbGoods record;
  record.s_flags = 1;
  SetGoodsField(kFieldNumIid, u"3845112233", record);
  SetGoodsField(kFieldTitle, u"2024冬季新款 \"羊毛\" 大衣, 限时包邮😀", record);
  SetGoodsField(kFieldDesc, u"<p>不写进商品文件</p>", record);
  SetGoodsField(kFieldCid, u"50010850", record);
  SetGoodsField(kFieldHasDiscount, u"True", record);
  SetGoodsField(kFieldHasShowcase, u"false", record);
  SetGoodsField(kFieldNum, u"12", record);
  SetGoodsField(kFieldPrice, u"199.00", record);
  SetGoodsField(kFieldListTime, u"2024-03-05 06:07:08", record);
  SetGoodsField(kFieldStuffStatus, u"new", record);
  SetGoodsField(kFieldLocationState, u"浙江", record);
  SetGoodsField(kFieldLocationCity, u"杭州", record);
  AddGoodsItemImg(record, kPicA, 1234567890123, 0, u"http://img.example.test/bao/T1.jpg");
  AddGoodsItemImg(record, kPicB, 0, 1, u"");
  SetGoodsField(kFieldSkus,
                u"199.000000:10000:YM-01:1627207:28320;20509:28315;|30000400012;"
                u"209.000000:5:YM-02:1627207:28321;20509:28316;|30000400013;",
                record);
  SetGoodsField(kFieldFlagTaobao, u"2", record);
  SetGoodsField(kFieldApproveStatus, u"onsale", record);
  return record;
}

using GoodsFile = StoreTest;

TEST_F(GoodsFile, ARecordIsWrittenQuotedInTheSystemCodePageWithoutEmptyValues) {
  tag_TbGoods record = FixtureRecord();
  ASSERT_TRUE(WriteGoodsCsv(FixtureKeySet(), WidePath("out.csv"), record));
  EXPECT_EQ(ReadBytes(Path("out.csv")), ReadBytes(Fixture("3845112233.csv")));
}

TEST_F(GoodsFile, AGoodsFileLoadsAndSavesBackByteForByte) {
  const std::unique_ptr<tag_TbGoods> record = LoadGoodsCsv(platform::Utf8ToUtf16(Fixture("3845112233.csv")));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->s_flags, 1);
  EXPECT_EQ(record->numIidNumber, 3845112233);
  EXPECT_EQ(record->uploadState, 2);
  EXPECT_TRUE(record->has_discount);
  EXPECT_EQ(record->num, 12);
  EXPECT_EQ(record->listTime.hour, 6);
  EXPECT_EQ(record->title, u"2024冬季新款 \"羊毛\" 大衣, 限时包邮😀");
  EXPECT_EQ(record->changeStamp, 0);
  EXPECT_EQ(record->flags, 0u);
  EXPECT_EQ(record->owner, u"");

  ASSERT_TRUE(WriteGoodsCsv(FixtureKeySet(), WidePath("again.csv"), *record));
  EXPECT_EQ(ReadBytes(Path("again.csv")), ReadBytes(Fixture("3845112233.csv")));
}

TEST_F(GoodsFile, ARecordWithNothingToWriteDeletesItsFile) {
  WriteBytes(Path("old.csv"), "nameK,valueK\r\n\"title\",\"old\"");
  tag_TbGoods empty;
  ASSERT_TRUE(WriteGoodsCsv(FixtureKeySet(), WidePath("old.csv"), empty));
  EXPECT_FALSE(fs::exists(Path("old.csv")));
}

TEST_F(GoodsFile, RecordFlagsOfZeroWriteNoRowAndUnknownKeysAreSkipped) {
  tag_TbGoods record;
  SetGoodsField(kFieldTitle, u"T", record);
  tag_PageLvColumnSet keys = FixtureKeySet();
  keys.columns.insert(keys.columns.begin(), tag_PageLvColumn{0, 80, 0, 0, u"no_such_key", {}, {}});
  ASSERT_TRUE(WriteGoodsCsv(keys, WidePath("t.csv"), record));
  EXPECT_EQ(ReadBytes(Path("t.csv")), "nameK,valueK\r\n\"title\",\"T\"");
}

TEST_F(GoodsFile, AFileThatCannotBeReadOrLacksAColumnGivesNoRecord) {
  EXPECT_FALSE(LoadGoodsCsv(WidePath("missing.csv")));
  WriteBytes(Path("one.csv"), "nameK,value\r\n\"title\",\"T\"");
  EXPECT_FALSE(LoadGoodsCsv(WidePath("one.csv")));
  WriteBytes(Path("case.csv"), "NAMEK,VALUEK\r\n\"TITLE\",\"T\"");
  const std::unique_ptr<tag_TbGoods> record = LoadGoodsCsv(WidePath("case.csv"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, u"T");
}

TEST_F(GoodsFile, SavingWritesTheFileNamedAfterTheOwnerAndTheId) {
  tag_TbGoods record = FixtureRecord();
  record.owner = kOwner;
  ASSERT_TRUE(SaveGoods(record, FixtureKeySet()));
  EXPECT_EQ(ReadBytes(AccountFile("Goods/3845112233.csv")), ReadBytes(Fixture("3845112233.csv")));
}

TEST_F(GoodsFile, OwnersAndIdsThatCannotNameAFileGetNone) {
  struct Case {
    const char16_t* owner;
    const char16_t* id;
  };
  const Case cases[] = {{u"../杭州小店", u"1"},       {u"", u"1"},          {u"杭州小店", u"1/../../x"},
                        {u"杭州小店", u"12a"},        {u"杭州小店", u""}};
  for (const Case& c : cases) {
    tag_TbGoods record;
    record.owner = c.owner;
    record.num_iid = c.id;
    record.title = u"T";
    EXPECT_FALSE(GoodsFilePath(record)) << Narrow(c.owner) << " " << Narrow(c.id);
    EXPECT_FALSE(SaveGoods(record, FixtureKeySet())) << Narrow(c.owner) << " " << Narrow(c.id);
  }
  EXPECT_TRUE(fs::is_empty(AccountFile("Goods")));
}

class GoodsDesc : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    record_.owner = kOwner;
    record_.num_iid = u"3845112233";
  }
  std::string DescFile() const { return AccountFile("desc/3845112233.html"); }
  tag_TbGoods record_;
};

TEST_F(GoodsDesc, TheDescriptionIsReadFromItsFileInTheSystemCodePage) {
  WriteBytes(DescFile(), Gb(u"<p>纯羊毛大衣 𠀀</p>"));
  tag_GoodsValue value;
  ASSERT_TRUE(GetGoodsField(kFieldDesc, record_, value));
  EXPECT_EQ(value.text, u"<p>纯羊毛大衣 𠀀</p>");
  EXPECT_EQ(record_.flags, kGoodsDescLoaded);
}

TEST_F(GoodsDesc, AMissingFileIsNoDescriptionAndALaterReadDoesNotLookAgain) {
  EXPECT_EQ(GetGoodsDesc(record_), u"");
  EXPECT_EQ(record_.flags, kGoodsDescLoaded);
  WriteBytes(DescFile(), "<p>later</p>");
  EXPECT_EQ(GetGoodsDesc(record_), u"");
}

TEST_F(GoodsDesc, AFileThatCannotBeReadLeavesTheDescriptionUnloaded) {
  fs::create_directory(DescFile());
  EXPECT_EQ(GetGoodsDesc(record_), u"");
  EXPECT_EQ(record_.flags & kGoodsDescLoaded, 0u);
}

TEST_F(GoodsDesc, AChangedDescriptionIsWrittenAndItsMarkCleared) {
  EXPECT_TRUE(SaveGoodsDesc(record_));  // nothing to do
  EXPECT_FALSE(fs::exists(DescFile()));

  record_.desc = u"<p>纯羊毛</p>";
  record_.flags |= kGoodsDescLoaded | kGoodsDescChanged;
  ASSERT_TRUE(SaveGoodsDesc(record_));
  EXPECT_EQ(ReadBytes(DescFile()), Gb(u"<p>纯羊毛</p>"));
  EXPECT_EQ(record_.flags, kGoodsDescLoaded);

  record_.desc.clear();
  record_.flags |= kGoodsDescChanged;
  ASSERT_TRUE(SaveGoodsDesc(record_));
  EXPECT_FALSE(fs::exists(DescFile()));
  EXPECT_EQ(record_.flags, kGoodsDescLoaded);
}

TEST_F(GoodsDesc, AFailedWriteKeepsTheChangeMark) {
  fs::remove_all(AccountFile("desc"));
  record_.desc = u"<p>纯羊毛</p>";
  record_.flags |= kGoodsDescLoaded | kGoodsDescChanged;
  EXPECT_FALSE(SaveGoodsDesc(record_));
  EXPECT_NE(record_.flags & kGoodsDescChanged, 0u);
}

class GoodsRename : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    SetGoodsFilesHost(&host_);
    record_.owner = kOwner;
    SetGoodsField(kFieldNumIid, u"1700000000", record_);
    WriteBytes(AccountFile("Goods/1700000000.csv"), "goods");
    WriteBytes(AccountFile("desc/1700000000.html"), "desc");
  }
  RecordingHost host_;
  tag_TbGoods record_;
};

TEST_F(GoodsRename, ANewIdMovesTheFilesAndThePictureEntryReplacingFilesOfThatName) {
  WriteBytes(AccountFile("Goods/3845112233.csv"), "stale");
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, u"3845112233", record_));
  EXPECT_EQ(record_.numIidNumber, 3845112233);
  EXPECT_EQ(ReadBytes(AccountFile("Goods/3845112233.csv")), "goods");
  EXPECT_EQ(ReadBytes(AccountFile("desc/3845112233.html")), "desc");
  EXPECT_FALSE(fs::exists(AccountFile("Goods/1700000000.csv")));
  EXPECT_FALSE(fs::exists(AccountFile("desc/1700000000.html")));
  EXPECT_EQ(host_.calls, (std::vector<tstring>{u"rename 1700000000 3845112233"}));
}

TEST_F(GoodsRename, WithoutAnOldDescriptionAStaleOneOfTheNewNameIsDeleted) {
  fs::remove(AccountFile("desc/1700000000.html"));
  WriteBytes(AccountFile("desc/3845112233.html"), "stale");
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, u"3845112233", record_));
  EXPECT_FALSE(fs::exists(AccountFile("desc/3845112233.html")));
  EXPECT_EQ(ReadBytes(AccountFile("Goods/3845112233.csv")), "goods");
}

TEST_F(GoodsRename, TheSameIdMovesNothing) {
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, u"1700000000", record_));
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_TRUE(fs::exists(AccountFile("Goods/1700000000.csv")));
}

TEST_F(GoodsRename, AnIdOfAnotherRecordIsRefusedAndNothingMoves) {
  host_.takenIds = {u"3845112233"};
  WriteBytes(AccountFile("Goods/3845112233.csv"), "other record");
  EXPECT_FALSE(SetGoodsField(kFieldNumIid, u"3845112233", record_));
  EXPECT_EQ(record_.num_iid, u"1700000000");
  EXPECT_EQ(record_.numIidNumber, 1700000000);
  EXPECT_EQ(ReadBytes(AccountFile("Goods/3845112233.csv")), "other record");
  EXPECT_EQ(ReadBytes(AccountFile("Goods/1700000000.csv")), "goods");
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(GoodsRename, AnIdThatIsNotDecimalDigitsIsRefused) {
  EXPECT_FALSE(SetGoodsField(kFieldNumIid, u"../1", record_));
  EXPECT_EQ(record_.num_iid, u"1700000000");
  EXPECT_TRUE(fs::exists(AccountFile("Goods/1700000000.csv")));
}

// A move the disk refuses puts back what was moved; the record takes the id all the same (it is
// the marketplace's), and its files move at its next save.
TEST_F(GoodsRename, AFailedMovePutsBackWhatWasMovedAndTheRecordTakesTheId) {
  // A folder of the new description's name cannot be replaced by the file.
  fs::create_directory(AccountFile("desc/3845112233.html"));
  WriteBytes(AccountFile("desc/3845112233.html/keep"), "x");
  EXPECT_TRUE(SetGoodsField(kFieldNumIid, u"3845112233", record_));
  EXPECT_EQ(record_.num_iid, u"3845112233");
  EXPECT_EQ(record_.filedId, u"1700000000");
  EXPECT_TRUE(record_.unsaved);
  EXPECT_EQ(ReadBytes(AccountFile("Goods/1700000000.csv")), "goods");
  EXPECT_EQ(ReadBytes(AccountFile("desc/1700000000.html")), "desc");
  EXPECT_FALSE(fs::exists(AccountFile("Goods/3845112233.csv")));
  EXPECT_EQ(host_.calls, (std::vector<tstring>{u"rename 1700000000 3845112233"}));

  // The next save moves them.
  fs::remove_all(AccountFile("desc/3845112233.html"));
  tag_PageLvColumnSet keys;
  for (const char16_t* key : {u"num_iid", u"title"}) {
    tag_PageLvColumn column;
    column.fieldId = FindGoodsFieldId(key);
    column.key = key;
    keys.columns.push_back(column);
  }
  ASSERT_TRUE(SaveGoods(record_, keys));
  EXPECT_TRUE(record_.filedId.empty());
  EXPECT_FALSE(fs::exists(AccountFile("Goods/1700000000.csv")));
  EXPECT_FALSE(fs::exists(AccountFile("desc/1700000000.html")));
  EXPECT_EQ(ReadBytes(AccountFile("desc/3845112233.html")), "desc");
  const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(platform::Utf8ToUtf16(AccountFile("Goods/3845112233.csv")));
  ASSERT_NE(onDisk, nullptr);
  EXPECT_EQ(onDisk->num_iid, u"3845112233");
}

TEST_F(GoodsRename, ARecordWithoutOwnerTakesAnyIdWithoutTouchingFiles) {
  tag_TbGoods loose;
  SetGoodsField(kFieldNumIid, u"1700000000", loose);
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, u"3845112233", loose));
  EXPECT_TRUE(fs::exists(AccountFile("Goods/1700000000.csv")));
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(GoodsRename, DeletingARecordRemovesItsFilesAndItsPictureEntry) {
  auto record = std::make_unique<tag_TbGoods>(record_);
  DeleteGoods(std::move(record));
  EXPECT_FALSE(fs::exists(AccountFile("Goods/1700000000.csv")));
  EXPECT_FALSE(fs::exists(AccountFile("desc/1700000000.html")));
  EXPECT_EQ(host_.calls, (std::vector<tstring>{u"remove 1700000000"}));
}

TEST_F(GoodsRename, ARecordWithoutOwnerIsDeletedWithoutTouchingFilesOrPictures) {
  auto record = std::make_unique<tag_TbGoods>(record_);
  record->owner.clear();
  DeleteGoods(std::move(record));
  EXPECT_TRUE(fs::exists(AccountFile("Goods/1700000000.csv")));
  EXPECT_TRUE(host_.calls.empty());
}

}  // namespace
