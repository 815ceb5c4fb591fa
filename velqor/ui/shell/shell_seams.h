#pragma once
// Where the main window meets the areas that later rounds build: the view area at the right of the
// splitter (goods list, editor, description builder), the pane area at its left (the shortcut
// bar's panes), and the dialogs the command dispatcher opens. Each is a small interface with a
// stand-in that does nothing (a dialog stand-in answers "cancelled"); the areas replace the
// stand-ins through the factories the main window is given, without touching the shell.
//
// The main window hands every area the services it offers (ShellServices), so an area never
// includes the shell's headers: the shell may depend on an area's library, never the reverse.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/link/auto_tasks.h"
#include "velqor/link/goods_item.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/store_view.h"
#include "velqor/ui/download_choices.h"

// Runs a job in the main window's status bar, one at a time; 0 refused (one runs already),
// 1 finished, 2 cancelled. User-interface thread only.
class IStatusBarJobRunner {
 public:
  virtual int RunStatusBarJob(IWaitEngine& job) = 0;

 protected:
  ~IStatusBarJobRunner() = default;
};

// What the main window offers the areas. Each reference lives as long as the main window.
struct ShellServices {
  IStatusBarJobRunner& statusBarJobs;  // the status bar's job runner
  IPrompt& prompt;                     // message boxes, from any thread
  IFileChooser& files;                 // file and folder dialogs (user-interface thread)
  IJobRunner& jobs;                    // the modal wait dialogs (user-interface thread)
  // Posts a command to the frame, as a button does (user-interface thread): it reaches the main
  // window, the frame and the dispatcher in their order.
  std::function<void(int commandId)> postCommand;
};

// The view area: the view container with the goods list, the editor and the description builder.
//
// Contract of every call but Widget: it is made on whatever thread the core calls the bridge on
// (the user-interface thread, a job's worker, the manager thread). The implementation copies what
// it needs on the calling thread (a record may be freed or changed right after the call returns),
// never blocks, and never touches a widget off the user-interface thread: it queues the change
// (CUiCallQueue) and batches bursts itself. Answers needed at once (ReplaceGoodsRow,
// EditorHoldsGoods, ShownListType) come from state that is safe to read on any thread.
class IViewArea {
 public:
  virtual ~IViewArea() = default;
  // The area's widget, placed at the splitter's right (user-interface thread).
  virtual QWidget* Widget() = 0;

  // The goods list (the store view's calls).
  virtual void AddGoodsRow(tag_TbGoods* record) = 0;
  virtual bool ReplaceGoodsRow(const tag_TbGoods* old, tag_TbGoods* record) = 0;
  virtual void UpdateGoodsRow(tag_TbGoods* record) = 0;
  virtual void RemoveGoodsRow(const tag_TbGoods* record) = 0;
  virtual void ShowListType() = 0;
  virtual void RefillWaitingList() = 0;
  // The list type the goods list shows (the downloads ask).
  virtual int ShownListType() = 0;
  // Shows the goods list and, when it is then the shown view, switches it to the list type with
  // the two filters.
  virtual void ShowGoodsList(int type, const std::vector<int64_t>& shopDirs,
                             const std::vector<int64_t>& goodsClasses) = 0;

  // The goods editor.
  virtual bool EditorHoldsGoods(int64_t numIid) = 0;
  virtual void CancelEdit() = 0;
  virtual void RefreshEditorLists() = 0;

  // The scheduled-task view: the set and the task change on the manager thread right after.
  virtual void FillAutoTaskReport(const tag_TbAutoSet* set) = 0;
  virtual void UpdateAutoTaskRow(const tag_TbAutoItem& task) = 0;
};

// The pane area: the shortcut bar with the on-sale, local-goods and management panes. Every call
// but Widget is made on the user-interface thread only: the bridge queues what arrives from other
// threads, and hands a burst of counter texts over as one call with the latest texts.
class IPaneArea {
 public:
  virtual ~IPaneArea() = default;
  virtual QWidget* Widget() = 0;

