/*
 * Runs the local-warehouse pane. It has one tree whose three count items ShowCounts relabels, with
 * the goods classes below the local count. A command item cancels every queued upload of the
 * current account under a wait dialog. A click that maps to a goods list shows that list.
 */
#include "velqor/ui/panes/tb_on_library.h"

#include <QTreeWidget>

#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/ui/panes/pane_tree_fill.h"

CTbOnLibrary::CTbOnLibrary(PaneServices services, QWidget* parent)
    : CBrenquilShortcutBarPane(QStringLiteral("本地商品仓库"), parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("TbOnLibrary"));
}

void CTbOnLibrary::Build() {
  // The count labels read 0 until ShowCounts replaces them.
  QTreeWidget* tree = AddTree(QStringLiteral("本地宝贝"), 40);
  local_ = AddPaneItem(tree, nullptr, QStringLiteral("本地宝贝共计 0 件"), PaneItem::kLocalAll);
  waiting_ = AddPaneItem(tree, nullptr, QStringLiteral("等待上传宝贝共计 0 件"), PaneItem::kWaiting);
  failed_ = AddPaneItem(tree, nullptr, QStringLiteral("上传失败宝贝共计 0 件"), PaneItem::kFailed);
  AddPaneItem(tree, nullptr, QStringLiteral("取消所有上传任务"), PaneItem::kCancelAll);
  ReloadClasses();
}

void CTbOnLibrary::ReloadClasses() {
  // Needs Build to have run first, since local_ is the branch being filled.
  FillClassBranch(local_, ResMgr().GetUserCategories().get(), PaneItem::kLocalClass);
}

void CTbOnLibrary::ShowCounts(const QString& local, const QString& waiting, const QString& failed) {
  local_->setText(0, local);
  waiting_->setText(0, waiting);
  failed_->setText(0, failed);
}

void CTbOnLibrary::SelectAllGoods() {
  // Index 0 is the pane's only tree.
  UnfoldOnly(0);
  Tree(0)->setCurrentItem(local_);
  ShowGoodsList(services_, *GoodsListOf(PaneItem::kLocalAll, 0));
}

namespace {

// The cancels of a long queue, each redrawing its row, on the job's thread: the window keeps
// answering and shows how far they got. Once agreed to, the command runs to its end.
class CCancelUploadsJob final : public CWaitObject {
 public:
  CCancelUploadsJob(CUploadQueue& queue, tag_TbUser* account) : queue_(queue), account_(account) {}
  void OnInit(IWait& wait) override {
    CWaitObject::OnInit(wait);
    // Runs after the base's OnInit. The wait dialog then offers no cancel, so once started the
    // cancels run to their end; Run also ignores the stop event.
    wait.EnableCancel(false);
  }
  void Run(IWait& wait, platform::Event& /*stop*/) override { queue_.CancelQueuedUploads(account_, &wait); }

 private:
  CUploadQueue& queue_;
  tag_TbUser* account_;
};

}  // namespace

void CTbOnLibrary::CancelAllUploads() {
  CTbManager& manager = services_.manager;
  tag_TbUser* account = manager.Accounts().Current();
  // A refused confirmation starts no job.
  if (!manager.Queue().ConfirmCancelAll(account)) return;
  CCancelUploadsJob job(manager.Queue(), account);
  services_.window.jobs.RunWaitDialog(job);
}

void CTbOnLibrary::OnTreeClick(QTreeWidget*, QTreeWidgetItem* item) {
  const PaneItem role = RoleOf(item);
  if (const std::optional<GoodsListChoice> list = GoodsListOf(role, RowIdOf(item))) {
    ShowGoodsList(services_, *list);
  } else if (role == PaneItem::kCancelAll) {
    CancelAllUploads();
  }
}

// Right clicks do nothing in this pane.
void CTbOnLibrary::OnTreeRightClick(QTreeWidget*, QTreeWidgetItem*, const QPoint&) {}
