#pragma once
// The fixture of the tests that work on one account's goods: a store root whose current account is
// kShop, its goods store registered as the goods files' host, a recording window, and the program
// clock at kStoreNow.
#include <initializer_list>

#include "test_accounts_support.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"

namespace accounts_test {

inline constexpr char16_t kShop[] = u"杭州小店";
inline constexpr int64_t kStoreNow = 1700000000;  // 2023-11-15 06:13:20 in Asia/Shanghai

// A goods key set of these fields, in this order.
inline tag_PageLvColumnSet GoodsKeySet(std::initializer_list<const char16_t*> keys) {
  tag_PageLvColumnSet set;
  for (const char16_t* key : keys) {
    tag_PageLvColumn column;
    column.key = key;
    column.fieldId = FindGoodsFieldId(key);
    set.columns.push_back(column);
  }
  return set;
}

class GoodsStoreFixture : public StoreRootTest {
 protected:
  void SetUp() override {
    StoreRootTest::SetUp();
    accounts_.SetView(&view_);
    SetGoodsFilesHost(&store_);
    SetProgramClock(kStoreNow);
    shop_ = accounts_.SelectUser(kShop);
    ASSERT_NE(shop_, nullptr);
    view_.Clear();
  }
  void TearDown() override {
    SetGoodsFilesHost(nullptr);
    StoreRootTest::TearDown();
  }

  RecordingView view_;
  CAccountStore accounts_{nullptr, nullptr};
  CPictureStore pictures_;
  tag_PageLvColumnSet keys_;  // the goods key set; empty unless a test fills it
  CGoodsStore store_{accounts_, pictures_, keys_};
  tag_TbUser* shop_ = nullptr;
};

}  // namespace accounts_test
