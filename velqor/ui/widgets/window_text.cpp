/*
 * Reads a control's shown text into a CMyString, and shifts a child control vertically within its
 * parent. TextOf picks the text by the control's type, testing line edit, combo box, plain text
 * edit, button and label in that order, and falls back to the window title.
 */
#include "velqor/ui/widgets/window_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "velqor/foundation/my_string.h"
#include "velqor/ui/qt_text.h"

namespace {

QString TextOf(const QWidget* window) {
  // A null window gives empty text, so SetFromWindow leaves the string empty.
  if (!window) return {};
  if (auto* edit = qobject_cast<const QLineEdit*>(window)) return edit->text();
  if (auto* combo = qobject_cast<const QComboBox*>(window)) return combo->currentText();
  if (auto* plain = qobject_cast<const QPlainTextEdit*>(window)) return plain->toPlainText();
  if (auto* button = qobject_cast<const QAbstractButton*>(window)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(window)) return label->text();
  return window->windowTitle();
}

}  // namespace

CMyString& SetFromWindow(CMyString& text, const QWidget* window) {
  const QString read = TextOf(window);
  text.Reset();
  text.Reserve(static_cast<size_t>(read.size()));  // the length first, then the text
  text.Append(FromQString(read));
  return text;
}

void OffsetWindowY(QWidget* parent, QWidget* window, int dy) {
  if (!window) return;
  QWidget* within = parent ? parent : window->parentWidget();
  // A parent that is given but is not the control's own parent leaves the control where it is, as
  // does a control with no parent.
  if (!within || window->parentWidget() != within) return;
  window->move(window->x(), window->y() + dy);
}
