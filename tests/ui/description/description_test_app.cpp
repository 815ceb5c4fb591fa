#include "tests/ui/description/description_test_app.h"

#include <QApplication>

#include "tests/ui/ui_test_app.h"
#include "velqor/ui/description/html_edit.h"

namespace description_test {

QApplication& DescriptionTestApp() {
  return ui_test::TestApplication();
}

QString EditorHtml(CHtmlEdit& editor) {
  tstring html;
  editor.GetHtml(html);
  return QString::fromStdU16String(html);
}

}  // namespace description_test
