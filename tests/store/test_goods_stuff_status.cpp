// The marketplace's condition code for a choice of the dictionary's goods-status list.
#include <gtest/gtest.h>

#include "velqor/store/goods_stuff_status.h"

namespace {

// Each list pairs a key with its text; a goods-status key maps to the condition code in the other
// list whose text is the same as the key's own text.
const char16_t kDict[] =
    u"#TB_StuffStatus%新旧程度;new%全新;second%二手;unused%闲置;#\r\n"
    u"#GoodsStatus%宝贝状态;0%全新;1%二手;2%闲置;3%样品;#";

TEST(StuffStatus, AStatusKeyMapsToTheCodeWithTheSameText) {
  const std::unique_ptr<tag_Dict> dict = ParseDict(kDict);
  ASSERT_TRUE(dict);
  // Key 3's text matches no condition code, and key 9 is in no list, so both give an empty code.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"0", u"new"}, {u"1", u"second"}, {u"2", u"unused"}, {u"3", u""}, {u"9", u""},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(GetStuffStatusName(key, dict.get()), code);
}

TEST(StuffStatus, WithoutEitherListThereIsNoCode) {
  const std::unique_ptr<tag_Dict> onlyStatus = ParseDict(u"#GoodsStatus%宝贝状态;0%全新;#");
  EXPECT_EQ(GetStuffStatusName(u"0", onlyStatus.get()), u"");
  EXPECT_EQ(GetStuffStatusName(u"0", nullptr), u"");
}

}  // namespace
