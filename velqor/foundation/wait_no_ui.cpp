#include "velqor/foundation/wait_no_ui.h"

#include <utility>

CWaitNoUI::CWaitNoUI(IWaitEngine& job, IStatusBarJobView& view) : job_(job), view_(view) {}

CWaitNoUI::~CWaitNoUI() { StopWorker(); }

int32_t CWaitNoUI::WorkProc(void* self) {
  auto* runner = static_cast<CWaitNoUI*>(self);
  int32_t result = 0;
  try {
    runner->job_.OnInit(*runner);
    runner->job_.Run(*runner, *runner->stop_);
  } catch (...) {
    runner->threw_ = true;
    result = kThreadAbnormalEnd;  // logged by the thread as an abnormal end
  }
  // Also after a failure: the calling thread waits for this.
  runner->done_.Set();
  return result;
}

int CWaitNoUI::Run() {
  if (worker_) return 2;
  caller_ = std::this_thread::get_id();
  callerKnown_ = true;
  threw_ = false;
  done_.Reset();
  abandon_.Reset();
  worker_.reset(CEvtThread::Create(&CWaitNoUI::WorkProc, this, u"WaitNoUI::WorkProc", false));
  if (!worker_) return 2;
  stop_ = worker_->SharedExitEvent();
  worker_->Resume();

  if (!view_.ProcessEventsUntil(done_)) {
    // The window is closing: the job stops, and nothing it uses may go before it has.
    stop_->Set();
  }
  const bool stopped = stop_->IsSet();
  StopWorker();
  return stopped || threw_ ? 2 : 1;
}

void CWaitNoUI::StopWorker() {
  if (!worker_) return;
  abandon_.Set();
  // A job still working is told to stop and waited for without limit: it polls its stop event.
  if (!worker_->WaitForEnd(0)) worker_->SignalExit();
  worker_->CloseHandles();
  worker_.reset();
}

void CWaitNoUI::Cancel() {
  if (stop_) stop_->Set();
}

void CWaitNoUI::OnUiThread(std::function<void()> call) {
  if (callerKnown_ && std::this_thread::get_id() == caller_) call();
  else view_.PostToUi(std::move(call));
}

int CWaitNoUI::MessageBox(tstring_view text, tstring_view caption, unsigned type) {
  if (callerKnown_ && std::this_thread::get_id() == caller_)
    return view_.JobPrompt().MessageBox(text, caption, type);
  IStatusBarJobView* view = &view_;
  return AskFromWorker([view](std::function<void()> call) { view->PostToUi(std::move(call)); }, view_.JobPrompt(),
                       text, caption, type, abandon_);
}

void CWaitNoUI::SetText(tstring_view text) {
  OnUiThread([view = &view_, text = tstring(text)] { view->SetJobText(text); });
}

void CWaitNoUI::SetRange(int low, int high, bool reset) {
  OnUiThread([view = &view_, low, high, reset] { view->SetJobRange(low, high, reset); });
}

void CWaitNoUI::SetPos(int position) {
  OnUiThread([view = &view_, position] { view->SetJobPos(position); });
}
