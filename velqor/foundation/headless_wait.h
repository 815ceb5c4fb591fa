#pragma once
// A wait runner without windows, for tests of jobs and of the code that runs them. It runs a job
// as the wait dialogs do (OnInit on the calling thread, Run on a worker thread with its own stop
// event), and a sliced work on the calling thread; it records every report they make, and answers
// message boxes from a script.
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/event.h"
#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"

class CHeadlessWait final : public IWait2, public IJobRunner {
 public:
  struct Call {
    enum class Kind {
      kMessageBox, kSetText, kSetRange, kSetPos, kEnableCancel,
      kSetRange2, kSetPos2, kShowDetail, kSetDetailText,
    };
    Kind kind;
    tstring text;      // kMessageBox, kSetText, kSetDetailText
    tstring caption;   // kMessageBox
    unsigned type = 0; // kMessageBox
    int low = 0;       // kSetRange, kSetRange2; the position of kSetPos, kSetPos2
    int high = 0;
    bool flag = false; // reset of the ranges, kEnableCancel, kShowDetail
    int answer = 0;    // kMessageBox: the scripted answer given
  };

  CHeadlessWait() = default;
  CHeadlessWait(const CHeadlessWait&) = delete;
  CHeadlessWait& operator=(const CHeadlessWait&) = delete;

  // Answers for the next message boxes, in order; once they are used up, `otherwise`.
  void ScriptAnswers(std::vector<int> answers, int otherwise = kIdOk);
  // Called after each report is recorded, on the thread that made it; it may call Cancel().
  void OnCall(std::function<void(const Call&)> hook);

  // Runs the job; with `twoBars` the job sees an IWait2. 1 when the job finished, 2 when it was
  // cancelled or threw.
  int Run(IWaitEngine& job, bool twoBars = false);
  // As the cancel button: the running job's stop event is set (at its start when called before).
  void Cancel();

  std::vector<Call> Calls() const;
  std::vector<tstring> Texts() const;  // SetText reports in order

  int RunWaitDialog(IWaitEngine& job) override { return Run(job, false); }
  int RunWaitDialog2(IWaitEngine& job) override { return Run(job, true); }
  // The slices back to back on the calling thread, reporting here: the first at once, as the
  // dialog runs it; a Cancel() (also one made before) stops the work before its next slice, and
  // one that came too late for that is forgotten.
  int RunSliced(ISlicedWork& work) override;
  // How many sliced works ran.
  int SlicedRuns() const;

  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;
  void SetText(tstring_view text) override;
  void SetRange(int low, int high, bool reset) override;
  void SetPos(int position) override;
  void EnableCancel(bool enable) override;
  IWait2* GetWait2() override;
  void SetRange2(int low, int high, bool reset) override;
  void SetPos2(int position) override;
  void ShowDetail(bool show) override;
  void SetDetailText(tstring_view text) override;

 private:
  struct WorkerArgs;
  static int32_t WorkProc(void* args);
  void Record(Call call);

  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::deque<int> answers_;
  int otherwise_ = kIdOk;
  std::function<void(const Call&)> hook_;
  bool twoBars_ = false;
  bool cancelRequested_ = false;
  int slicedRuns_ = 0;
  platform::Event* stop_ = nullptr;  // of the running job
};
