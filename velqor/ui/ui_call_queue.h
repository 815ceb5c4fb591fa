#pragma once
// Calls made on any thread, run on the user-interface thread in the order they were made.
//
// Core threads (jobs, downloads, the manager thread) tell the window about rows, counters and
// texts. They must never touch a widget and never block on the user-interface thread (it may be
// waiting for them), so each call copies what it needs on the calling thread and is appended here;
// one flush is posted for however many calls arrive before it runs, and it runs them all in order
// (a removal runs before an addition that reuses the freed address). A call made on the
// user-interface thread first runs what is queued, then itself, so the order holds there too.
//
// After each flush the after-flush hook runs once: a model that collected a burst of additions
// during the flush applies them as one batch there.
#include <QObject>
#include <functional>
#include <mutex>
#include <vector>

class CUiCallQueue final : public QObject {
  Q_OBJECT

 public:
  // Made on the user-interface thread; its calls run on that thread.
  explicit CUiCallQueue(QObject* parent = nullptr);
  ~CUiCallQueue() override;

  // From any thread. On the user-interface thread the call runs before this returns.
  void Post(std::function<void()> call);
  // Runs what is queued now (user-interface thread only); the after-flush hook follows when
  // anything ran.
  void Flush();
  void SetAfterFlush(std::function<void()> hook);

  bool OnUiThread() const;
  // Calls waiting for the next flush (any thread).
  size_t Pending() const;

 private:
  mutable std::mutex lock_;
  std::vector<std::function<void()>> calls_;
  bool flushPosted_ = false;
  bool flushing_ = false;
  std::function<void()> afterFlush_;
};
