// The goods record's fields by id and key: kinds, parsing of numbers, flags and dates, and the
// special fields.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/codepage.h"
#include "tests/test_text.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"

namespace {

using test_text::U8;

TEST(GoodsFields, KeysAreFoundWhateverTheirLetterCase) {
  const std::pair<const char16_t*, int> cases[] = {
      {u"s_flags", 90},     {u"NUM_IID", 100},       {u"cid", 101},         {u"Has_Discount", 102},
      {u"is_3d", 110},      {u"one_station", 111},   {u"valid_thru", 116},  {u"iid", 117},
      {u"desc", 124},       {u"pic_url", 125},       {u"modified", 136},    {u"property_alias", 139},
      {u"item_imgs", 143},  {u"failed_reason", 145}, {u"FLAGTAOBAO", 146},  {u"owner", 0},
      {u"", 0},             {u"num_iids", 0},
  };
  for (const auto& [key, id] : cases) EXPECT_EQ(FindGoodsFieldId(key), id) << U8(key);
}

// The kind each id reads as; 0 for ids that name no field.
int ExpectedKind(int id) {
  if (id == 90 || id == 101 || (id >= 112 && id <= 116) || id == 146) return tag_GoodsValue::kNumber;
  if (id >= 102 && id <= 111) return tag_GoodsValue::kFlag;
  if (id == 91 || (id >= 100 && id <= 145)) return tag_GoodsValue::kText;
  return 0;
}

TEST(GoodsFields, EveryIdReadsAsItsKindAndIdsWithoutAFieldLeaveTheValueAlone) {
  tag_TbGoods record;
  record.flags = kGoodsDescLoaded;  // no description file to look for
  for (int id = 85; id <= 150; ++id) {
    tag_GoodsValue value;
    value.kind = 99;
    const bool read = GetGoodsField(id, record, value);
    EXPECT_EQ(read, ExpectedKind(id) != 0) << id;
    EXPECT_EQ(value.kind, read ? ExpectedKind(id) : 99) << id;
  }
}

TEST(GoodsFields, EachKeyedFieldReadsBackWhatWasSet) {
  std::set<int> seen;
  for (int id = kFirstGoodsField; id <= kLastGoodsField; ++id) {
    tag_TbGoods record;
    tag_GoodsValue value;
    if (!GetGoodsField(id, record, value) || id == kFieldOwner) continue;
    const tstring given = value.kind == tag_GoodsValue::kNumber ? u"-17"
                          : value.kind == tag_GoodsValue::kFlag ? u"true"
                                                                : u"值:" + platform::Utf8ToUtf16(std::to_string(id));
    ASSERT_TRUE(SetGoodsField(id, given, record)) << id;
    ASSERT_TRUE(GetGoodsField(id, record, value)) << id;
    switch (value.kind) {
      case tag_GoodsValue::kNumber: EXPECT_EQ(value.number, -17) << id; break;
      case tag_GoodsValue::kFlag: EXPECT_TRUE(value.flag) << id; break;
      default: EXPECT_EQ(value.text, given) << id; break;
    }
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 48u);  // 90 and 100 to 146
}

TEST(GoodsFields, FlagsAreTrueForTrueInAnyCaseOrANonzeroNumber) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"true", true},   {u"TRUE", true},  {u"tRuE", true}, {u"1", true},  {u"5", true}, {u"-2", true},
      {u"false", false}, {u"FALSE", false}, {u"0", false},  {u"abc", false}, {u"", false}, {u"truex", false},
  };
  for (const auto& [text, expected] : cases) {
    tag_TbGoods record;
    record.has_showcase = !expected;
    SetGoodsField(kFieldHasShowcase, text, record);
    EXPECT_EQ(record.has_showcase, expected) << U8(text);
  }
}

TEST(GoodsFields, NumbersAreReadAsTheCLibraryReadsThem) {
  const std::pair<const char16_t*, int32_t> cases[] = {
      {u"50010850", 50010850}, {u"  -12abc", -12}, {u"", 0}, {u"x1", 0}, {u"99999999999", 2147483647},
  };
  for (const auto& [text, expected] : cases) {
    tag_TbGoods record;
    record.cid = 1;
    SetGoodsField(kFieldCid, text, record);
    EXPECT_EQ(record.cid, expected) << U8(text);
  }
}

TEST(GoodsFields, TheUploadStateAndTheRecordFlagsAreNumberFields) {
  tag_TbGoods record;
  SetGoodsField(FindGoodsFieldId(u"flagtaobao"), u"7", record);
  SetGoodsField(FindGoodsFieldId(u"s_flags"), u"5", record);
  EXPECT_EQ(record.uploadState, 7);
  EXPECT_EQ(record.s_flags, 5);
}

TEST(GoodsFields, AListTimeOfNineteenCharactersIsParsedAndAnyOtherLengthClearsTheDate) {
  tag_TbGoods record;
  SetGoodsField(kFieldListTime, u"2024-03-05 06:07:08", record);
  const SystemTime expected{2024, 3, 0, 5, 6, 7, 8, 0};
  EXPECT_EQ(record.listTime, expected);

  SetGoodsField(kFieldListTime, u"2024-3-05 06:07:08", record);
  EXPECT_EQ(record.list_time, u"2024-3-05 06:07:08");
  EXPECT_EQ(record.listTime, SystemTime());

  SetGoodsField(kFieldDelistTime, u"2024-03-19 06:07:08", record);
  EXPECT_EQ(record.delistTime.day, 19);
}

TEST(GoodsFields, TheModifiedTimeIsReadAsLocalTime) {
  tag_TbGoods record;
  SetGoodsField(kFieldModified, u"2024-01-01 08:00:00", record);  // Asia/Shanghai, UTC+8
  EXPECT_EQ(record.modifiedTime, 1704067200);
  SetGoodsField(kFieldModified, u"2024-01-01", record);
  EXPECT_EQ(record.modifiedTime, 0);
  EXPECT_EQ(record.modified, u"2024-01-01");
}

TEST(GoodsFields, TheItemIdIsKeptAsTextAndAs64BitNumber) {
  tag_TbGoods record;
  ASSERT_TRUE(SetGoodsField(kFieldNumIid, u"38451122334455", record));
  EXPECT_EQ(record.num_iid, u"38451122334455");
  EXPECT_EQ(record.numIidNumber, 38451122334455);
}

TEST(GoodsFields, SettingTheDescriptionMarksItLoadedButNotChanged) {
  tag_TbGoods record;
  SetGoodsField(kFieldDesc, u"<p>纯羊毛</p>", record);
  EXPECT_EQ(record.flags, kGoodsDescLoaded);
  tag_GoodsValue value;
  ASSERT_TRUE(GetGoodsField(kFieldDesc, record, value));
  EXPECT_EQ(value.text, u"<p>纯羊毛</p>");
}

TEST(GoodsFields, TheOwnerIsReadOnlyAndIdsWithoutAFieldSetNothing) {
  tag_TbGoods record;
  record.owner = u"杭州小店";
  EXPECT_FALSE(SetGoodsField(kFieldOwner, u"别人", record));
  tag_GoodsValue value;
  ASSERT_TRUE(GetGoodsField(kFieldOwner, record, value));
  EXPECT_EQ(value.text, u"杭州小店");
  for (const int id : {89, 92, 99, 147}) EXPECT_FALSE(SetGoodsField(id, u"1", record)) << id;
}

}  // namespace
