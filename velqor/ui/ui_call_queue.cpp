#include "velqor/ui/ui_call_queue.h"

#include <QThread>
#include <utility>

CUiCallQueue::CUiCallQueue(QObject* parent) : QObject(parent) {}

CUiCallQueue::~CUiCallQueue() = default;

bool CUiCallQueue::OnUiThread() const { return QThread::currentThread() == thread(); }

size_t CUiCallQueue::Pending() const {
  std::lock_guard guard(lock_);
  return calls_.size();
}

void CUiCallQueue::SetAfterFlush(std::function<void()> hook) { afterFlush_ = std::move(hook); }

void CUiCallQueue::Post(std::function<void()> call) {
  if (OnUiThread()) {
    {
      std::lock_guard guard(lock_);
      calls_.push_back(std::move(call));
    }
    Flush();
    return;
  }
  bool post = false;
  {
    std::lock_guard guard(lock_);
    calls_.push_back(std::move(call));
    post = !flushPosted_;
    flushPosted_ = true;
  }
  // Dropped by Qt when the queue is gone before the event is delivered.
  if (post) QMetaObject::invokeMethod(this, &CUiCallQueue::Flush, Qt::QueuedConnection);
}

void CUiCallQueue::Flush() {
  Q_ASSERT(OnUiThread());
  // A call that posts again from within a flush (or opens a local event loop) is run by the
  // flush already under way, never by a nested one, so the order holds.
  if (flushing_) return;
  flushing_ = true;
  bool ran = false;
  for (;;) {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard guard(lock_);
      batch.swap(calls_);
      if (batch.empty()) flushPosted_ = false;
    }
    if (batch.empty()) break;
    ran = true;
    for (auto& call : batch) call();
  }
  flushing_ = false;
  if (ran && afterFlush_) afterFlush_();
}
