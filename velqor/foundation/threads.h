#pragma once
// Every background thread of the program is a named CThread: the manager thread, the timer
// thread, the job runners' workers, the downloader's threads. A thread is created suspended, so
// its creator can store the object before it runs; its start and end are logged, and an exception
// from its procedure ends it with kThreadAbnormalEnd instead of ending the program.
//
// No thread is ever killed. A thread that does not end in time is detached and runs on alone;
// what it shares with its owner (its control block, its exit event) is kept alive by shared
// ownership until it ends. Whatever its parameter points to is its owner's to keep alive.
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/event.h"
#include "shared/tstring.h"

using ThreadProc = int32_t (*)(void* parameter);

// The result of a procedure that ended abnormally, also given to one that threw.
inline constexpr int32_t kThreadAbnormalEnd = -2;

class CThread {
 public:
  explicit CThread(tstring name);
  // A thread that was never resumed is released without running its procedure; a running
  // thread is waited for without limit, unless the object is deleted from the thread itself.
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Creates the thread suspended. False when a thread exists already or the system cannot make
  // one ("启动线程 %s 失败[%d]" at level 3).
  bool Start(void* parameter, ThreadProc procedure);
  // Lets the created thread run. An auto-delete object belongs to its thread from here on: the
  // owner may only use the events it took before (ExitEvent, EndedEvent).
  void Resume();
  // Forgets the thread: joined when it has ended, detached when it still runs, released without
  // running when it was never resumed; the id becomes 0.
  virtual void CloseHandles();

  // True when the thread ended within the time (platform::kInfinite waits without limit); also
  // true when there is no thread.
  bool WaitForEnd(int timeoutMs) const;
  bool HasThread() const { return thread_.joinable() || resumedDetached_; }
  bool IsCallingThread() const;

  const tstring& Name() const { return name_; }
  uint32_t ThreadId() const { return id_; }
  void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }
  bool AutoDelete() const { return autoDelete_; }
  // Set once the procedure has returned, the object already deleted when it deletes itself;
  // usable in platform::Event::WaitAny with other events. Null before Start.
  std::shared_ptr<platform::Event> EndedEvent() const;
  // The procedure's result once it has ended.
  int32_t ExitCode() const;

 protected:
  // Something the thread uses that must live as long as the thread does, even detached.
  void KeepAliveWithThread(std::shared_ptr<void> object);

 private:
  struct Control;
  static void Entry(std::shared_ptr<Control> control);
  void ReleaseUnresumed();

  const tstring name_;
  bool autoDelete_ = false;
  std::shared_ptr<Control> control_;
  std::thread thread_;
  bool resumedDetached_ = false;  // an auto-delete thread, detached when resumed
  uint32_t id_ = 0;
};

// A thread with a manual-reset exit event: the stop signal handed to jobs and polled by every
// long loop.
class CEvtThread : public CThread {
 public:
  explicit CEvtThread(tstring name);

  // A new thread object, started suspended with its exit event; null when the thread cannot be
  // created. The caller owns it, unless it is auto-delete and has been resumed.
  static CEvtThread* Create(ThreadProc procedure, void* parameter, tstring name, bool autoDelete);

  // Also gives up the object's hold on the exit event (the thread keeps its own).
  void CloseHandles() override;

  // Sets the exit event and waits for the thread without limit; 0. Called from the thread
  // itself it only logs ("不可以线程内部调用SignalExit %s %d") and returns 0.
  int SignalExit();
  // Sets the exit event and waits up to `timeoutMs`; 1 when the thread did not end in time (it
  // is then detached and the object has no thread any more), else 0. From the thread itself as
  // SignalExit.
  int SignalExitWait(int timeoutMs);

  // The stop signal; null after CloseHandles.
  platform::Event* ExitEvent() const { return exitEvent_.get(); }
  std::shared_ptr<platform::Event> SharedExitEvent() const { return exitEvent_; }

 private:
  bool RefuseFromInside();

  std::shared_ptr<platform::Event> exitEvent_;
};

// Ends the life of a thread object that does not delete itself: waits for the thread without
// limit, closes it and deletes the object. Called from the thread itself it only logs ("不可在
// 线程内部调用CloseThread %s %d") and leaves the object as it is. Null does nothing.
void CloseThread(CThread* thread);
