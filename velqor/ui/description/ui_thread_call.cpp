#include "velqor/ui/description/ui_thread_call.h"

#include <QMetaObject>
#include <QObject>
#include <utility>

bool RunOnObjectThreadAndWait(QObject* context, const std::shared_ptr<UiThreadCallState>& state,
                              std::function<void(tstring& text)> work, std::chrono::milliseconds timeout) {
  // Qt drops the posted call when `context` is gone before it runs; the caller then waits its
  // time out.
  QMetaObject::invokeMethod(
      context,
      [state, work = std::move(work)] {
        std::lock_guard guard(state->lock);
        if (state->abandoned) return;
        work(state->text);
        state->done = true;
        state->finished.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock guard(state->lock);
  if (state->finished.wait_for(guard, timeout, [&] { return state->done; })) return true;
  state->abandoned = true;
  return false;
}
