// Starting, stopping and messaging the manager thread.
#include <memory>

#include "velqor/foundation/threads.h"
#include "velqor/link/tb_manager.h"

std::shared_ptr<TbProcSignals> CTbManager::ResetProcSignals() {
  auto signals = std::make_shared<TbProcSignals>();
  std::lock_guard<std::mutex> lock(procLock_);
  // A running thread keeps its own: StopTbProc must reach the events it waits on.
  if (proc_) return signals_;
  signals_ = signals;
  return signals;
}

std::shared_ptr<TbProcSignals> CTbManager::ProcSignals() const {
  std::lock_guard<std::mutex> lock(procLock_);
  return signals_;
}

bool CTbManager::HasTbProc() const {
  std::lock_guard<std::mutex> lock(procLock_);
  return proc_ != nullptr;
}

bool CTbManager::StartTbProc() {
  if (HasTbProc()) return true;
  // Fresh events: those of a thread that ended are still set.
  ResetProcSignals();
  auto thread = std::make_unique<CThread>(tstring(kThreadName));
  if (!thread->Start(this, &TbProcThreadMain)) return false;
  CThread* started = thread.release();
  {
    std::lock_guard<std::mutex> lock(procLock_);
    proc_ = started;
  }
  started->Resume();
  return true;
}

void CTbManager::StopTbProc() {
  CThread* thread = nullptr;
  std::shared_ptr<TbProcSignals> signals;
  {
    std::lock_guard<std::mutex> lock(procLock_);
    thread = proc_;
    signals = signals_;
  }
  if (!thread) return;
  // The first two abort a running upload or session call; the third ends the loop.
  signals->validCookie.Set();
  signals->uploadGoods.Set();
  signals->exit.Set();
  // The thread cannot wait for itself; it ends on its own once it sees the exit event.
  if (thread->IsCallingThread()) return;
  CloseThread(thread);
  std::lock_guard<std::mutex> lock(procLock_);
  proc_ = nullptr;
}

bool CTbManager::PostTbMessage(unsigned id, uintptr_t wParam, std::shared_ptr<platform::Event> done) {
  std::shared_ptr<TbProcSignals> signals;
  {
    std::lock_guard<std::mutex> lock(procLock_);
    if (!proc_) return false;
    signals = signals_;
  }
  signals->Post(id, wParam, std::move(done));
  return true;
}
