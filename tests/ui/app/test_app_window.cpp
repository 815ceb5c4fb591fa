// The program's main window end to end, offscreen: the real main frame with the program's view
// area and download dialogs, the real plug-in against the in-process simulator, a temporary store.
// The seller logs in through the log-in dialog, downloads the shop from the top bar, finds it in
// the on-sale and in-stock lists, queues one record for upload and watches its state change as
// the manager thread uploads it. Also: the view area's calls from the core's threads.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <set>
#include <thread>

#include "tests/ui/shell/shell_test_support.h"
#include "velqor/link/tb_proc.h"
#include "velqor/store/goods_fields.h"
#include "velqor/ui/app/download_dialogs.h"
#include "velqor/ui/app/view_area.h"
#include "velqor/ui/batch/get_list_dialog.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/shell/login_dialog.h"
#include "velqor/ui/shell/main_window.h"
#include "velqor/ui/workspace/caption_bar.h"
#include "velqor/ui/workspace/goods_list_model.h"
#include "velqor/ui/workspace/tb_list.h"
#include "velqor/ui/workspace/tb_pane.h"
#include "velqor/ui/workspace/view_pages.h"

namespace {

using namespace workspace_ids;
using shelltest::PumpUntil;
using shelltest::ShellTest;
using shelltest::T;


class WindowRoad : public ShellTest {
 protected:
  void TearDown() override {
    modalActors_.clear();
    ShellTest::TearDown();
  }

  // The main frame as the program makes it, with the program's view area and download dialogs;
  // the panes are the recording stand-in (their own tests cover them).
  void MakeProgramFrame(ViewPagesMaker pages = {}) {
    ShellAreas areas;
    areas.views = MakeViewAreaFactory(manager, std::move(pages));
    areas.dialogs = MakeDownloadDialogsFactory(manager);
    MakeFrame(std::move(areas));
  }
  CViewArea& Views() { return *dynamic_cast<CViewArea*>(frame->MainWindow()->Views()); }
  CTbList& List() { return *Views().Pane().List(); }

  // Acts on the next modal dialog of type D once it is shown, from within its own event loop.
  template <typename D>
  void WhenModal(std::function<void(D&)> act) {
    auto timer = std::make_unique<QTimer>();
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, [raw, act] {
      if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
        raw->stop();
        act(*dialog);
      }
    });
    raw->start(10);
    modalActors_.push_back(std::move(timer));
  }

  // The top bar's entry of that command, triggered as the seller clicks it.
  void TriggerTopBar(int commandId) {
    for (QMenu* menu : frame->Menus())
      for (QAction* action : menu->findChildren<QAction*>(QString::number(commandId))) {
        action->trigger();
        return;
      }
    ADD_FAILURE() << "no top-bar entry " << commandId;
  }

  size_t GoodsCount() {
    tag_TbUser* account = manager.Accounts().Current();
    if (!account) return 0;
    std::lock_guard lock(account->goodsLock);
    return account->goods.size();
  }

  // The download of that command with the options dialog's defaults, until its records are
  // stored. The list takes what the job threads reported in timed drains: a check of the rows
  // waits for them.
  void Download(int commandId, size_t goodsAfter) {
    WhenModal<CGetListDialog>([](CGetListDialog& dialog) { dialog.accept(); });
    TriggerTopBar(commandId);
    ASSERT_TRUE(PumpUntil([&] { return GoodsCount() == goodsAfter && !QApplication::activeModalWidget(); }))
        << GoodsCount();
  }

  std::set<std::string> ShownTitles() {
    std::set<std::string> titles;
    const CGoodsListModel* model = List().VisibleModel();
    for (int row = 0; model && row < model->rowCount(); ++row) titles.insert(model->RowAt(row).data.Title().toString().toStdString());
    return titles;
  }
  std::set<std::string> ShopTitles(const std::string& approveStatus) {
    return shop().With([&](const marketsim::ShopData& data) {
      std::set<std::string> titles;
      for (const marketsim::Item& item : data.items)
        if (item.approveStatus == approveStatus) titles.insert(item.title);
      return titles;
    });
  }
  size_t ShopItemCount() {
    return shop().With([](const marketsim::ShopData& data) { return data.items.size(); });
  }
  std::string StateText(const void* key) {
    const CGoodsListModel* model = List().VisibleModel();
    const int row = model ? model->RowOf(key) : -1;
    if (row < 0) return "<no row>";
    return model->data(model->index(row, model->ColumnIndexOf(kFieldFlagTaobao)), Qt::DisplayRole).toString().toStdString();
  }

 private:
  std::vector<std::unique_ptr<QTimer>> modalActors_;
};

