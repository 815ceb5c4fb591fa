#pragma once
// A call that another thread hands to the user-interface thread and waits for, at most for a
// time-out. The caller's text travels in a state that both sides own together: when the caller
// stops waiting it marks the state abandoned and goes on, and a user-interface side that comes
// later finds it so and does nothing. Nothing of the caller's stack is ever reached from the
// user-interface thread.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "shared/tstring.h"

class QObject;

struct UiThreadCallState {
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  bool abandoned = false;
  tstring text;  // what the call takes in or gives back
};

// Posts `work` to the thread of `context` and waits until it has run there or `timeout` has
// passed. `work` runs at most once, only while `context` exists and the caller still waits, with
// the state's text. True when it ran in time. Must not be called on the context's own thread.
bool RunOnObjectThreadAndWait(QObject* context, const std::shared_ptr<UiThreadCallState>& state,
                              std::function<void(tstring& text)> work, std::chrono::milliseconds timeout);