  // After a change of account: the on-sale and management panes' trees read again.
  virtual void ReloadPaneTrees() = 0;
  virtual void ShowGoodsCounts(const GoodsCountTexts& texts) = 0;
  // The management pane's tree of goods classes read again.
  virtual void ReloadClassTree() = 0;
  // The local-goods pane selected, with all its goods shown.
  virtual void ShowLocalGoodsPane() = 0;
  // The management pane's postage-template and shop-category downloads.
  virtual void DownloadPostages() = 0;
  virtual void DownloadShopCategories() = 0;
};

// The dialogs the dispatcher opens, each modal over `parent`; nothing when cancelled.
class IDownloadDialogs {
 public:
  virtual ~IDownloadDialogs() = default;
  virtual std::optional<GetListChoices> RunGetList(QWidget* parent) = 0;
  virtual std::optional<SampleChoices> RunSample(QWidget* parent) = 0;
  virtual std::optional<SampleShopChoices> RunSampleShop(QWidget* parent) = 0;
  virtual std::optional<CollectChoices> RunCollect(QWidget* parent) = 0;
};

// How the main window makes its areas; the widgets are parented into the splitter by the main
// window, and the area objects live as long as it does.
using ViewAreaFactory = std::function<IViewArea*(QWidget* parent, const ShellServices& services)>;
using PaneAreaFactory = std::function<IPaneArea*(QWidget* parent, const ShellServices& services)>;
using DownloadDialogsFactory = std::function<std::unique_ptr<IDownloadDialogs>(const ShellServices& services)>;

struct ShellAreas {
  ViewAreaFactory views;
  PaneAreaFactory panes;
  DownloadDialogsFactory dialogs;
};

// The stand-ins: an empty widget each, every call does nothing, and every dialog is cancelled.
// A test's recorder starts from the empty view area and overrides only what it records.
class CEmptyViewArea : public QWidget, public IViewArea {
 public:
  explicit CEmptyViewArea(QWidget* parent = nullptr) : QWidget(parent) {}
  QWidget* Widget() override { return this; }
  void AddGoodsRow(tag_TbGoods*) override {}
  bool ReplaceGoodsRow(const tag_TbGoods*, tag_TbGoods*) override { return false; }
  void UpdateGoodsRow(tag_TbGoods*) override {}
  void RemoveGoodsRow(const tag_TbGoods*) override {}
  void ShowListType() override {}
  void RefillWaitingList() override {}
  int ShownListType() override { return 0; }
  void ShowGoodsList(int, const std::vector<int64_t>&, const std::vector<int64_t>&) override {}
  bool EditorHoldsGoods(int64_t) override { return false; }
  void CancelEdit() override {}
  void RefreshEditorLists() override {}
  void FillAutoTaskReport(const tag_TbAutoSet*) override {}
  void UpdateAutoTaskRow(const tag_TbAutoItem&) override {}
};

class CEmptyPaneArea final : public QWidget, public IPaneArea {
 public:
  explicit CEmptyPaneArea(QWidget* parent = nullptr) : QWidget(parent) {}
  QWidget* Widget() override { return this; }
  void ReloadPaneTrees() override {}
  void ShowGoodsCounts(const GoodsCountTexts&) override {}
  void ReloadClassTree() override {}
  void ShowLocalGoodsPane() override {}
  void DownloadPostages() override {}
  void DownloadShopCategories() override {}
};

class CNoDownloadDialogs final : public IDownloadDialogs {
 public:
  std::optional<GetListChoices> RunGetList(QWidget*) override { return std::nullopt; }
  std::optional<SampleChoices> RunSample(QWidget*) override { return std::nullopt; }
  std::optional<SampleShopChoices> RunSampleShop(QWidget*) override { return std::nullopt; }
  std::optional<CollectChoices> RunCollect(QWidget*) override { return std::nullopt; }
};

// The areas of this round: the stand-ins above.
ShellAreas StandInAreas();
