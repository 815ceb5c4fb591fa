#pragma once
// Jobs: every long operation (loading the store, downloads, imports and exports, backups, batch
// changes, log-in, picture transfers) is an IWaitEngine. It is prepared with OnInit, runs on a
// worker thread of its own with Run, reports through IWait (IWait2 with a second bar and a detail
// line), and returns early once its stop event is set. A runner shows it (a wait dialog, the
// status bar, or the headless runner of the tests) and answers 1 when it finished, 2 when it was
// cancelled.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/event.h"
#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"

class IWait2;

class IWait {
 public:
  // A message box owned by the wait user interface; returns the button (prompt.h).
  virtual int MessageBox(tstring_view text, tstring_view caption, unsigned type) = 0;
  virtual void SetText(tstring_view text) = 0;
  // Range of the progress bar; with `reset` its position becomes 0.
  virtual void SetRange(int low, int high, bool reset) = 0;
  virtual void SetPos(int position) = 0;
  virtual void EnableCancel(bool enable) = 0;
  // The same object's second bar and detail line; null when it has none, and a job written for
  // two bars then reports through the first only.
  virtual IWait2* GetWait2() = 0;

 protected:
  ~IWait() = default;
};

class IWait2 : public IWait {
 public:
  virtual void SetRange2(int low, int high, bool reset) = 0;
  virtual void SetPos2(int position) = 0;
  virtual void ShowDetail(bool show) = 0;
  virtual void SetDetailText(tstring_view text) = 0;

 protected:
  ~IWait2() = default;
};

class IWaitEngine {
 public:
  virtual ~IWaitEngine() = default;
  // Prepares the job: texts and ranges. On the user-interface thread before the worker starts
  // (on the worker under the status-bar runner).
  virtual void OnInit(IWait& wait) = 0;
  // The work, on the worker thread. `stop` is set when the user cancels or the runner goes
  // away; it is also the abort handle for service calls.
  virtual void Run(IWait& wait, platform::Event& stop) = 0;
};

// The usual base of a job: it only shows the default wait text before its work.
class CWaitObject : public IWaitEngine {
 public:
  static constexpr char16_t kDefaultWaitText[] = u"操作进行中，请稍候……";
  void OnInit(IWait& wait) override { wait.SetText(kDefaultWaitText); }
};

// How much of a sliced work one slice does: at least `least` items, then more while its deadline
// has not passed, never more than `most`.
struct SlicePace {
  size_t least = 1;
  size_t most = SIZE_MAX;
  // Whether a slice that did `done` items goes on.
  bool GoesOn(size_t done, std::chrono::steady_clock::time_point deadline) const {
    return done < least || (done < most && std::chrono::steady_clock::now() < deadline);
  }
};

// Work that must run on the user-interface thread (it changes records in place, as the window's
// commands do) but is too long for one turn of that thread's event loop: its runner calls it a
// slice at a time, with the window's events in between, and shows its progress as a job's. A
// cancel stops it between two slices.
class ISlicedWork {
 public:
  virtual ~ISlicedWork() = default;
  // Texts and ranges, before the first slice.
  virtual void OnInit(IWait& wait) { wait.SetText(CWaitObject::kDefaultWaitText); }
  // The next part of the work, ending once `deadline` passed (or by its own pace); true when the
  // whole work is done.
  virtual bool RunSlice(IWait& wait, std::chrono::steady_clock::time_point deadline) = 0;
};

// How core code runs a job under a modal wait dialog without knowing the windows: the window
// layer implements it with its dialogs, tests with the headless runner.
class IJobRunner {
 public:
  // How long one slice of a sliced work may take.
  static constexpr std::chrono::milliseconds kSliceBudget{25};

  virtual int RunWaitDialog(IWaitEngine& job) = 0;   // one bar
  virtual int RunWaitDialog2(IWaitEngine& job) = 0;  // two bars and a detail line
  // The work's first slice at once; when more is left, the rest under a one-bar wait dialog,
  // slice after slice. 1 when it was done, 2 when it was cancelled.
  virtual int RunSliced(ISlicedWork& work) = 0;

 protected:
  ~IJobRunner() = default;
};

// Runs the job's work on the calling thread, as every runner's worker does. False when the job
// threw: "WaitDialog异常！" is logged at level 1 and the runner answers 2.
bool RunJobGuarded(IWaitEngine& job, IWait& wait, platform::Event& stop);

// Hands a call to the user-interface thread, which runs it later (or never, once the window that
// would run it is gone).
using PostToUiThread = std::function<void(std::function<void()>)>;

// Asks `prompt` from a worker thread: the box is shown on the user-interface thread and the
// worker waits for the answer, or answers kIdCancel once `abandon` is set (its runner is going
// away). The answer lives in state shared with the posted call, so a late answer touches nothing
// freed. `prompt` must outlive the user-interface side of the call.
int AskFromWorker(const PostToUiThread& post, IPrompt& prompt, tstring_view text, tstring_view caption,
                  unsigned type, platform::Event& abandon);
