#include "velqor/foundation/threads.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "velqor/foundation/log.h"
#include "velqor/foundation/wait_thread.h"

// What the thread and its owner share. The thread holds its own reference, so all of it stays
// valid for a thread that was detached, even after its object is gone.
struct CThread::Control {
  tstring name;
  ThreadProc procedure = nullptr;
  void* parameter = nullptr;
  platform::Event idKnown;
  std::atomic<uint32_t> id{0};
  platform::Event resumed;
  std::atomic<bool> abandoned{false};  // released without running the procedure
  std::atomic<CThread*> deleteWhenDone{nullptr};
  std::shared_ptr<platform::Event> ended = std::make_shared<platform::Event>();
  std::atomic<int32_t> exitCode{0};
  std::vector<std::shared_ptr<void>> keptAlive;  // filled before the thread is resumed
};

namespace {

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

}  // namespace

void CThread::Entry(std::shared_ptr<Control> control) {
  control->id = CurrentThreadId();
  control->idKnown.Set();
  control->resumed.Wait(platform::kInfinite);
  if (control->abandoned) {
    control->ended->Set();
    return;
  }

  WriteLogLevel(6, u"线程 %5d；起始位置 0x%08x；名称 %s", control->id.load(),
                reinterpret_cast<uintptr_t>(control->procedure), control->name);
  int32_t result = kThreadAbnormalEnd;
  try {
    result = control->procedure(control->parameter);
  } catch (...) {
    result = kThreadAbnormalEnd;
  }
  if (result == kThreadAbnormalEnd) WriteLogLevel(1, u"线程 %s 异常退出", control->name);
  else WriteLogLevel(8, u"线程 %s 正常退出 %d", control->name, result);
  control->exitCode = result;

  // An auto-delete object is gone before anyone learns that the thread ended.
  delete control->deleteWhenDone.load();
  control->ended->Set();
}

CThread::CThread(tstring name) : name_(std::move(name)) {}

CThread::~CThread() {
  if (!thread_.joinable()) return;
  if (IsCallingThread()) {
    thread_.detach();
    return;
  }
  ReleaseUnresumed();
  thread_.join();
}

void CThread::ReleaseUnresumed() {
  if (control_->resumed.IsSet()) return;
  control_->abandoned = true;
  control_->resumed.Set();
}

bool CThread::Start(void* parameter, ThreadProc procedure) {
  if (HasThread() || !procedure) return false;
  auto control = std::make_shared<Control>();
  control->name = name_;
  control->procedure = procedure;
  control->parameter = parameter;
  try {
    thread_ = std::thread(&CThread::Entry, control);
  } catch (const std::system_error& e) {
    WriteLogLevel(3, u"启动线程 %s 失败[%d]", name_, e.code().value());
    return false;
  }
  control->idKnown.Wait(platform::kInfinite);
  id_ = control->id;
  control_ = std::move(control);
  return true;
}

void CThread::KeepAliveWithThread(std::shared_ptr<void> object) {
  if (control_ && !control_->resumed.IsSet()) control_->keptAlive.push_back(std::move(object));
}

void CThread::Resume() {
  if (!thread_.joinable() || control_->resumed.IsSet()) return;
  if (autoDelete_) {
    // From here the thread owns the object and nobody joins it.
    control_->deleteWhenDone = this;
    thread_.detach();
    resumedDetached_ = true;
  }
  control_->resumed.Set();
}

void CThread::CloseHandles() {
  if (thread_.joinable()) {
    ReleaseUnresumed();
    if (control_->ended->IsSet() && !IsCallingThread()) thread_.join();
    else thread_.detach();
  }
  resumedDetached_ = false;
  id_ = 0;
}

bool CThread::WaitForEnd(int timeoutMs) const {
  if (!control_ || !control_->resumed.IsSet()) return !thread_.joinable();
  return control_->ended->Wait(timeoutMs);
}

bool CThread::IsCallingThread() const { return control_ && control_->id == CurrentThreadId(); }

std::shared_ptr<platform::Event> CThread::EndedEvent() const {
  return control_ ? control_->ended : nullptr;
}

int32_t CThread::ExitCode() const { return control_ ? control_->exitCode.load() : 0; }

// ---- CEvtThread ----

CEvtThread::CEvtThread(tstring name) : CThread(std::move(name)) {}

CEvtThread* CEvtThread::Create(ThreadProc procedure, void* parameter, tstring name, bool autoDelete) {
  auto thread = std::make_unique<CEvtThread>(std::move(name));
  thread->SetAutoDelete(autoDelete);
  try {
    thread->exitEvent_ = std::make_shared<platform::Event>(platform::Event::Mode::kManualReset, false);
  } catch (const std::bad_alloc&) {
    WriteLogLevel(3, u"启动线程 %s 失败，CreateEvent %d", thread->Name(), ENOMEM);
    return nullptr;
  }
  if (!thread->Start(parameter, procedure)) return nullptr;
  // The exit event outlives the object for a thread that deletes itself or is detached.
  thread->KeepAliveWithThread(thread->exitEvent_);
  return thread.release();
}

void CEvtThread::CloseHandles() {
  CThread::CloseHandles();
  exitEvent_.reset();
}

bool CEvtThread::RefuseFromInside() {
  if (!IsCallingThread()) return false;
  WriteLogLevel(1, u"不可以线程内部调用SignalExit %s %d", Name(), ThreadId());
  return true;
}

int CEvtThread::SignalExit() {
  if (!exitEvent_) return 0;
  exitEvent_->Set();
  if (RefuseFromInside()) return 0;
  WaitForEnd(platform::kInfinite);
  return 0;
}

int CEvtThread::SignalExitWait(int timeoutMs) {
  if (!exitEvent_) return 0;
  exitEvent_->Set();
  if (RefuseFromInside()) return 0;
  // The caller's own messages keep flowing meanwhile; a close or quit ends the wait early.
  if (WaitForThreadWithMessages(EndedEvent().get(), timeoutMs) == 0) return 0;
  // It would not stop: it runs on detached, holding what it uses.
  CloseHandles();
  return 1;
}

void CloseThread(CThread* thread) {
  if (!thread) return;
  if (thread->IsCallingThread()) {
    WriteLogLevel(1, u"不可在线程内部调用CloseThread %s %d", thread->Name(), thread->ThreadId());
    return;
  }
  thread->WaitForEnd(platform::kInfinite);
  thread->CloseHandles();
  delete thread;
}
