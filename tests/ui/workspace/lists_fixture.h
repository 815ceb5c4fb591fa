#pragma once
// What the tests of the goods lists share: the rows each list type shows against the records the
// store holds (each record of its kind once, with its texts), the count the panes show for each
// list against its number of rows, and the manager thread run until the upload queue is worked
// off.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/ui/workspace/workspace_test_support.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/workspace/goods_list_filter.h"
#include "velqor/ui/workspace/goods_row_data.h"
#include "velqor/ui/workspace/tb_list.h"

namespace workspacetest {

// What a row shows, or what the store or the shop holds for it.
struct Shown {
  std::string numIid;
  std::string title;
  std::string price;
  std::string num;
  std::string state;  // the upload state's text; empty where the shop is compared

  bool operator<(const Shown& other) const { return numIid < other.numIid; }
  bool operator==(const Shown&) const = default;
};

inline void PrintTo(const Shown& shown, std::ostream* out) {
  *out << "{" << shown.numIid << " " << shown.title << " " << shown.price << " x" << shown.num << " " << shown.state
       << "}";
}

class ListsTest : public WorkspaceTest {
 protected:
  // The account whose goods the lists show.
  tag_TbUser& ShownAccount() { return *manager.Accounts().Current(); }

  // The rows of the list type, once what other threads reported is applied; `keys` (when given)
  // gets the records the rows stand for.
  std::vector<Shown> Rows(int type, std::vector<const void*>* keys = nullptr) {
    Page().SetListType(type, {}, {});
    EXPECT_TRUE(PumpUntil([&] { return !feed.Filling(); }));
    Pump();
    feed.Drain();
    return ShownRows(Page().VisibleModel(), keys);
  }

  // The rows of a model as the tests compare them.
  std::vector<Shown> ShownRows(const CGoodsListModel* model, std::vector<const void*>* keys = nullptr) {
    std::vector<Shown> rows;
    if (!model) return rows;
    for (int row = 0; row < model->rowCount(); ++row) {
      rows.push_back(Shown{std::to_string(model->RowAt(row).data.numIid), U8(model->RowAt(row).data.Title().toString()),
                           ModelCell(*model, row, kFieldPrice), ModelCell(*model, row, kFieldNum),
                           ModelCell(*model, row, kFieldFlagTaobao)});
      if (keys) keys->push_back(model->RowAt(row).key);
    }
    return rows;
  }

  static std::string ModelCell(const CGoodsListModel& model, int row, int fieldId) {
    const int column = model.ColumnIndexOf(fieldId);
    if (column < 0 || row >= model.rowCount()) return "<none>";
    return U8(model.data(model.index(row, column), Qt::DisplayRole).toString());
  }

  // The store's records of the shown account that the list type lets through, as their rows show
  // them; `keys` gets the records.
  std::vector<Shown> StoreRecords(int type, std::vector<const void*>& keys) {
    GoodsListFilter filter;
    filter.type = type;
    return StoreRecords(filter, keys);
  }
  std::vector<Shown> StoreRecords(const GoodsListFilter& filter, std::vector<const void*>& keys) {
    std::vector<Shown> records;
    tag_TbUser& account = ShownAccount();
    std::lock_guard lock(account.goodsLock);
    for (const std::unique_ptr<tag_TbGoods>& record : account.goods) {
      if (!filter.Matches(*record)) continue;
      keys.push_back(record.get());
      records.push_back(Shown{linktest::U8(record->num_iid), linktest::U8(record->title), linktest::U8(record->price),
                              std::to_string(record->num), linktest::U8(tstring(UploadStateText(record->uploadState)))});
    }
    return records;
  }

