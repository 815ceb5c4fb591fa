#pragma once
// The one object through which the core reaches the window: it implements every interface the
// core calls back (the manager's shell, the store view, the task view, the downloads' window).
// The application object owns it; it is made before the manager is initialised and destroyed only
// after the manager has exited, so no core thread ever calls a freed bridge.
//
// Threads: the core calls it from the user-interface thread, job workers and the manager thread.
// Whatever touches a widget runs on the user-interface thread: a call made there acts at once, a
// call from another thread copies what it needs and is queued (CUiCallQueue), in order. It never
// blocks a core thread on the user-interface thread. The goods-list, editor and task-view calls go
// straight to the view area, whose contract is the same (shell_seams.h). The widgets are reached
// through QPointers: a call for a widget that does not exist (yet or any more) does nothing.
#include <QPointer>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "velqor/link/auto_tasks.h"
#include "velqor/link/goods_downloader_entry.h"
#include "velqor/link/manager_shell.h"
#include "velqor/store/store_view.h"
#include "velqor/ui/shell/shell_seams.h"
#include "velqor/ui/ui_call_queue.h"

class CMainFrame;
class CVelqorWnd;

class CUiBridge final : public IManagerShell, public IStoreView, public IAutoTaskView, public IDownloadWindow {
 public:
  // Made on the user-interface thread.
  CUiBridge();
  ~CUiBridge();
  CUiBridge(const CUiBridge&) = delete;
  CUiBridge& operator=(const CUiBridge&) = delete;

  // The windows and areas, set on the user-interface thread as they come and go (null: gone).
  void SetFrame(CMainFrame* frame);
  void SetMainWindow(CVelqorWnd* window);
  void SetViewArea(IViewArea* views);
  void SetPaneArea(IPaneArea* panes);
  // Runs the modal log-in dialog; 1 when it logged in.
  void SetLoginDialog(std::function<int()> runLoginDialog) { runLoginDialog_ = std::move(runLoginDialog); }
  // Ends the program's event loop.
  void SetQuit(std::function<void()> quit) { quit_ = std::move(quit); }

  // Runs `call` on the user-interface thread: at once there, else queued in order.
  void OnUiThread(std::function<void()> call);
  CUiCallQueue& Queue() { return queue_; }

  // IManagerShell
  void PostCommand(int commandId) override;
  void PostQuit() override;
  int RunLoginDialog() override;
  void ShowMarketTime(int64_t offset) override;
  void ShowGoodsList(int type, const std::vector<int64_t>& shopDirs,
                     const std::vector<int64_t>& goodsClasses) override;

  // IStoreView
  void AddGoodsRow(tag_TbGoods* record) override;
  bool ReplaceGoodsRow(const tag_TbGoods* old, tag_TbGoods* record) override;
  void UpdateGoodsRow(tag_TbGoods* record) override;
  void RemoveGoodsRow(const tag_TbGoods* record) override;
  void ShowListType() override;
  bool EditorHoldsGoods(int64_t numIid) override;
  void CancelEdit() override;
  void RefreshEditorLists() override;
  void ReloadPaneTrees() override;
  void ShowGoodsCounts(const GoodsCountTexts& texts) override;
  void ShowAccountName(tstring_view name) override;
  void ShowStatusText(tstring_view text) override;
  void ClearStatusText(tstring_view shown) override;
  void RefillWaitingList() override;

  // IAutoTaskView
  void FillAutoTaskReport(const tag_TbAutoSet* set) override;
  void UpdateAutoTaskRow(const tag_TbAutoItem& task) override;

  // IDownloadWindow (the downloads call it on the user-interface thread)
  int RunStatusBarJob(IWaitEngine& job) override;
  int ShownListType() override;
  void ReloadClassTree() override;

 private:
  // The pane area, on the user-interface thread; null while there is none.
  IPaneArea* Panes() const { return panes_.load(); }
  IViewArea* Views() const { return views_.load(); }

  CUiCallQueue queue_;
  QPointer<CMainFrame> frame_;
  QPointer<CVelqorWnd> mainWindow_;
  std::atomic<IViewArea*> views_{nullptr};
  std::atomic<IPaneArea*> panes_{nullptr};
  std::function<int()> runLoginDialog_;
  std::function<void()> quit_;

  // The start-up load reports the counters once per record: only the latest texts are kept, and
  // one update is queued for however many arrive before it runs.
  std::mutex countsLock_;
  std::optional<GoodsCountTexts> latestCounts_;
};
