/*
 * Runs jobs and sliced works without any window and records every progress report and message box
 * as a Call. Run calls OnInit on the caller, then starts a CEvtThread whose WorkProc runs the job
 * through RunJobGuarded, using the thread's exit event as the stop event. Cancel sets that event
 * while a job runs, or leaves cancelRequested_ for the next run. RunSliced loops RunSlice on the
 * calling thread. One mutex guards all state, and the hook is called outside it.
 */
#include "velqor/foundation/headless_wait.h"

#include <memory>
#include <utility>

#include "velqor/foundation/threads.h"

namespace {

// Builds a Call of one kind with an optional text; every other field keeps its default.
CHeadlessWait::Call MakeCall(CHeadlessWait::Call::Kind kind, tstring_view text = {}) {
  CHeadlessWait::Call call{};
  call.kind = kind;
  call.text.assign(text);
  return call;
}

}  // namespace

// Lives on Run's stack for the thread's whole life, because Run waits for the thread to end before
// it returns.
struct CHeadlessWait::WorkerArgs {
  CHeadlessWait* runner;
  IWaitEngine* job;
  platform::Event* stop;
  bool finished = false;
};

void CHeadlessWait::ScriptAnswers(std::vector<int> answers, int otherwise) {
  std::lock_guard lock(mutex_);
  answers_.assign(answers.begin(), answers.end());
  otherwise_ = otherwise;
}

void CHeadlessWait::OnCall(std::function<void(const Call&)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

int32_t CHeadlessWait::WorkProc(void* p) {
  auto* args = static_cast<WorkerArgs*>(p);
  // Run reads finished only after WaitForEnd, so the flag needs no lock.
  args->finished = RunJobGuarded(*args->job, *args->runner, *args->stop);
  return 0;
}

int CHeadlessWait::Run(IWaitEngine& job, bool twoBars) {
  {
    std::lock_guard lock(mutex_);
    twoBars_ = twoBars;
  }
  job.OnInit(*this);
  WorkerArgs args{this, &job, nullptr};
  std::unique_ptr<CEvtThread> worker(
      CEvtThread::Create(&CHeadlessWait::WorkProc, &args, u"HeadlessWait::WorkProc", false));
  // If the thread cannot be made, the job's Run never happens and the result is 2.
  if (!worker) return 2;
  args.stop = worker->ExitEvent();  // read by the thread only once it is resumed
  bool cancelled;
  {
    std::lock_guard lock(mutex_);
    stop_ = args.stop;
    // A Cancel made before the run sets the stop event before the job begins.
    if (cancelRequested_) stop_->Set();
  }
  worker->Resume();
  worker->WaitForEnd(platform::kInfinite);
  {
    std::lock_guard lock(mutex_);
    // The flag is read and cleared together, so a cancel does not carry over into the next run;
    // with stop_ cleared, a later Cancel only sets the flag.
    cancelled = cancelRequested_;
    cancelRequested_ = false;
    stop_ = nullptr;
  }
  worker->CloseHandles();
  // A job that ran to its end while a cancel arrived still gives 2.
  return cancelled || !args.finished ? 2 : 1;
}

int CHeadlessWait::RunSliced(ISlicedWork& work) {
  {
    std::lock_guard lock(mutex_);
    twoBars_ = false;
    ++slicedRuns_;
  }
  work.OnInit(*this);
  // The slices one after the other on this thread: there are no window events to run between.
  // As under the dialog, the first runs at once (no cancel button shows before it), and a cancel
  // stops the work before its next one.
  for (bool first = true;; first = false) {
    {
      std::lock_guard lock(mutex_);
      // The first slice runs even when a cancel is pending. A cancel that arrives during the final
      // slice is cleared on success, and the result is 1.
      if (cancelRequested_ && !first) {
        cancelRequested_ = false;
        return 2;
      }
    }
    // Each slice gets kSliceBudget from now as its deadline; true means the work is done.
    if (work.RunSlice(*this, std::chrono::steady_clock::now() + kSliceBudget)) {
      std::lock_guard lock(mutex_);
      cancelRequested_ = false;
      return 1;
    }
  }
}

int CHeadlessWait::SlicedRuns() const {
  std::lock_guard lock(mutex_);
  return slicedRuns_;
}

void CHeadlessWait::Cancel() {
  std::lock_guard lock(mutex_);
  cancelRequested_ = true;
  if (stop_) stop_->Set();
}

std::vector<CHeadlessWait::Call> CHeadlessWait::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<tstring> CHeadlessWait::Texts() const {
  std::vector<tstring> texts;
  std::lock_guard lock(mutex_);
  for (const Call& call : calls_)
    if (call.kind == Call::Kind::kSetText) texts.push_back(call.text);
  return texts;
}

void CHeadlessWait::Record(Call call) {
  std::function<void(const Call&)> hook;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    // The hook is copied under the lock so that OnCall can replace it meanwhile; it is called
    // outside the lock because Cancel takes mutex_ again.
    hook = hook_;
  }
  // Outside the lock: the hook may cancel.
  if (hook) hook(call);
}

int CHeadlessWait::MessageBox(tstring_view text, tstring_view caption, unsigned type) {
  Call call = MakeCall(Call::Kind::kMessageBox, text);
  call.caption.assign(caption);
  call.type = type;
  {
    std::lock_guard lock(mutex_);
    // Scripted answers are used front first; when none are left, otherwise_ answers (kIdOk unless
    // scripted).
    if (answers_.empty()) {
      call.answer = otherwise_;
    } else {
      call.answer = answers_.front();
      answers_.pop_front();
    }
  }
  // Read before call is moved into Record.
  const int answer = call.answer;
  Record(std::move(call));
  return answer;
}

void CHeadlessWait::SetText(tstring_view text) { Record(MakeCall(Call::Kind::kSetText, text)); }

void CHeadlessWait::SetRange(int low, int high, bool reset) {
  Call call = MakeCall(Call::Kind::kSetRange);
  call.low = low, call.high = high, call.flag = reset;
  Record(std::move(call));
}

void CHeadlessWait::SetPos(int position) {
  Call call = MakeCall(Call::Kind::kSetPos);
  call.low = position;
  Record(std::move(call));
}

void CHeadlessWait::EnableCancel(bool enable) {
  Call call = MakeCall(Call::Kind::kEnableCancel);
  call.flag = enable;
  Record(std::move(call));
}

IWait2* CHeadlessWait::GetWait2() {
  std::lock_guard lock(mutex_);
  // Only runs that asked for two bars see this object; single-bar and sliced runs get nullptr.
  return twoBars_ ? this : nullptr;
}

void CHeadlessWait::SetRange2(int low, int high, bool reset) {
  Call call = MakeCall(Call::Kind::kSetRange2);
  call.low = low, call.high = high, call.flag = reset;
  Record(std::move(call));
}

void CHeadlessWait::SetPos2(int position) {
  Call call = MakeCall(Call::Kind::kSetPos2);
  call.low = position;
  Record(std::move(call));
}

void CHeadlessWait::ShowDetail(bool show) {
  Call call = MakeCall(Call::Kind::kShowDetail);
  call.flag = show;
  Record(std::move(call));
}

void CHeadlessWait::SetDetailText(tstring_view text) { Record(MakeCall(Call::Kind::kSetDetailText, text)); }
