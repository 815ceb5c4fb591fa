// The editor page in its place: inside the view container, driven by the container's commands
// and its button strip; told by another thread that the record it edits is gone, or that its
// edit ends, without a widget touched off the user-interface thread; and the road of an edited
// item up to the marketplace through the manager thread.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <mutex>
#include "velqor/store/goods_file.h"
#include <thread>

#include "tests/ui/editor/detail_test_support.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/edit_list_ctrl.h"
#include "velqor/ui/editor/sku_dlg.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/caption_bar.h"
#include "velqor/ui/workspace/mini_button_bar.h"
#include "velqor/ui/workspace/tb_list.h"
#include "velqor/ui/workspace/tb_pane.h"

namespace editortest {
namespace {

using namespace workspace_ids;
using namespace editor_ids;

// Qt's complaints about objects used from a thread they do not belong to, while one lives.
class ThreadWarnings {
 public:
  ThreadWarnings() {
    Messages().clear();
    previous_ = qInstallMessageHandler(&Record);
  }
  ~ThreadWarnings() { qInstallMessageHandler(previous_); }
  std::vector<std::string> Seen() const {
    std::lock_guard guard(Lock());
    return Messages();
  }

 private:
  static void Record(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (!message.contains(QStringLiteral("thread"), Qt::CaseInsensitive)) return;
    std::lock_guard guard(Lock());
    Messages().push_back(message.toStdString());
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }
  QtMessageHandler previous_ = nullptr;
};

class TbDetailPaneTest : public DetailTest {
 protected:
  // Selects the list's row of the goods (its title), once the feed delivered the rows.
  void SelectInList(const tag_TbGoods* record) {
    const QString title = QString::fromStdU16String(record->title);
    CReportView* report = nullptr;
    int row = -1;
    ASSERT_TRUE(PumpUntil([&] {
      feed.Drain();
      report = Pane().List()->VisibleReport();
      for (int r = 0; report && r < report->model()->rowCount(); ++r)
        for (int column = 0; column < report->model()->columnCount() && row < 0; ++column)
          if (report->model()->index(r, column).data().toString() == title) row = r;
      return row >= 0;
    }));
    report->selectionModel()->select(report->model()->index(row, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // A button of the strip clicked; its command reaches the container.
  void Strip(int id) {
    QToolButton* button = Pane().ButtonBar()->Button(id);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
    Pump();
  }
  bool StripEnabled(int id) { return Pane().ButtonBar()->Button(id)->isEnabled(); }
  void WaitForLoad() { ASSERT_TRUE(PumpUntil([this] { return !page->LoadTimer().isActive(); })); }
};

TEST_F(TbDetailPaneTest, TheContainersCommandsShowEditSaveAndCancel) {
  tag_TbGoods* stored = StoreDownloaded(kFirstItem);
  const int64_t id = stored->numIidNumber;
  const std::string title = U8(stored->title);
  SelectInList(stored);
  Pane().HandleCommand(kShowDetail);
  EXPECT_EQ(Pane().VisibleView(), page);
  WaitForLoad();
  EXPECT_EQ(Text(kIdTitle), title);
  EXPECT_TRUE(StripEnabled(kEdit));
  EXPECT_TRUE(StripEnabled(kNew));
  EXPECT_FALSE(StripEnabled(kSave));
  EXPECT_FALSE(StripEnabled(kCancel));

  // Edited, then cancelled: read again as stored.
  Strip(kEdit);
  EXPECT_TRUE(page->IsEditing());
  EXPECT_FALSE(StripEnabled(kEdit));
  EXPECT_FALSE(StripEnabled(kNew));
  EXPECT_TRUE(StripEnabled(kSave));
  Type(kIdTitle, "取消的改动");
  Strip(kCancel);
  EXPECT_FALSE(page->IsEditing());
  WaitForLoad();
  EXPECT_EQ(Text(kIdTitle), title);
  EXPECT_TRUE(Find<QLineEdit>(kIdTitle)->isReadOnly());

  // Leaving while editing asks; Cancel keeps the editor, editing, with its button selected.
  Strip(kEdit);
  Type(kIdTitle, "保存的改动");
  prompt.answer = kIdCancel;
  Pane().HandleCommand(kShowList);
  EXPECT_EQ(Pane().VisibleView(), page);
  EXPECT_TRUE(page->IsEditing());
  EXPECT_TRUE(Pane().CaptionBar()->Theme().Part(kShowDetail)->Has(CCaptionBarThemePart::kSelected));
  EXPECT_EQ(U8(prompt.Boxes().back().text), "当前正在修改记录，要保存吗？");

  // Saved through the strip; the description page takes the goods; the list is left freely.
  Strip(kSave);
  EXPECT_FALSE(page->IsEditing());
  EXPECT_TRUE(StripEnabled(kEdit));
  EXPECT_EQ(U8(Stored(id)->title), "保存的改动");
  EXPECT_EQ(Stored(id)->uploadState, 6);
  EXPECT_EQ(Pane().Description()->GoodsId(), id);
  const size_t boxes = prompt.Boxes().size();
  Pane().HandleCommand(kShowList);
  EXPECT_EQ(Pane().VisibleView(), Pane().List());
  EXPECT_EQ(prompt.Boxes().size(), boxes);

  // The list's "新增": the editor opens on a new record without loading the selection.
  Pane().HandleCommand(kNewGoods);
  EXPECT_EQ(Pane().VisibleView(), page);
  EXPECT_TRUE(page->IsEditing());
  EXPECT_EQ(page->GoodsId(), 0);
  EXPECT_EQ(Text(kIdTitle), "");
  Pump();
  EXPECT_FALSE(page->LoadTimer().isActive());
  Strip(kCancel);
  EXPECT_FALSE(page->IsEditing());
  EXPECT_EQ(Text(kIdTitle), "");
  EXPECT_FALSE(StripEnabled(kEdit));
}

TEST_F(TbDetailPaneTest, ARemovalOnAnotherThreadEndsTheEditOnTheUserInterfaceThread) {
  tag_TbGoods* stored = StoreDownloaded(kFirstItem);
  const int64_t id = stored->numIidNumber;
  Show(id);
  ASSERT_TRUE(page->BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  Type(kIdTitle, "正在编辑");
  EXPECT_TRUE(page->HoldsGoods(id));
  EXPECT_FALSE(page->HoldsGoods(id + 1));

  ThreadWarnings warnings;
  std::thread remover([&] { EXPECT_EQ(manager.Goods().RemoveGoods(seller, stored, true), 1); });
  remover.join();
  // Told, warned, and not yet changed: the page acts on its own thread.
  EXPECT_EQ(U8(prompt.Boxes().back().text), "当前编辑的数据已被外部修改，暂时无法保存，数据将会重新载入。");
  EXPECT_TRUE(page->IsEditing());
  ASSERT_TRUE(PumpUntil([this] { return !page->IsEditing(); }));
  EXPECT_TRUE(Find<QLineEdit>(kIdTitle)->isReadOnly());
  // Read again: the record is gone, so the form is empty and holds nothing.
  ASSERT_TRUE(PumpUntil([this] { return !page->LoadTimer().isActive(); }));
  EXPECT_EQ(Text(kIdTitle), "");
  EXPECT_EQ(page->GoodsId(), 0);
  EXPECT_FALSE(page->HoldsGoods(id));
  EXPECT_EQ(warnings.Seen(), std::vector<std::string>{});
}

TEST_F(TbDetailPaneTest, CancelAndRefreshFromAnotherThreadRunOnTheUserInterfaceThread) {
  tag_TbGoods* stored = StoreDownloaded(kSecondItem);
  const std::string title = U8(stored->title);
  Show(stored->numIidNumber);
  ASSERT_TRUE(page->BeginEdit(CEditorPage::EditMode::kEdit, nullptr));
  Type(kIdTitle, "不会保存");
  ASSERT_TRUE(ResMgr().AddPostageTemplate(seller->name, 5200009, T("新模板"), std::nullopt));

  ThreadWarnings warnings;
  std::thread caller([this] {
    storeView.CancelEdit();
    storeView.RefreshEditorLists();
  });
  caller.join();
  EXPECT_TRUE(page->IsEditing());
  ASSERT_TRUE(PumpUntil([this] { return !page->IsEditing() && !page->LoadTimer().isActive(); }));
  EXPECT_EQ(Text(kIdTitle), title);
  EXPECT_GE(Find<QComboBox>(kIdPostage)->findText(QStringLiteral("新模板")), 1);
  EXPECT_EQ(warnings.Seen(), std::vector<std::string>{});
}

TEST_F(TbDetailPaneTest, AnEditedItemGoesUpWithItsChangeAndItsUntouchedFields) {
  tag_TbGoods* stored = StoreDownloaded(kFirstItem);
  const int64_t id = stored->numIidNumber;
  const std::string description = U8(GetGoodsDesc(*stored));
  const marketsim::Item before = *ShopItem(kFirstItem);
  SelectInList(stored);
  Pane().HandleCommand(kShowDetail);
  WaitForLoad();
  Strip(kEdit);
  Type(kIdTitle, "云裳 2012春装新款 雪纺连衣裙 改");
  CEditListModel& skus = page->SkuPage().SkuList().Model();
  const int priceColumn = static_cast<int>(page->SkuPage().Table().Tabs().size());
  ASSERT_TRUE(skus.setData(skus.index(1, priceColumn), QStringLiteral("139.00")));
  Strip(kSave);
  tag_TbGoods* saved = Stored(id);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->uploadState, 6);

  ASSERT_EQ(manager.Queue().QueueGoodsUpload(seller, saved), 1);
  ASSERT_TRUE(manager.StartTbProc());
  ASSERT_TRUE(PumpUntil([this] { return QueueWorkedOff(*seller); }));
  manager.StopTbProc();
  EXPECT_EQ(Stored(id)->uploadState, 4) << U8(Stored(id)->failed_reason);
  EXPECT_GE(GatewayCalls("taobao.item.update"), 1u);

  const marketsim::Item after = *ShopItem(kFirstItem);
  EXPECT_EQ(after.title, "云裳 2012春装新款 雪纺连衣裙 改");
  ASSERT_EQ(after.skus.size(), before.skus.size());
  for (size_t i = 0; i < after.skus.size(); ++i) {
    EXPECT_EQ(after.skus[i].skuId, before.skus[i].skuId) << i;
    EXPECT_EQ(after.skus[i].price, i == 1 ? "139.00" : before.skus[i].price) << i;
    EXPECT_EQ(after.skus[i].quantity, before.skus[i].quantity) << i;
    EXPECT_EQ(after.skus[i].outerId, before.skus[i].outerId) << i;
  }
  ExpectUntouchedItemFields(before, after);
  // The description went up as the store holds it.
  EXPECT_EQ(after.desc, description);
}

}  // namespace
}  // namespace editortest
