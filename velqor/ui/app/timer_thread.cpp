/*
 * TimerProc calls back into the object. It runs the update check once, with the thread's exit
 * event as abort handle. Then it waits on that event in kSaveCheckMs steps, asking the picture
 * store to save after each timeout, until the event is set.
 */
#include "velqor/ui/app/timer_thread.h"

#include "velqor/foundation/threads.h"
#include "velqor/store/picture_store.h"

CTimerThread::CTimerThread(std::function<void(AbortHandle)> checkNewVersion, CPictureStore& pictures)
    : checkNewVersion_(std::move(checkNewVersion)), pictures_(pictures) {}

CTimerThread::~CTimerThread() { Stop(); }

bool CTimerThread::Start() {
  // Starting again while running does nothing and reports success.
  if (thread_) return true;
  thread_.reset(CEvtThread::Create(&CTimerThread::TimerProc, this, kThreadName, false));
  if (!thread_) return false;
  thread_->Resume();
  return true;
}

void CTimerThread::Stop() {
  if (!thread_) return;
  thread_->SignalExit();
  thread_->CloseHandles();
  thread_.reset();
}

int32_t CTimerThread::TimerProc(void* self) {
  static_cast<CTimerThread*>(self)->RunTimerThread();
  return 0;
}

void CTimerThread::RunTimerThread() {
  platform::Event* stop = thread_->ExitEvent();
  if (checkNewVersion_) checkNewVersion_(stop);
  while (stop && !stop->Wait(kSaveCheckMs)) pictures_.SaveIfDue();
}
