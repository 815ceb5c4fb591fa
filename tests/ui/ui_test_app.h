#pragma once
// The one QApplication of a window test program, made on first use. Tests of the window run
// offscreen (QT_QPA_PLATFORM=offscreen, set by the test registration).
#include <functional>

class QApplication;

namespace ui_test {

QApplication& TestApplication();

// Runs the event loop (posted calls, timers, other threads' queued calls) until the condition
// holds or the generous deadline passed; the condition's last value.
bool PumpUntil(const std::function<bool()>& condition, int deadlineMs = 60000);

}  // namespace ui_test
