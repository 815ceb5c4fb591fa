// Linked into the window test programs that show WebEngine's views (the description builder, the
// batch dialog's builder page, the program's own view area). WebEngine's set-up must come before
// the QApplication, whichever fixture makes it first: it runs here, before main.
#include "velqor/ui/description/web_engine_setup.h"

// WebEngine's own library frees some objects through a pointer of another type than it made
// them with; the address sanitizer of our build would stop at the first. Our code is checked
// for everything else.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}

namespace {

[[maybe_unused]] const bool kWebEnginePrepared = (PrepareWebEngine(), true);

}  // namespace
