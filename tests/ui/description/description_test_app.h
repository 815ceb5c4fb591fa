#pragma once
// The QApplication of the description tests (WebEngine's set-up ran before main, see
// tests/ui/web_engine_first.cpp). Every test of this program takes its application here.
#include <QString>
#include <QTest>

class CHtmlEdit;
class QApplication;

namespace description_test {

QApplication& DescriptionTestApp();

// The editor's document as it reads now.
QString EditorHtml(CHtmlEdit& editor);

// Pumps events until `done` holds or a generous deadline passed; the last value of `done`.
template <typename Predicate>
bool WaitFor(Predicate done) {
  return QTest::qWaitFor(done, 30000);
}

}  // namespace description_test
