#pragma once
// What the manager tests share: the window's side played by recorders (link_recorders.h: commands,
// quit, the log-in dialog, the marketplace time, status texts, task-view fills, message boxes), and
// a fixture with a manager initialised against the real plug-in and the simulator (link_fixture.h).
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "tests/link/link_fixture.h"
#include "tests/link/link_recorders.h"
#include "velqor/foundation/headless_wait.h"
#include "platform/event.h"
#include "velqor/link/manager_shell.h"
#include "velqor/link/tb_manager.h"

namespace managertest {

using linktest::Box;
using linktest::RecordingPrompt;
using linktest::RecordingShell;
using linktest::RecordingTaskView;
using linktest::RecordingView;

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
  // For a wait until the account's upload queue is worked off by the running manager thread: true
  // once the queue is empty; otherwise the thread is woken for its next turn (unless a wake is
  // still on its way), so that its turns, one entry each, follow each other at once rather than
  // after the thread's pause between turns.
  bool QueueWorkedOff(tag_TbUser& account);

  RecordingShell shell;
  RecordingView view;
  RecordingTaskView tasks;
  RecordingPrompt prompt;
  CHeadlessWait jobs;
  CTbManager manager{nullptr, BinFolder()};

 private:
  std::shared_ptr<platform::Event> turnAsked_;  // set once the last wake was handled
};

}  // namespace managertest