  static std::vector<Shown> Sorted(std::vector<Shown> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  static std::vector<Shown> WithoutState(std::vector<Shown> rows) {
    for (Shown& row : rows) row.state.clear();
    return Sorted(std::move(rows));
  }

  // The count the panes show for the list type.
  int Count(int type) {
    tag_TbUser& account = ShownAccount();
    switch (type) {
      case kListAll: return account.localCount.load();
      case kListInStock: return account.inStockCount.load();
      case kListOnSale: return account.onSaleCount.load();
      case kListWaiting: return account.waitingCount.load();
      case kListFailed: return account.failedCount.load();
      default: return -1;
    }
  }

  // Rows, each once, against the records they stand for, and the records of their keys.
  void ExpectRowsOf(const std::vector<Shown>& rows, const std::vector<Shown>& records,
                    std::vector<const void*> shownKeys, std::vector<const void*> storeKeys) {
    std::set<std::string> ids;
    for (const Shown& row : rows) EXPECT_TRUE(ids.insert(row.numIid).second) << "two rows for " << row.numIid;
    EXPECT_EQ(Sorted(rows), Sorted(records));
    // Each row stands for a record the store holds now, none for one it let go of.
    std::sort(shownKeys.begin(), shownKeys.end());
    std::sort(storeKeys.begin(), storeKeys.end());
    EXPECT_TRUE(shownKeys == storeKeys);
  }

  // The list shown now, as the changes reported to it left it (not read again): the records of
  // its type and filters, each once, with their texts, and its count text; an open search result
  // holds only rows of the list, with their texts.
  void ExpectShownListAsTheStoreHoldsIt() {
    // Rows a slow fill has not read yet have no texts to compare.
    EXPECT_TRUE(PumpUntil([&] { return !feed.Filling(); }));
    Pump();
    feed.Drain();
    const GoodsListFilter filter = Page().Filter();
    if (filter.type == kListTasks) return;
    SCOPED_TRACE("shown list type " + std::to_string(filter.type));
    std::vector<const void*> shownKeys, storeKeys;
    const std::vector<Shown> rows = ShownRows(Page().ListModel(), &shownKeys);
    const std::vector<Shown> records = StoreRecords(filter, storeKeys);
    ExpectRowsOf(rows, records, shownKeys, storeKeys);
    EXPECT_EQ(U8(Page().CountText()), "共 " + std::to_string(rows.size()) + " 条记录");
    if (const CGoodsListModel* result = Page().SearchModel()) {
      std::vector<const void*> foundKeys;
      const std::vector<Shown> found = ShownRows(result, &foundKeys);
      std::set<std::string> ids;
      for (const Shown& row : found) {
        EXPECT_TRUE(ids.insert(row.numIid).second) << "two result rows for " << row.numIid;
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << "a result row the list does not hold";
      }
      for (const void* key : foundKeys)
        EXPECT_NE(std::find(shownKeys.begin(), shownKeys.end(), key), shownKeys.end()) << "a result row of no record";
    }
  }

  // Every list against the store: the records of its kind, each once, with their texts; and the
  // panes' count of each list is its number of rows.
  void ExpectListsAsTheStoreHoldsThem() {
    ExpectShownListAsTheStoreHoldsIt();
    // The panes show the counts as they are.
    EXPECT_TRUE(feedView.ShownCounts() == GoodsCountTextsOf(&ShownAccount()))
        << linktest::U8(feedView.ShownCounts().local) << " " << linktest::U8(feedView.ShownCounts().waiting);
    for (int type : {kListAll, kListInStock, kListOnSale, kListWaiting, kListFailed}) {
      SCOPED_TRACE("list type " + std::to_string(type));
      std::vector<const void*> shownKeys, storeKeys;
      const std::vector<Shown> rows = Rows(type, &shownKeys);
      const std::vector<Shown> records = StoreRecords(type, storeKeys);
      ExpectRowsOf(rows, records, shownKeys, storeKeys);
      EXPECT_EQ(Count(type), static_cast<int>(rows.size()));
    }
  }

  // Runs the manager thread (`started`: it runs already) until the shown account's upload queue
  // is worked off, then stops it.
  void WorkTheQueue(bool started = false) { WorkTheQueueOf(ShownAccount(), started); }
  void WorkTheQueueOf(tag_TbUser& account, bool started = false) {
    if (!started) {
      ASSERT_TRUE(manager.StartTbProc());
    }
    const bool done = PumpUntil([&] { return QueueWorkedOff(account); });
    manager.StopTbProc();
    ASSERT_TRUE(done);
    Pump();
    feed.Drain();
  }

  // Checks the rows of the shown list whose item ids are given.
  void CheckIds(const std::set<std::string>& ids) {
    CGoodsListModel* model = Page().VisibleModel();
    ASSERT_NE(model, nullptr);
    int checked = 0;
    for (int row = 0; row < model->rowCount(); ++row)
      if (ids.count(std::to_string(model->RowAt(row).data.numIid))) {
        model->SetChecked(row, true);
        ++checked;
      }
    ASSERT_EQ(checked, static_cast<int>(ids.size()));
  }

  // Checks the rows of the shown list that stand for these records (their texts may not be read
  // yet).
  void CheckRecords(const std::vector<const tag_TbGoods*>& records) {
    CGoodsListModel* model = Page().VisibleModel();
    ASSERT_NE(model, nullptr);
    for (const tag_TbGoods* record : records) {
      const int row = model->RowOf(record);
      ASSERT_GE(row, 0);
      model->SetChecked(row, true);
    }
  }

  tag_TbGoods* Record(const std::string& numIid) {
    return manager.Goods().FindUserGoods(&ShownAccount(), std::stoll(numIid));
  }
};

}  // namespace workspacetest
