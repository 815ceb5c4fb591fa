#include "tests/ui/description/description_test_app.h"

#include <QApplication>

#include "tests/ui/ui_test_app.h"
#include "velqor/ui/description/html_edit.h"

namespace description_test {

QApplication& DescriptionTestApp() {
  return ui_test::TestApplication();
}

void WaitPatiently(CHtmlEdit& editor) {
  const std::chrono::milliseconds patience(ui_test::kPatienceMs);
  editor.SetPageReadTimeout(patience);
  // A call from another thread waits for the read it makes.
  editor.SetCrossThreadTimeout(2 * patience);
}

QString EditorHtml(CHtmlEdit& editor) {
  tstring html;
  editor.GetHtml(html);
  return QString::fromStdU16String(html);
}

}  // namespace description_test
