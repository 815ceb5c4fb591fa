/*
 * Test helpers for the shell tests. ScriptedBoxes records every message box and answers it from a
 * queued script, then from a fallback value. OpenerRecorder writes a shell script named xdg-open
 * into a new temporary folder, puts that folder first on PATH, and on destruction restores PATH
 * and deletes the folder. ShellTest builds the bridge and the prompt in SetUp. It tears them down
 * in a fixed order after the manager and the frame, and MakeFrame gives the frame a fixed clock
 * and update hooks that tests can read and steer.
 */
#include "tests/ui/shell/shell_test_support.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/shell/main_window.h"
#include "velqor/ui/qt_text.h"

namespace shelltest {

namespace fs = std::filesystem;

// The box is recorded and the answer taken under the lock, but the hook runs after the lock is
// released. A hook that calls Boxes() or raises another box would otherwise block on this
// non-recursive mutex. Answers are used front first: after Answer({1, 2}, 7) the calls return 1,
// 2, then 7 every time.
int ScriptedBoxes::MessageBox(tstring_view text, tstring_view caption, unsigned type) {
  Box box{U8(text), U8(caption), type};
  std::function<void(const Box&)> hook;
  int answer;
  {
    std::lock_guard guard(lock_);
    boxes_.push_back(box);
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    } else {
      answer = otherwise_;
    }
    hook = hook_;
  }
  if (hook) hook(box);
  return answer;
}

// Any unused answers from an earlier script are dropped, not kept ahead of these.
void ScriptedBoxes::Answer(std::vector<int> answers, int otherwise) {
  std::lock_guard guard(lock_);
  answers_.assign(answers.begin(), answers.end());
  otherwise_ = otherwise;
}

void ScriptedBoxes::OnBox(std::function<void(const Box&)> hook) {
  std::lock_guard guard(lock_);
  hook_ = std::move(hook);
}

// A copy is returned under the lock, so a test can read it while another thread adds boxes.
std::vector<Box> ScriptedBoxes::Boxes() const {
  std::lock_guard guard(lock_);
  return boxes_;
}

std::vector<std::string> ScriptedBoxes::Texts() const {
  std::vector<std::string> texts;
  for (const Box& box : Boxes()) texts.push_back(box.text);
  return texts;
}

OpenerRecorder::OpenerRecorder(const std::string& extra) {
  // mkdtemp fills in the XXXXXX of this writable array in place and creates the folder.
  char pattern[] = "/tmp/velqor_opener_XXXXXX";
  folder_ = mkdtemp(pattern);
  const std::string script = folder_ + "/xdg-open";
  // The braces group `extra` (or ":", the shell's no-op, when it is empty) so its output is
  // appended to the record too. Then each argument gets its own line, and a "--" line closes the
  // call.
  std::ofstream(script) << "#!/bin/sh\n"
                        << "{ " << (extra.empty() ? std::string(":") : extra) << "; } >> \"" << folder_ << "/calls\"\n"
                        << "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done >> \"" << folder_
                        << "/calls\"\n"
                        << "echo -- >> \"" << folder_ << "/calls\"\n";
  ::chmod(script.c_str(), 0755);
  // An unset PATH is kept as the empty string, and the destructor restores that.
  const char* path = getenv("PATH");
  oldPath_ = path ? path : "";
  // The third argument 1 overwrites PATH, and the folder goes first so this xdg-open is found
  // before any other.
  setenv("PATH", (folder_ + ":" + oldPath_).c_str(), 1);
}

// PATH is restored before the folder is removed; a failed removal is ignored through the error
// code.
OpenerRecorder::~OpenerRecorder() {
  setenv("PATH", oldPath_.c_str(), 1);
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

// The record file is reread on every call. One call with one argument gives one line here, since
// the "--" separators are skipped.
std::vector<std::string> OpenerRecorder::Lines() const {
  std::vector<std::string> lines;
  std::ifstream calls(folder_ + "/calls");
  for (std::string line; std::getline(calls, line);)
    if (line != "--") lines.push_back(line);
  return lines;
}

// Five passes handle events posted by the handlers of earlier events, up to five rounds deep.
void PumpPosted() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

ShellTest::ShellTest() { ui_test::TestApplication(); }

// Same as the default fixture, except the manager gets a secret store in place of nullptr.
ShellTest::ShellTest(CSecretStore* secrets) : manager(secrets, BinFolder()) { ui_test::TestApplication(); }

void ShellTest::SetUp() {
  linktest::LinkTest::SetUp();
  bridge = std::make_unique<CUiBridge>();
  // The prompt shows its boxes through `boxes` and reaches the window through the bridge's queue,
  // so every box in a test is recorded and scripted.
  prompt = std::make_unique<CShellPrompt>(boxes, bridge->Queue());
}

void ShellTest::TearDown() {
  // The prompt is null when SetUp did not get as far as creating it.
  if (prompt) prompt->Abandon();
  // As the program stops: the manager (and its thread) before the windows it reports into.
  manager.Exit();
  // The frame goes before the pump, and the pump before the prompt and the bridge. Calls already
  // posted toward the frame are then drained while their targets still exist.
  frame.reset();
  PumpPosted();
  prompt.reset();
  bridge.reset();
  linktest::LinkTest::TearDown();
}

CMainFrame& ShellTest::MakeFrame(ShellAreas areas) {
  if (!areas.panes) {
    // The default pane factory keeps a pointer in `panes`; the widget is made with `parent`, so
    // the frame's widgets own it.
    areas.panes = [this](QWidget* parent, const ShellServices&) -> IPaneArea* {
      panes = new RecordingPanes(parent);
      return panes;
    };
  }
  FrameSetup setup{manager,
                   *bridge,
                   *prompt,
                   std::move(areas),
                   UpdateCheckHooks{[](AbortHandle) { return kUpdateUpToDate; }, nullptr},
                   u"2012022512303001",
                   BinFolder(),
                   [this] { return now; },
                   [this](int64_t seconds) {
                     // Each attempt to set the clock is recorded, and clockSettable decides
                     // whether it succeeds.
                     clockSettings.push_back(seconds);
                     return clockSettable;
                   }};
  frame = std::make_unique<CMainFrame>(std::move(setup));
  // Create comes before show, so the window is shown fully built.
  frame->Create();
  frame->show();
  return *frame;
}

CMainFrame& ShellTest::MakeQuietFrame() {
  CMainFrame& made = MakeFrame();
  // The start-up timer is found by its object name, the timer id. Stopping it keeps the start-up
  // job, and with it the manager thread, from running.
  if (auto* startup = made.MainWindow()->findChild<QTimer*>(QString::number(kTimerStartup))) startup->stop();
  PumpPosted();
  return made;
}

void ShellTest::LogInSeller() {
  // The link's log-in is expected to return 0 and OnLoggedIn 1; the flag is set between them, as
  // the log-in job does.
  ASSERT_EQ(manager.Link()->LoginWithCode(T(linktest::kSeller), T(linktest::kSellerPassword), u"", nullptr), 0);
  manager.SetLoggedInFlag(true);
  ASSERT_EQ(manager.OnLoggedIn(nullptr), 1);
}

}  // namespace shelltest
