#pragma once
// The QApplication of the description tests (WebEngine's set-up ran before main, see
// tests/ui/web_engine_first.cpp). Every test of this program takes its application here.
#include <QString>
#include <QTest>

#include "tests/ui/ui_test_app.h"

class CHtmlEdit;
class QApplication;

namespace description_test {

QApplication& DescriptionTestApp();

// The editor's document as it reads now.
QString EditorHtml(CHtmlEdit& editor);

// The editor's reads of its page, and calls from other threads, wait as long as the window tests
// wait for anything: on a busy machine the page may answer later than the program waits for it.
void WaitPatiently(CHtmlEdit& editor);

// Pumps events until `done` holds or the window tests' ceiling passed; the last value of `done`.
template <typename Predicate>
bool WaitFor(Predicate done) {
  return QTest::qWaitFor(done, ui_test::kPatienceMs);
}

}  // namespace description_test
