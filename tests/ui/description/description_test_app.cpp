#include "tests/ui/description/description_test_app.h"

#include <QApplication>

#include "tests/ui/ui_test_app.h"
#include "velqor/ui/description/html_edit.h"
#include "velqor/ui/description/web_engine_setup.h"

// WebEngine's own library frees some objects through a pointer of another type than it made
// them with; the address sanitizer of our build would stop at the first. Our code is checked
// for everything else.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}

namespace description_test {

QApplication& DescriptionTestApp() {
  static bool prepared = false;
  if (!prepared) {
    PrepareWebEngine();
    prepared = true;
  }
  return ui_test::TestApplication();
}

QString EditorHtml(CHtmlEdit& editor) {
  tstring html;
  editor.GetHtml(html);
  return QString::fromStdU16String(html);
}

}  // namespace description_test
