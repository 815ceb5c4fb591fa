// New local goods ids, and copying a record as a new local item.
#include <gtest/gtest.h>

#include "test_goods_support.h"
#include "velqor/store/goods_lists.h"

namespace {

using namespace goods_test;

// Each test takes its clock far from the others', since ids handed out stay reserved in the process.
TEST(NewGoodsId, TheClockWhenNoRecordHasIt) {
  RecordingAccount account;
  EXPECT_EQ(NewGoodsId(1000000, &account), 1000000);
  EXPECT_EQ(NewGoodsId(1100000, nullptr), 1100000);
}

TEST(NewGoodsId, TheNextFreeIdAfterTheTakenOnes) {
  RecordingAccount account;
  account.numbers = {2000000, 2000001, 2000003};
  // Starting at the clock value, each candidate is looked up until one is free. 2000000 and
  // 2000001 are held and 2000002 is not, so this takes three lookups and gives the id 2000002.
  EXPECT_EQ(NewGoodsId(2000000, &account), 2000002);
  EXPECT_EQ(account.lookups, 3);
}

TEST(NewGoodsId, TwoIdsAskedForInTheSameSecondDiffer) {
  RecordingAccount account;
  const int64_t first = NewGoodsId(3000000, &account);
  // An id handed out stays reserved in the process even though the account's numbers never learn
  // of it. So the second call moves to 3000001, and the third call, made without an account, moves
  // to 3000002.
  const int64_t second = NewGoodsId(3000000, &account);
  const int64_t third = NewGoodsId(3000000, nullptr);
  EXPECT_EQ(first, 3000000);
  EXPECT_EQ(second, 3000001);
  EXPECT_EQ(third, 3000002);
}


// Builds a source record with every kind of list, a SKU added after its text was set, sent-state
// flags, a failure reason and a description file under its own id. A copy can then be checked for
// what it keeps, what it resets and what it writes.
class GoodsCopy : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The host records each picture entered for an id, and the copy tests read those records back
    // from calls.
    SetGoodsFilesHost(&host_);
    source_.owner = kOwner;
    SetGoodsField(kFieldNumIid, u"3845112233", source_);
    SetGoodsField(kFieldTitle, u"羊毛大衣", source_);
    SetGoodsField(kFieldPrice, u"199.00", source_);
    SetGoodsField(kFieldFailedReason, u"上传失败", source_);
    SetGoodsField(kFieldItemImgs, kPicA + u":77:0:|http://img.example.test/a.jpg;", source_);
    SetGoodsField(kFieldPropImgs, kPicB + u":78:0:1627207:28320|http://img.example.test/b.jpg;", source_);
    SetGoodsField(kFieldSkus, u"199.000000:3:A:1627207:28320;|991;", source_);
    AddGoodsSku(source_, u"209.00", 4, u"B", u"1627207:28321", 0);  // not yet written into the text
    // On the marketplace, with the mark of an add that got no answer and a bit of another meaning.
    source_.s_flags = kGoodsOnMarketplace | kGoodsAddSent | 0x100;
    source_.uploadState = 5;
    WriteBytes(AccountFile("desc/3845112233.html"), Gb(u"<p>纯羊毛</p>"));
  }

  RecordingHost host_;
  RecordingAccount account_;
  tag_TbGoods source_;
};

