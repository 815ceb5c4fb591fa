#pragma once
// What the shell's tests share: message boxes answered from a script, a recording desktop opener
// ("xdg-open" first on PATH, writing each call's argument to a file), an event pump that waits on
// a condition, and a fixture with the real plug-in and the in-process simulator over a temporary
// store (link_fixture.h) plus a manager and the bridge, from which a test makes the main frame.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/link/link_fixture.h"
#include "tests/ui/ui_test_app.h"
#include "velqor/foundation/prompt.h"
#include "velqor/link/tb_manager.h"
#include "velqor/ui/shell/main_frame.h"
#include "velqor/ui/shell/shell_prompt.h"
#include "velqor/ui/shell/shell_seams.h"
#include "velqor/ui/shell/ui_bridge.h"

namespace shelltest {

using linktest::T;
using linktest::U8;

struct Box {
  std::string text;  // UTF-8
  std::string caption;
  unsigned type = 0;
};

// Boxes answered from a script (then with `otherwise`), each recorded; any thread.
class ScriptedBoxes final : public IPrompt {
 public:
  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;
  void Answer(std::vector<int> answers, int otherwise = kIdOk);
  // Runs on the user-interface thread while a box is "shown" (a test closes a dialog there).
  void OnBox(std::function<void(const Box&)> hook);
  std::vector<Box> Boxes() const;
  std::vector<std::string> Texts() const;

 private:
  mutable std::mutex lock_;
  std::vector<Box> boxes_;
  std::deque<int> answers_;
  int otherwise_ = kIdOk;
  std::function<void(const Box&)> hook_;
};

// Puts a recording "xdg-open" first on PATH; each call appends its arguments, one per line, and
// a line "--" to the record. `extra` is a shell line the recorder runs first (its output goes to
// the record too).
class OpenerRecorder {
 public:
  explicit OpenerRecorder(const std::string& extra = "");
  ~OpenerRecorder();
  // The arguments of every call so far (without the "--" lines).
  std::vector<std::string> Lines() const;
  std::string Folder() const { return folder_; }

 private:
  std::string folder_;
  std::string oldPath_;
};

using ui_test::PumpUntil;
// Processes the events already posted.
void PumpPosted();

// The areas played by recorders: the pane area records its calls by name.
class RecordingPanes final : public QWidget, public IPaneArea {
 public:
  explicit RecordingPanes(QWidget* parent) : QWidget(parent) {}
  QWidget* Widget() override { return this; }
  void ReloadPaneTrees() override { calls.push_back("ReloadPaneTrees"); }
  void ShowGoodsCounts(const GoodsCountTexts& texts) override {
    calls.push_back("ShowGoodsCounts");
    counts.push_back(texts);
  }
  void ReloadClassTree() override { calls.push_back("ReloadClassTree"); }
  void ShowLocalGoodsPane() override { calls.push_back("ShowLocalGoodsPane"); }
  void DownloadPostages() override { calls.push_back("DownloadPostages"); }
  void DownloadShopCategories() override { calls.push_back("DownloadShopCategories"); }

  std::vector<std::string> calls;  // user-interface thread only
  std::vector<GoodsCountTexts> counts;
};

// The real plug-in and simulator, a manager of the build's program folder, the bridge and the
// window's prompt over scripted boxes. MakeFrame builds the main frame as the program does.
class ShellTest : public linktest::LinkTest {
 protected:
  ShellTest();
  // The manager with a secret store for remembered passwords (it outlives the test).
  explicit ShellTest(CSecretStore* secrets);
  void SetUp() override;
  void TearDown() override;

  // The main frame, created (the manager started through its main window) and shown; the pane
  // area is `panes` unless areas are given.
  CMainFrame& MakeFrame(ShellAreas areas = {});
  // The same without the start-up job and the manager thread, for tests of the windows alone.
  CMainFrame& MakeQuietFrame();
  // The seller logged in through the manager's link, as the log-in job does it.
  void LogInSeller();

  CTbManager manager{nullptr, BinFolder()};
  std::unique_ptr<CUiBridge> bridge;
  ScriptedBoxes boxes;
  std::unique_ptr<CShellPrompt> prompt;
  std::unique_ptr<CMainFrame> frame;
  RecordingPanes* panes = nullptr;  // owned by the frame's splitter
  int64_t now = 1330144230;         // the frame's clock
  std::vector<int64_t> clockSettings;  // what the frame's clock command tried to set
  bool clockSettable = false;
};

}  // namespace shelltest
