#pragma once
// The one QApplication of a window test program, made on first use. Tests of the window run
// offscreen (QT_QPA_PLATFORM=offscreen, set by the test registration).
#include <functional>

class QApplication;

namespace ui_test {

// The ceiling of every wait of the window tests. A wait ends as soon as what it waits for is
// there; the ceiling only ends the wait for something that never comes (a fault), so it is far
// above what a busy 2-core machine under the sanitizers needs (starting WebEngine, or the
// program, takes tens of seconds there).
inline constexpr int kPatienceMs = 300000;

QApplication& TestApplication();

// Runs the event loop (posted calls, timers, other threads' queued calls) until the condition
// holds or the ceiling passed; the condition's last value.
bool PumpUntil(const std::function<bool()>& condition, int deadlineMs = kPatienceMs);

}  // namespace ui_test