TEST_F(GoodsCopy, TheCopyIsANewLocalItemWithItsOwnFiles) {
  // The clock value 4000000 is free, so it becomes the new id, the change stamp, and the name of
  // both the goods file and the description file.
  tag_TbGoods* copy = CreateGoodsCopy(source_, 4000000, FixtureKeySet(), &account_);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(account_.goods.size(), 1u);
  EXPECT_EQ(copy, account_.goods.front().get());

  EXPECT_EQ(copy->title, u"新建：羊毛大衣");
  EXPECT_EQ(copy->num_iid, u"4000000");
  EXPECT_EQ(copy->numIidNumber, 4000000);
  EXPECT_EQ(copy->s_flags, 0x100) << "a new item, never sent; other bits kept";
  EXPECT_EQ(copy->uploadState, 1);
  EXPECT_EQ(copy->changeStamp, 4000000);
  EXPECT_EQ(copy->failed_reason, u"");
  EXPECT_EQ(copy->owner, kOwner);
  // The account's counted list holds the new id and nothing else.
  EXPECT_EQ(account_.counted, (std::vector<tstring>{u"4000000"}));

  const std::string goods = ReadBytes(AccountFile("Goods/4000000.csv"));
  EXPECT_NE(goods.find(Gb(u"\"title\",\"新建：羊毛大衣\"")), std::string::npos) << goods;
  // The SKU added after the text was set is written too. Its price 209.00 is written as
  // 209.000000, and its SKU id of 0 is written as |0;.
  EXPECT_NE(goods.find("\"skus\",\"199.000000:3:A:1627207:28320;|991;209.000000:4:B:1627207:28321;|0;\""),
            std::string::npos)
      << goods;
  EXPECT_NE(goods.find("\"flagtaobao\",\"1\""), std::string::npos) << goods;
  EXPECT_EQ(ReadBytes(AccountFile("desc/4000000.html")), Gb(u"<p>纯羊毛</p>"));
  // The description file is copied under the new id, and the copy carries no description-changed
  // mark.
  EXPECT_EQ(copy->flags & kGoodsDescChanged, 0u);

  // The source and its files stay as they were.
  EXPECT_EQ(source_.num_iid, u"3845112233");
  EXPECT_EQ(source_.title, u"羊毛大衣");
  // The copy takes the source's unwritten SKU without writing a goods file for the source.
  EXPECT_FALSE(fs::exists(AccountFile("Goods/3845112233.csv")));
  EXPECT_EQ(ReadBytes(AccountFile("desc/3845112233.html")), Gb(u"<p>纯羊毛</p>"));
}

TEST_F(GoodsCopy, TheSharedPicturesAreEnteredUnderTheNewId) {
  tag_TbGoods* copy = CreateGoodsCopy(source_, 4100000, FixtureKeySet(), &account_);
  ASSERT_NE(copy, nullptr);
  // Item picture ids come before property picture ids, and each is entered under the new id.
  EXPECT_EQ(host_.calls, (std::vector<tstring>{u"add 4100000 " + kPicA, u"add 4100000 " + kPicB}));
}

TEST_F(GoodsCopy, TheNewIdSkipsIdsTheAccountHolds) {
  account_.numbers = {4200000};
  // The account holds 4200000, so the next free id, 4200001, is used.
  tag_TbGoods* copy = CreateGoodsCopy(source_, 4200000, FixtureKeySet(), &account_);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->num_iid, u"4200001");
}

TEST_F(GoodsCopy, ARecordWithoutOwnerIsCopiedIntoTheAccount) {
  source_.owner.clear();
  source_.flags |= kGoodsDescLoaded;  // no file to read without an owner
  source_.title.clear();
  // The copy takes the account's owner, and an empty title still gets the prefix.
  tag_TbGoods* copy = CreateGoodsCopy(source_, 4300000, FixtureKeySet(), &account_);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->owner, kOwner);
  EXPECT_EQ(copy->title, u"新建：");
  EXPECT_TRUE(fs::exists(AccountFile("Goods/4300000.csv")));
  // The description is empty here, so no description file is made for the copy.
  EXPECT_FALSE(fs::exists(AccountFile("desc/4300000.html")));
}

TEST_F(GoodsCopy, WithoutAnAccountNothingIsMade) {
  // Without an account, no goods file is written and nothing is entered with the host.
  EXPECT_EQ(CreateGoodsCopy(source_, 4400000, FixtureKeySet(), nullptr), nullptr);
  EXPECT_TRUE(fs::is_empty(AccountFile("Goods")));
  EXPECT_TRUE(host_.calls.empty());
}

}  // namespace
