#pragma once
// The background thread "TimerProc": the update check once, then every second the picture index's
// timed save (10 s after its last change, at the latest 120 s after the first unsaved one). Its
// exit event is its stop signal and also aborts an update check still running.
#include <functional>
#include <memory>

#include "shared/abort_handle.h"

class CEvtThread;
class CPictureStore;

class CTimerThread {
 public:
  static constexpr char16_t kThreadName[] = u"TimerProc";
  static constexpr int kSaveCheckMs = 1000;

  // `checkNewVersion` and `pictures` outlive the thread.
  CTimerThread(std::function<void(AbortHandle)> checkNewVersion, CPictureStore& pictures);
  ~CTimerThread();
  CTimerThread(const CTimerThread&) = delete;
  CTimerThread& operator=(const CTimerThread&) = delete;

  // False when the thread could not be made (the program goes on without it).
  bool Start();
  // Sets the stop event and waits for the thread to end; nothing when it does not run.
  void Stop();
  bool Running() const { return thread_ != nullptr; }

 private:
  static int32_t TimerProc(void* self);
  void RunTimerThread();

  std::function<void(AbortHandle)> checkNewVersion_;
  CPictureStore& pictures_;
  std::unique_ptr<CEvtThread> thread_;
};
