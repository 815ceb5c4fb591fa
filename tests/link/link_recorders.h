#pragma once
// The window's side of the core, played in tests by recorders: each takes the calls the core
// makes (from any thread) and keeps them, in order, for the test to read back.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"
#include "velqor/link/auto_tasks.h"
#include "velqor/link/manager_shell.h"
#include "velqor/store/store_view.h"

namespace linktest {

struct Box {
  tstring text;
  tstring caption;
  unsigned type = 0;
};

// Message boxes, each answered with `answer`.
class RecordingPrompt final : public IPrompt {
 public:
  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;
  std::vector<Box> Boxes() const;

  std::atomic<int> answer{kIdOk};

 private:
  mutable std::mutex lock_;
  std::vector<Box> boxes_;
};

// The store view: status texts, redrawn rows and goods-list refills are recorded; everything
// else is accepted silently.
class RecordingView final : public IStoreView {
 public:
  void AddGoodsRow(tag_TbGoods*) override {}
  bool ReplaceGoodsRow(const tag_TbGoods*, tag_TbGoods*) override { return true; }
  void UpdateGoodsRow(tag_TbGoods* record) override;
  void RemoveGoodsRow(const tag_TbGoods*) override {}
  void ShowListType() override;
  bool EditorHoldsGoods(int64_t) override { return false; }
  void CancelEdit() override {}
  void RefreshEditorLists() override {}
  void ReloadPaneTrees() override {}
  void ShowGoodsCounts(const GoodsCountTexts&) override {}
  void ShowAccountName(tstring_view) override {}
  void ShowStatusText(tstring_view text) override;
  // Recorded as an empty status text when the last one shown is `shown`, as the pane empties.
  void ClearStatusText(tstring_view shown) override;
  void RefillWaitingList() override {}

  // The status texts and redrawn rows in the order they came: "status <text>", "row <num_iid>".
  std::vector<tstring> Calls() const;
  // The status texts alone.
  std::vector<tstring> StatusTexts() const;
  // How often the goods list was shown again.
  int ListRefills() const;
  // Forgets everything recorded so far.
  void Clear();

 private:
  struct Call {
    bool status;  // else a redrawn row
    tstring text;
  };
  mutable std::mutex lock_;
  std::vector<Call> calls_;
  int listRefills_ = 0;
};

// The main window as the manager sees it.
class RecordingShell final : public IManagerShell {
 public:
  void PostCommand(int commandId) override;
  void PostQuit() override;
  int RunLoginDialog() override;
  void ShowMarketTime(int64_t offset) override;
  void ShowGoodsList(int type, const std::vector<int64_t>& shopDirs,
                     const std::vector<int64_t>& goodsClasses) override;

  // What the log-in dialog does when it runs (nothing by default, answering kIdCancel); its answer.
  void OnLoginDialog(std::function<int()> dialog);

  std::vector<int> Commands() const;
  int Quits() const;
  int LoginDialogs() const;
  std::vector<int64_t> MarketTimes() const;

 private:
  mutable std::mutex lock_;
  std::vector<int> commands_;
  int quits_ = 0;
  int loginDialogs_ = 0;
  std::function<int()> dialog_;
  std::vector<int64_t> marketTimes_;
};

// The task view: each fill is recorded as the number of tasks shown, none for an emptied view.
class RecordingTaskView final : public IAutoTaskView {
 public:
  void FillAutoTaskReport(const tag_TbAutoSet* set) override;
  void UpdateAutoTaskRow(const tag_TbAutoItem&) override {}

  std::vector<std::optional<size_t>> Fills() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::optional<size_t>> fills_;
};

}  // namespace linktest
