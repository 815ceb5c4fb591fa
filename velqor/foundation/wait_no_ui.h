#pragma once
// Runs one job in the main window's status bar instead of a dialog: the job's text and progress
// go to the status bar's panes, its boxes appear over the main window, and the user-interface
// thread keeps processing its events while the job works.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/event.h"
#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/threads.h"
#include "velqor/foundation/wait.h"

// What the main window offers a status-bar job.
class IStatusBarJobView {
 public:
  // Any thread: runs `call` on the user-interface thread later, or never when the window is gone.
  virtual void PostToUi(std::function<void()> call) = 0;
  // User-interface thread only.
  virtual void SetJobText(tstring_view text) = 0;
  virtual void SetJobRange(int low, int high, bool reset) = 0;
  virtual void SetJobPos(int position) = 0;
  virtual IPrompt& JobPrompt() = 0;  // boxes over the main window
  // Processes the user-interface thread's events until `done` is set. False when the window is
  // closed or the application asked to quit first.
  virtual bool ProcessEventsUntil(platform::Event& done) = 0;

 protected:
  ~IStatusBarJobView() = default;
};

class CWaitNoUI final : public IWait {
 public:
  CWaitNoUI(IWaitEngine& job, IStatusBarJobView& view);
  // A worker still running is stopped and waited for: the job is the caller's, freed next.
  ~CWaitNoUI();
  CWaitNoUI(const CWaitNoUI&) = delete;
  CWaitNoUI& operator=(const CWaitNoUI&) = delete;

  // Runs the job on the worker "WaitNoUI::WorkProc" (OnInit, then Run) while the calling thread
  // processes its events. 1 when the job finished; 2 when it was stopped, threw, or the window
  // closed meanwhile (the job is then stopped and waited for).
  int Run();
  // The status bar's cancel button: sets the job's stop event.
  void Cancel();

  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;
  void SetText(tstring_view text) override;
  void SetRange(int low, int high, bool reset) override;
  void SetPos(int position) override;
  void EnableCancel(bool) override {}  // the main window owns its cancel button
  IWait2* GetWait2() override { return nullptr; }

 private:
  static int32_t WorkProc(void* self);
  // Straight away on the calling thread, else posted to the user-interface thread.
  void OnUiThread(std::function<void()> call);
  void StopWorker();

  IWaitEngine& job_;
  IStatusBarJobView& view_;
  std::unique_ptr<CEvtThread> worker_;
  std::shared_ptr<platform::Event> stop_;
  platform::Event done_;
  platform::Event abandon_;  // set once the runner no longer waits for answers
  std::atomic<bool> threw_{false};
  std::atomic<bool> callerKnown_{false};
  std::thread::id caller_;
};
