#include "velqor/ui/widgets/limited_text_edit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

CLimitedTextEdit::CLimitedTextEdit(int limit, QWidget* parent) : QPlainTextEdit(parent), limit_(limit) {}

int CLimitedTextEdit::TextLength() const { return document()->characterCount() - 1; }

int CLimitedTextEdit::RoomForTyping() const {
  const QTextCursor cursor = textCursor();
  return limit_ - (TextLength() - (cursor.selectionEnd() - cursor.selectionStart()));
}

void CLimitedTextEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool typesText = !text.isEmpty() && (text.at(0).isPrint() || text == u"\r" || text == u"\t") &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (typesText && text.size() > RoomForTyping()) {
    QApplication::beep();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void CLimitedTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (event->commitString().size() > RoomForTyping()) {
    QApplication::beep();
    QInputMethodEvent dropped(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&dropped);
    return;
  }
  QPlainTextEdit::inputMethodEvent(event);
}

void CLimitedTextEdit::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  const int room = RoomForTyping();
  if (room <= 0) {
    QApplication::beep();
    return;
  }
  // As much of the pasted text as still fits, as a text field takes a paste.
  textCursor().insertText(source->text().left(room));
  ensureCursorVisible();
}
