#pragma once
// Shared by the accounts, goods store and secret store tests: a store root of its own, a window
// stand-in that records what the store tells it, and helpers for goods records and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../foundation/test_folders_support.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/prompt.h"
#include "velqor/store/accounts.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/store_view.h"

namespace accounts_test {

namespace fs = std::filesystem;
using foundation_test::ReadBytes;
using foundation_test::WriteBytes;

inline std::string Narrow(tstring_view text) { return platform::Utf16ToUtf8(text); }
inline std::string Gb(tstring_view text) { return platform::Utf16ToGb936(text); }

inline std::string AccountsFixture() { return std::string(VELQOR_SOURCE_DIR) + "/tests/fixtures/store/accounts"; }

// A store root of its own, its folders made.
class StoreRootTest : public foundation_test::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    env_.Set("VELQOR_STORE_ROOT", Path("store"));
    ASSERT_TRUE(InitFolders());
  }
  std::string DataPath(const std::string& name) const { return Path("store/data/" + name); }
  // Copies the two-account fixture into the data folder.
  void CopyFixtureData() {
    fs::copy(AccountsFixture() + "/data", DataPath(""), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }

  foundation_test::ScopedEnv env_;
};

// Records every call of the store into the window.
class RecordingView : public IStoreView {
 public:
  void AddGoodsRow(tag_TbGoods* record) override { Log(u"add " + record->num_iid); rows.push_back(record); }
  bool ReplaceGoodsRow(const tag_TbGoods* old, tag_TbGoods* record) override {
    for (tag_TbGoods*& row : rows) {
      if (row != old) continue;
      Log(u"replace " + old->num_iid + u" " + record->num_iid);
      row = record;
      return true;
    }
    Log(u"replace-miss " + record->num_iid);
    return false;
  }
  void UpdateGoodsRow(tag_TbGoods* record) override { Log(u"update " + record->num_iid); }
  void RemoveGoodsRow(const tag_TbGoods* record) override {
    Log(u"remove " + record->num_iid);
    std::erase(rows, record);
  }
  void ShowListType() override { Log(u"list"); }
  bool EditorHoldsGoods(int64_t numIid) override { return editing == numIid; }
  void CancelEdit() override { Log(u"cancel-edit"); }
  void RefreshEditorLists() override { Log(u"editor-lists"); }
  void ReloadPaneTrees() override { Log(u"pane-trees"); }
  void ShowGoodsCounts(const GoodsCountTexts& texts) override {
    std::lock_guard<std::mutex> lock(mutex_);
    counts.push_back(texts);
  }
  void ShowAccountName(tstring_view name) override { Log(u"account " + tstring(name)); }
  void ShowStatusText(tstring_view text) override { Log(u"status " + tstring(text)); }
  void RefillWaitingList() override { Log(u"refill waiting"); }

  std::vector<tstring> Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls.clear();
    counts.clear();
  }

  std::vector<tag_TbGoods*> rows;
  std::vector<GoodsCountTexts> counts;
  int64_t editing = -1;

 private:
  void Log(tstring call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls.push_back(std::move(call));
  }
  mutable std::mutex mutex_;
  std::vector<tstring> calls;
};

// Answers every box with OK and keeps its text.
class RecordingPrompt : public IPrompt {
 public:
  int MessageBox(tstring_view text, tstring_view caption, unsigned) override {
    boxes.push_back(tstring(caption) + u": " + tstring(text));
    return kIdOk;
  }
  std::vector<tstring> boxes;
};

// The counters as numbers: local, on sale, in stock, waiting, failed.
struct Counts {
  int local, onSale, inStock, waiting, failed;
  bool operator==(const Counts&) const = default;
};
inline Counts CountsOf(const tag_TbUser& user) {
  return {user.localCount.load(), user.onSaleCount.load(), user.inStockCount.load(), user.waitingCount.load(),
          user.failedCount.load()};
}
inline void PrintTo(const Counts& c, std::ostream* os) {
  *os << "{local " << c.local << ", onsale " << c.onSale << ", instock " << c.inStock << ", waiting " << c.waiting
      << ", failed " << c.failed << "}";
}

// A record with an id, a title, the marketplace flag, an upload state and a status.
inline std::unique_ptr<tag_TbGoods> MakeGoods(tstring_view id, int state = 0, bool onMarketplace = false,
                                              tstring_view status = u"") {
  auto record = std::make_unique<tag_TbGoods>();
  SetGoodsField(kFieldNumIid, id, *record);
  SetGoodsField(kFieldTitle, u"宝贝 " + tstring(id), *record);
  record->s_flags = onMarketplace ? kGoodsOnMarketplace : 0;
  record->uploadState = state;
  record->approve_status = status;
  return record;
}

}  // namespace accounts_test
