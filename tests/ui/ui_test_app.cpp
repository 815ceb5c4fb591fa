#include "tests/ui/ui_test_app.h"

#include <QApplication>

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

}  // namespace ui_test
