#pragma once
// The one QApplication of a window test program, made on first use. Tests of the window run
// offscreen (QT_QPA_PLATFORM=offscreen, set by the test registration).
class QApplication;

namespace ui_test {

QApplication& TestApplication();

}  // namespace ui_test
