#pragma once
// Shared by the goods record tests: a private store root with one account's folders, a recording
// stand-in for the store around the records, and the goods key set the goods file tests write.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../foundation/test_folders_support.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_ids.h"

namespace goods_test {

using foundation_test::ReadBytes;
using foundation_test::WriteBytes;
namespace fs = std::filesystem;

inline std::string Narrow(tstring_view text) { return platform::Utf16ToUtf8(text); }
inline std::string Gb(tstring_view text) { return platform::Utf16ToGb936(text); }

inline const tstring kOwner = u"杭州小店";
// Two picture ids as the index names them.
inline const tstring kPicA = u"9e107d9d372bb6826bd81d3542a419d6";
inline const tstring kPicB = u"e4d909c290d0fb1ca068ffaddf22cbd0";

// A store root of its own with the account kOwner's folders.
class StoreTest : public foundation_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    env_.Set("VELQOR_STORE_ROOT", Path("store"));
    ASSERT_TRUE(InitFolders());
    ASSERT_TRUE(CreateUserFolders(kOwner));
  }
  void TearDown() override {
    SetGoodsFilesHost(nullptr);
    TempFolderTest::TearDown();
  }
  // A file below the account's folder, e.g. AccountFile("Goods/1.csv").
  std::string AccountFile(const std::string& name) const {
    return Path("store/data/" + Narrow(kOwner) + "/" + name);
  }

  foundation_test::ScopedEnv env_;
};

// The store around the records: which ids other records hold, and what the picture index was told.
class RecordingHost : public IGoodsFilesHost {
 public:
  bool IsGoodsIdTaken(const tag_TbGoods&, tstring_view id) override {
    return std::any_of(takenIds.begin(), takenIds.end(),
                       [&](const tstring& taken) { return platform::EqualsNoCaseAscii(taken, id); });
  }
  void RenamePictureGoods(tstring_view oldKey, tstring_view newKey) override {
    calls.push_back(u"rename " + tstring(oldKey) + u" " + tstring(newKey));
  }
  void RemovePictureGoods(std::span<const tstring_view> keys) override {
    for (const tstring_view key : keys) calls.push_back(u"remove " + tstring(key));
  }
  void AddPictureGoods(tstring_view key, tstring_view id) override {
    calls.push_back(u"add " + tstring(key) + u" " + tstring(id));
  }

  std::vector<tstring> takenIds;
  std::vector<tstring> calls;
};

// The current account: its goods numbers, and what it was given.
class RecordingAccount : public IGoodsAccount {
 public:
  tstring Name() override { return name; }
  bool HasGoodsNumber(int64_t id) override {
    ++lookups;
    if (numbers.count(id) != 0) return true;
    return std::any_of(goods.begin(), goods.end(), [&](const auto& g) { return g->numIidNumber == id; });
  }
  void CountNewGoods(const tag_TbGoods& record) override { counted.push_back(record.num_iid); }
  tag_TbGoods* AddGoods(std::unique_ptr<tag_TbGoods> record) override {
    goods.push_back(std::move(record));
    return goods.back().get();
  }

  tstring name = kOwner;
  std::set<int64_t> numbers;
  int lookups = 0;
  std::vector<tstring> counted;
  std::vector<std::unique_ptr<tag_TbGoods>> goods;
};

// A goods key set in the order of the fixture goods file; `desc` is in it and never written.
inline tag_PageLvColumnSet FixtureKeySet() {
  tag_PageLvColumnSet set;
  for (const char16_t* key : {u"num_iid", u"title", u"desc", u"cid", u"has_discount", u"has_showcase", u"num",
                              u"price", u"list_time", u"stuff_status", u"location_0_state", u"location_0_city",
                              u"item_imgs", u"skus", u"outer_id", u"postage_id", u"flagtaobao",
                              u"approve_status"}) {
    tag_PageLvColumn column;
    column.key = key;
    column.fieldId = FindGoodsFieldId(key);
    set.columns.push_back(column);
  }
  return set;
}

inline std::string Fixture(const std::string& name) {
  return std::string(VELQOR_SOURCE_DIR) + "/tests/fixtures/store/goods/" + name;
}

}  // namespace goods_test
