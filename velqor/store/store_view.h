#pragma once
// What the goods store asks of the window: the goods list page's rows, the editor, the
// shortcut-bar panes and the status bar's account pane. The window layer implements it; the store
// and its tests run without one (a null view is simply not told).
//
// The store calls it from whatever thread changes the store (the user-interface thread, the
// start-up job, download jobs, the manager thread); an implementation queues what touches widgets
// to the user-interface thread.
#include <cstdint>

#include "shared/tstring.h"
#include "velqor/store/goods_record.h"

// The five counter texts of an account, as the shortcut-bar panes show them.
struct GoodsCountTexts {
  tstring waiting;  // local-goods pane: "等待上传宝贝共计 %d 件"
  tstring failed;   // local-goods pane: "上传失败宝贝共计 %d 件"
  tstring local;    // local-goods pane: "本地宝贝共计 %d 件"
  tstring onSale;   // on-sale pane: "宝贝共计 %d 件" with the on-sale count
  tstring inStock;  // on-sale pane: "宝贝共计 %d 件" with the in-stock count

  bool operator==(const GoodsCountTexts&) const = default;
};

class IStoreView {
 public:
  // The goods list: a row for a record that passes the shown list type and filters.
  virtual void AddGoodsRow(tag_TbGoods* record) = 0;
  // Points the row of `old` at `record`; false when no row showed `old`. `old` is freed after
  // the call, so nothing may keep it.
  virtual bool ReplaceGoodsRow(const tag_TbGoods* old, tag_TbGoods* record) = 0;
  // Redraws the record's row, or removes it when the record no longer passes the filters.
  virtual void UpdateGoodsRow(tag_TbGoods* record) = 0;
  // Removes the record's row, if any; the record is freed after the call.
  virtual void RemoveGoodsRow(const tag_TbGoods* record) = 0;
  // Refills the goods list with its current list type and filters.
  virtual void ShowListType() = 0;

  // The goods editor: whether it holds the record with this num_iid number, and leaving its
  // edit so the record is read again.
  virtual bool EditorHoldsGoods(int64_t numIid) = 0;
  virtual void CancelEdit() = 0;
  // After a change of account: the editor's lists (categories, postage, shop directories) and
  // the on-sale and manager panes' trees are read again.
  virtual void RefreshEditorLists() = 0;
  virtual void ReloadPaneTrees() = 0;

  // The counters of the current account in the panes that exist.
  virtual void ShowGoodsCounts(const GoodsCountTexts& texts) = 0;
  // The status bar's account pane; empty without a current account.
  virtual void ShowAccountName(tstring_view name) = 0;
  // The main window's status-bar text pane, repainted at once.
  virtual void ShowStatusText(tstring_view text) = 0;
  // The pane emptied if it still shows `shown` (a text that no longer holds), and left as it is
  // when another text took its place.
  virtual void ClearStatusText(tstring_view shown) { (void)shown; }
  // Refills the goods list when it shows the list of records waiting for upload.
  virtual void RefillWaitingList() = 0;

 protected:
  ~IStoreView() = default;
};
