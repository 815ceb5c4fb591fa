#include "tests/ui/ui_test_app.h"

#include <stdlib.h>

#include <QApplication>
#include <string>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTimer>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// fontconfig links the parts of its font descriptions by offsets, which the leak checker of the
// sanitizer build cannot follow: every description Qt keeps for the life of the process is reported
// as a leak, and WebEngine (in the one test program that loads it) keeps objects of its own until
// the process ends. The checker is told so, and still checks everything else.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libQt6WebEngineCore.so\n";
}

namespace {

// The plug-in's HTTP time-outs in the window tests. The link tests' short ones suit the answers
// they stall on purpose; a window test stalls none, and holds an answer at most until what it
// waits for happened, which on a busy machine may take longer than those. Set before any
// fixture points the plug-in at the simulator, which keeps them.
[[maybe_unused]] const bool kPatientHttp = [] {
  const std::string patience = std::to_string(ui_test::kPatienceMs);
  for (const char* key : {"PELMORA_HTTP_CONNECT_TIMEOUT_MS", "PELMORA_HTTP_IO_TIMEOUT_MS", "PELMORA_HTTP_WAIT_TIMEOUT_MS"})
    setenv(key, patience.c_str(), 1);
  return true;
}();

}  // namespace

namespace ui_test {

QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "velqor_ui_test";
  static char* argv[] = {name, nullptr};
  if (auto* existing = qobject_cast<QApplication*>(QApplication::instance())) return *existing;
  auto* app = new QApplication(argc, argv);
  // Matching a reported leak against those suppressions starts the symbolizer, about a second of
  // each test process. So the tests use the program's own font, which has both Chinese and Latin
  // letters (no lookup of a fallback font per character, each of which fontconfig keeps), set up
  // with the checker off.
  {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler fontconfigDataIsNotALeak;
#endif
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("宝贝 Ab"));
  }
  return *app;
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
