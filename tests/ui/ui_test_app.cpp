#include "tests/ui/ui_test_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// Qt's font set-up keeps its fontconfig data for the life of the process, and WebEngine (in the
// one test program that loads it) keeps objects of its own until the process ends; the leak
// checker of the sanitizer build is told so, and still checks everything else.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libQt6WebEngineCore.so\n";
}

namespace ui_test {

QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "velqor_ui_test";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QApplication::instance())) return *existing;
  return *new QApplication(argc, argv);
}

bool PumpUntil(const std::function<bool()>& condition, int deadlineMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.elapsed() > deadlineMs) return condition();
    // Waits for events for a short while, then looks again.
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace ui_test
