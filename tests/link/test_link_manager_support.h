#pragma once
// What the manager tests share: the window's side played by recorders (commands, quit, the log-in
// dialog, the marketplace time, status texts, task-view fills, message boxes), and a fixture with
// a manager initialised against the real plug-in and the simulator (link_fixture.h).
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "tests/link/link_fixture.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/link/manager_shell.h"
#include "velqor/link/tb_manager.h"

namespace managertest {

// The main window as the manager sees it. Calls come from any thread.
class RecordingShell final : public IManagerShell {
 public:
  void PostCommand(int commandId) override;
  void PostQuit() override;
  int RunLoginDialog() override;
  void ShowMarketTime(int64_t offset) override;
  void ShowGoodsList(int type, const std::vector<int64_t>& shopDirs,
                     const std::vector<int64_t>& goodsClasses) override;

  // What the log-in dialog does when it runs (nothing by default); its answer.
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

// The store view: status texts are recorded, everything else is accepted silently.
class RecordingView final : public IStoreView {
 public:
  void AddGoodsRow(tag_TbGoods*) override {}
  bool ReplaceGoodsRow(const tag_TbGoods*, tag_TbGoods*) override { return true; }
  void UpdateGoodsRow(tag_TbGoods*) override {}
  void RemoveGoodsRow(const tag_TbGoods*) override {}
  void ShowListType() override {}
  bool EditorHoldsGoods(int64_t) override { return false; }
  void CancelEdit() override {}
  void RefreshEditorLists() override {}
  void ReloadPaneTrees() override {}
  void ShowGoodsCounts(const GoodsCountTexts&) override {}
  void ShowAccountName(tstring_view) override {}
  void ShowStatusText(tstring_view text) override;
  void RefillWaitingList() override {}

  std::vector<tstring> StatusTexts() const;

 private:
  mutable std::mutex lock_;
  std::vector<tstring> statusTexts_;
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

struct Box {
  tstring text;
  tstring caption;
  unsigned type = 0;
};

class RecordingPrompt final : public IPrompt {
 public:
  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;
  std::vector<Box> Boxes() const;

 private:
  mutable std::mutex lock_;
  std::vector<Box> boxes_;
};

// A manager bound to the build's plug-in, with the recorders as its window, over the fixture's
// store and simulator. Exited in TearDown, before the simulator stops.
class ManagerTest : public linktest::LinkTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The seller logged in through the manager's link as the log-in job does it: the link logs in,
  // the flag is set, the steps after the log-in run.
  void LogInThroughManager();
  // The manager's account of the seller (made current when needed).
  tag_TbUser& SellerAccount();
  // A new record of the seller's account, added to the manager's store and queued for upload.
  tag_TbGoods* QueueNewGoods();
  // The gateway requests for the method so far.
  size_t GatewayCalls(const std::string& method) const;

  RecordingShell shell;
  RecordingView view;
  RecordingTaskView tasks;
  RecordingPrompt prompt;
  CHeadlessWait jobs;
  CTbManager manager{nullptr, BinFolder()};
};

}  // namespace managertest
