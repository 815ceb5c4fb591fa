#pragma once
// The store view and task view of the window as the view area makes them, for the tests: the
// goods list's calls go to the feed, the counter texts are kept; the rest is accepted silently.
#include <mutex>

#include "velqor/link/auto_tasks.h"
#include "velqor/store/store_view.h"
#include "velqor/ui/workspace/goods_list_feed.h"

class FeedView final : public IStoreView, public IAutoTaskView {
 public:
  explicit FeedView(CGoodsListFeed& feed) : feed_(feed) {}
  void AddGoodsRow(tag_TbGoods* record) override { feed_.AddGoodsRow(record); }
  bool ReplaceGoodsRow(const tag_TbGoods* old, tag_TbGoods* record) override { return feed_.ReplaceGoodsRow(old, record); }
  void UpdateGoodsRow(tag_TbGoods* record) override { feed_.UpdateGoodsRow(record); }
  void RemoveGoodsRow(const tag_TbGoods* record) override { feed_.RemoveGoodsRow(record); }
  void ShowListType() override { feed_.ShowListType(); }
  bool EditorHoldsGoods(int64_t) override { return false; }
  void CancelEdit() override {}
  void RefreshEditorLists() override {}
  void ReloadPaneTrees() override {}
  void ShowGoodsCounts(const GoodsCountTexts& texts) override {
    std::lock_guard lock(countsLock_);
    counts_ = texts;
  }
  void ShowAccountName(tstring_view) override {}
  void ShowStatusText(tstring_view) override {}
  void RefillWaitingList() override { feed_.RefillWaitingList(); }
  void FillAutoTaskReport(const tag_TbAutoSet* set) override { feed_.FillAutoTaskReport(set); }
  void UpdateAutoTaskRow(const tag_TbAutoItem& task) override { feed_.UpdateAutoTaskRow(task); }

  // The counter texts the panes were given last.
  GoodsCountTexts ShownCounts() const {
    std::lock_guard lock(countsLock_);
    return counts_;
  }

 private:
  CGoodsListFeed& feed_;
  mutable std::mutex countsLock_;
  GoodsCountTexts counts_;
};
