// Linked into the window test programs that show WebEngine's views (the description builder, the
// batch dialog's builder page, the program's own view area). WebEngine's set-up must come before
// the QApplication, whichever fixture makes it first: it runs here, before main.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "velqor/ui/description/web_engine_setup.h"

// WebEngine's own library frees some objects through a pointer of another type than it made
// them with; the address sanitizer of our build would stop at the first. Our code is checked
// for everything else.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}

namespace {

[[maybe_unused]] const bool kWebEnginePrepared = (PrepareWebEngine(), true);

// WebEngine shuts its browser engine down when the QApplication ends, as in the program. An
// application left alive until the process exits leaves that to the static destructors, while the
// engine's threads may still run: now and then the heap is damaged at exit. So the application
// ends after the last test.
class EndApplication final : public testing::Environment {
 public:
  void TearDown() override { delete QCoreApplication::instance(); }
};

[[maybe_unused]] testing::Environment* const kEndApplication = testing::AddGlobalTestEnvironment(new EndApplication);

}  // namespace
