#pragma once
// The editor page's tests: a manager bound to the real plug-in against the in-process simulator
// (test_link_manager_support.h), over a private store with the seller's account current, the
// program's tables and dictionary read from the build's res folder, and the window's side of the
// core played by a store view that hands the goods rows to a goods-list feed and the editor's
// calls to the page, from whatever thread the core makes them.
#include "tests/ui/ui_test_app.h"
#include <gtest/gtest.h>

#include <QString>
#include <atomic>
#include <mutex>
#include <functional>
#include <memory>
#include <string>

#include "tests/link/test_link_manager_support.h"
#include "tests/ui/editor/editor_test_support.h"
#include "velqor/store/store_view.h"
#include "velqor/ui/editor/tb_detail.h"
#include "velqor/ui/workspace/goods_list_feed.h"

class CTbPane;
class QWidget;

namespace editortest {

// The store view of the window, as the bridge forwards it.
class EditorStoreView final : public IStoreView {
 public:
  explicit EditorStoreView(CGoodsListFeed& feed) : feed_(feed) {}

  void AddGoodsRow(tag_TbGoods* record) override { feed_.AddGoodsRow(record); }
  bool ReplaceGoodsRow(const tag_TbGoods* old, tag_TbGoods* record) override { return feed_.ReplaceGoodsRow(old, record); }
  void UpdateGoodsRow(tag_TbGoods* record) override { feed_.UpdateGoodsRow(record); }
  void RemoveGoodsRow(const tag_TbGoods* record) override { feed_.RemoveGoodsRow(record); }
  void ShowListType() override { feed_.ShowListType(); }
  bool EditorHoldsGoods(int64_t numIid) override;
  void CancelEdit() override;
  void RefreshEditorLists() override;
  void ReloadPaneTrees() override {}
  void ShowGoodsCounts(const GoodsCountTexts&) override {}  // the panes show the counts
  void ShowAccountName(tstring_view) override {}
  void ShowStatusText(tstring_view text) override {
    std::lock_guard<std::mutex> lock(statusLock_);
    status_ = text;
  }
  void RefillWaitingList() override { feed_.RefillWaitingList(); }
  // The status line's last text.
  tstring Status() const {
    std::lock_guard<std::mutex> lock(statusLock_);
    return status_;
  }

  std::atomic<CEditorPage*> editor{nullptr};

 private:
  CGoodsListFeed& feed_;
  mutable std::mutex statusLock_;
  tstring status_;
};

class DetailTest : public managertest::ManagerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  DetailHost Host();
  // The page alone in a shown window, its lists filled (made on first use).
  CTbDetail& Page();
  // The view container with the page as its editor, in a shown window (made on first use, in
  // place of Page()).
  CTbPane& Pane();
  // The seller's item as the own-shop download makes it (logged in through the manager first),
  // stored in the seller's account; `adjust` changes it before it is stored.
  tag_TbGoods* StoreDownloaded(uint64_t numIid, const std::function<void(tag_TbGoods&)>& adjust = {});
  // The page shows the goods, loaded now.
  void Show(int64_t id);
  // The seller's record of that num_iid number; null when gone.
  tag_TbGoods* Stored(int64_t id);

  // The page's controls by id and type.
  template <typename Control>
  Control* Find(int id) {
    Control* control = Page().findChild<Control*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
  }
  std::string Text(int id);                    // a line edit's text
  std::string ComboText(int id);               // a combo box's shown entry
  void Choose(int id, const char* shownText);  // a combo box's entry chosen by the user
  void Type(int id, const char* text);         // a line edit's text replaced by the user
  void Click(int id);                          // a button, tick or radio clicked

  CGoodsListFeed feed{manager.Accounts()};
  EditorStoreView storeView{feed};
  ScriptedFiles files;
  int classTreeReloads = 0;
  tag_TbUser* seller = nullptr;
  std::unique_ptr<QWidget> window;
  CTbDetail* page = nullptr;
  CTbPane* pane = nullptr;
};

using ui_test::PumpUntil;
// Delivers what is queued for the user-interface thread now.
void Pump();

}  // namespace editortest
