#include "velqor/ui/shell/ui_bridge.h"

#include <utility>

#include "velqor/ui/shell/main_frame.h"
#include "velqor/ui/shell/main_window.h"

CUiBridge::CUiBridge() = default;

CUiBridge::~CUiBridge() = default;

void CUiBridge::SetFrame(CMainFrame* frame) { frame_ = frame; }

void CUiBridge::SetMainWindow(CVelqorWnd* window) { mainWindow_ = window; }

void CUiBridge::SetViewArea(IViewArea* views) { views_.store(views); }

void CUiBridge::SetPaneArea(IPaneArea* panes) { panes_.store(panes); }

void CUiBridge::OnUiThread(std::function<void()> call) { queue_.Post(std::move(call)); }

// ---- IManagerShell ----

void CUiBridge::PostCommand(int commandId) {
  OnUiThread([this, commandId] {
    if (frame_) frame_->PostCommand(commandId);
  });
}

void CUiBridge::PostQuit() {
  // Queued also on the user-interface thread: the manager asks while its message box may still be
  // open, and the program ends only once that has closed.
  QMetaObject::invokeMethod(
      &queue_,
      [this] {
        if (quit_) quit_();
      },
      Qt::QueuedConnection);
}

int CUiBridge::RunLoginDialog() {
  // Modal: only the user-interface thread can run it.
  if (!queue_.OnUiThread() || !runLoginDialog_) return 0;
  return runLoginDialog_();
}

void CUiBridge::ShowMarketTime(int64_t offset) {
  OnUiThread([this, offset] {
    if (frame_) frame_->ShowMarketTime(offset);
  });
}

void CUiBridge::ShowGoodsList(int type, const std::vector<int64_t>& shopDirs, const std::vector<int64_t>& goodsClasses) {
  if (IViewArea* views = Views()) views->ShowGoodsList(type, shopDirs, goodsClasses);
}

// ---- IStoreView: the goods list and the editor belong to the view area ----

void CUiBridge::AddGoodsRow(tag_TbGoods* record) {
  if (IViewArea* views = Views()) views->AddGoodsRow(record);
}

bool CUiBridge::ReplaceGoodsRow(const tag_TbGoods* old, tag_TbGoods* record) {
  IViewArea* views = Views();
  return views && views->ReplaceGoodsRow(old, record);
}

void CUiBridge::UpdateGoodsRow(tag_TbGoods* record) {
  if (IViewArea* views = Views()) views->UpdateGoodsRow(record);
}

void CUiBridge::RemoveGoodsRow(const tag_TbGoods* record) {
  if (IViewArea* views = Views()) views->RemoveGoodsRow(record);
}

void CUiBridge::ShowListType() {
  if (IViewArea* views = Views()) views->ShowListType();
}

bool CUiBridge::EditorHoldsGoods(int64_t numIid) {
  IViewArea* views = Views();
  return views && views->EditorHoldsGoods(numIid);
}

void CUiBridge::CancelEdit() {
  if (IViewArea* views = Views()) views->CancelEdit();
}

void CUiBridge::RefreshEditorLists() {
  if (IViewArea* views = Views()) views->RefreshEditorLists();
}

void CUiBridge::RefillWaitingList() {
  if (IViewArea* views = Views()) views->RefillWaitingList();
}

// ---- IStoreView: panes and status bar, on the user-interface thread ----

void CUiBridge::ReloadPaneTrees() {
  OnUiThread([this] {
    if (IPaneArea* panes = Panes()) panes->ReloadPaneTrees();
  });
}

void CUiBridge::ShowGoodsCounts(const GoodsCountTexts& texts) {
  bool queued = false;
  {
    std::lock_guard guard(countsLock_);
    queued = latestCounts_.has_value();
    latestCounts_ = texts;
  }
  if (queued) return;
  // Shown at the next turn of the event loop, from whichever thread: a command over many checked
  // rows changes the counts once per record, and drawing the pane's texts each time (the tree
  // measures its column anew) froze the window for seconds. Only the last texts matter.
  QMetaObject::invokeMethod(
      &queue_,
      [this] {
        std::optional<GoodsCountTexts> latest;
        {
          std::lock_guard guard(countsLock_);
          latest.swap(latestCounts_);
        }
        if (!latest) return;
        if (IPaneArea* panes = Panes()) panes->ShowGoodsCounts(*latest);
      },
      Qt::QueuedConnection);
}

void CUiBridge::ShowAccountName(tstring_view name) {
  OnUiThread([this, name = tstring(name)] {
    if (mainWindow_) mainWindow_->SetAccountPaneText(name);
  });
}

void CUiBridge::ShowStatusText(tstring_view text) {
  OnUiThread([this, text = tstring(text)] {
    if (mainWindow_) mainWindow_->SetStatusText(text);
  });
}

void CUiBridge::ClearStatusText(tstring_view shown) {
  OnUiThread([this, shown = tstring(shown)] {
    if (mainWindow_) mainWindow_->ClearStatusText(shown);
  });
}

// ---- IAutoTaskView ----

void CUiBridge::FillAutoTaskReport(const tag_TbAutoSet* set) {
  if (IViewArea* views = Views()) views->FillAutoTaskReport(set);
}

void CUiBridge::UpdateAutoTaskRow(const tag_TbAutoItem& task) {
  if (IViewArea* views = Views()) views->UpdateAutoTaskRow(task);
}

// ---- IDownloadWindow ----

int CUiBridge::RunStatusBarJob(IWaitEngine& job) {
  if (!queue_.OnUiThread() || !mainWindow_) return 0;
  return mainWindow_->RunStatusBarJob(job);
}

int CUiBridge::ShownListType() {
  IViewArea* views = Views();
  return views ? views->ShownListType() : 0;
}

void CUiBridge::ReloadClassTree() {
  OnUiThread([this] {
    if (IPaneArea* panes = Panes()) panes->ReloadClassTree();
  });
}