TEST_F(WindowRoad, LogInDownloadTheShopQueueOneRecordAndWatchItUploaded) {
  MakeProgramFrame();
  ASSERT_TRUE(PumpUntil([&] { return manager.HasTbProc(); }));

  // Log in through the quick-access menu's dialog.
  WhenModal<CTbLoginDlg>([](CTbLoginDlg& dialog) {
    dialog.findChild<QComboBox*>(QString::number(kIdLoginAccount))->setEditText(QString::fromUtf8(linktest::kSeller));
    dialog.findChild<QLineEdit*>(QString::number(kIdLoginPassword))->setText(QString::fromUtf8(linktest::kSellerPassword));
    dialog.accept();
  });
  frame->PostCommand(kCmdLogin);
  ASSERT_TRUE(PumpUntil([&] { return manager.IsLoggedIn() && manager.LoggedInAccount(); }));
  ASSERT_EQ(manager.Accounts().Current(), manager.LoggedInAccount());

  // The goods on sale, then those in stock, from the top bar; the rows come while the jobs run.
  Download(kCmdDownloadOnSale, ShopTitles("onsale").size());
  PumpUntil([&] { return ShownTitles() == ShopTitles("onsale"); });
  EXPECT_EQ(List().ListType(), kListAll);
  EXPECT_EQ(ShownTitles(), ShopTitles("onsale"));
  Download(kCmdDownloadInStock, ShopItemCount());
  PumpUntil([&] { return ShownTitles().size() == ShopItemCount(); });
  EXPECT_EQ(ShownTitles().size(), ShopItemCount());

  // The on-sale pane's and the in-stock pane's lists, as the panes ask the manager for them.
  manager.ShowGoodsList(kListOnSale, {}, {});
  PumpUntil([&] { return List().ListType() == kListOnSale && ShownTitles() == ShopTitles("onsale"); });
  EXPECT_EQ(List().ListType(), kListOnSale);
  EXPECT_EQ(ShownTitles(), ShopTitles("onsale"));
  EXPECT_EQ(List().CountText().toStdString(), "共 " + std::to_string(ShopTitles("onsale").size()) + " 条记录");
  EXPECT_EQ(Views().Pane().CaptionBar()->Theme().Part(kShowList)->Caption().toStdString(), "出售中的宝贝列表");
  manager.ShowGoodsList(kListInStock, {}, {});
  PumpUntil([&] { return List().ListType() == kListInStock && ShownTitles() == ShopTitles("instock"); });
  EXPECT_EQ(ShownTitles(), ShopTitles("instock"));
  EXPECT_EQ(StateText(List().VisibleModel()->RowAt(0).key), "淘宝同步待售");

  // A copy of an in-stock record as a new local record, queued for upload from the list.
  manager.ShowGoodsList(kListAll, {}, {});
  PumpUntil([&] { return List().ListType() == kListAll && ShownTitles().size() == ShopItemCount(); });
  const CGoodsListModel* all = List().VisibleModel();
  ASSERT_NE(all, nullptr);
  const int before = all->rowCount();
  List().RunRowCommand(kRowCopyAsNew, all->RowAt(0).key);
  PumpUntil([&] { return all->rowCount() == before + 1; });
  ASSERT_EQ(all->rowCount(), before + 1);
  EXPECT_EQ(boxes.Texts().back(), "宝贝已经保存成功！");
  const void* copy = all->RowAt(all->rowCount() - 1).key;
  EXPECT_EQ(StateText(copy), "新库存未上传");

  boxes.Answer({kIdYes});
  List().VisibleModel()->setData(all->index(all->RowOf(copy), 0), Qt::Checked, Qt::CheckStateRole);
  List().OnCommand(kQueueUpload);
  PumpUntil([&] { return StateText(copy) == "新库存准备上传"; });
  EXPECT_EQ(StateText(copy), "新库存准备上传");

  // The manager thread uploads it at its next turn (woken rather than waited for); the row follows.
  const size_t shopItems = ShopItemCount();
  ASSERT_TRUE(manager.PostTbMessage(kTbMsgReached, 0));
  EXPECT_TRUE(PumpUntil([&] { return StateText(copy) == "淘宝同步待售"; })) << StateText(copy);
  EXPECT_EQ(ShopItemCount(), shopItems + 1);
}

// An editor page that records what reaches it, and on which thread.
class RecordingEditor final : public CEditorPage {
 public:
  bool BeginEdit(EditMode, CTbMiniBtnBar*) override { return false; }
  bool SaveRecord() override { return true; }
  void UpdateButtons(CTbMiniBtnBar*) override {}
  void CancelEdit() override { calls.push_back(OnUi("CancelEdit")); }
  bool LeaveEditMode() override { return true; }
  bool IsEditing() const override { return false; }
  int64_t GoodsId() const override { return 0; }
  void ShowGoods(int64_t) override {}
  bool HoldsGoods(int64_t numIid) const override { return numIid == held; }
  void RefreshLists() override { calls.push_back(OnUi("RefreshLists")); }

  std::string OnUi(const char* call) const {
    return std::string(call) + (QThread::currentThread() == thread() ? "" : " off the user-interface thread");
  }
  std::vector<std::string> calls;
  std::atomic<int64_t> held{0};
};

TEST_F(WindowRoad, CallsFromTheCoresThreadsReachTheEditorAndTheListOnTheUserInterfaceThread) {
  RecordingEditor* editor = nullptr;
  MakeProgramFrame([&](const ShellServices&) {
    editor = new RecordingEditor;
    return CViewArea::Pages{editor, nullptr};
  });
  ASSERT_NE(editor, nullptr);
  editor->held = 524;
  bool holds = false;
  bool other = true;
  std::thread core([&] {
    holds = bridge->EditorHoldsGoods(524);
    other = bridge->EditorHoldsGoods(525);
    bridge->CancelEdit();
    bridge->RefreshEditorLists();
    bridge->ShowGoodsList(kListWaiting, {}, {});
  });
  core.join();
  EXPECT_TRUE(holds);
  EXPECT_FALSE(other);
  EXPECT_TRUE(editor->calls.empty()) << "queued, never run on the calling thread";
  PumpUntil([&] { return editor->calls.size() >= 2 && List().ListType() == kListWaiting; });
  EXPECT_EQ(editor->calls, (std::vector<std::string>{"CancelEdit", "RefreshLists"}));
  EXPECT_EQ(List().ListType(), kListWaiting);
  EXPECT_EQ(bridge->ShownListType(), kListWaiting);
  EXPECT_EQ(Views().Pane().CaptionBar()->Theme().Part(kShowList)->Caption().toStdString(), "等待上传宝贝列表");
}

}  // namespace
