/*
 * Holds user input to limit_ characters by passing each typed key, committed input-method text and
 * pasted or dropped text through AddedCut, which asks FitIntoRoom how much fits in place of the
 * selection. When all of it fits, AddedCut does nothing and the usual insertion runs. Otherwise
 * the kept part goes in, the editor beeps and TextCut carries the message.
 */
#include "velqor/ui/widgets/limited_text_edit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include "velqor/ui/widgets/limited_text_rule.h"

CLimitedTextEdit::CLimitedTextEdit(int limit, QWidget* parent) : QPlainTextEdit(parent), limit_(limit) {}

// characterCount includes the document's closing paragraph separator, hence the minus one; an
// empty editor gives 0.
int CLimitedTextEdit::TextLength() const { return document()->characterCount() - 1; }

int CLimitedTextEdit::RoomForTyping() const {
  const QTextCursor cursor = textCursor();
  // The selection will be replaced, so its length counts as room: with limit 10, a text of 10 and
  // 3 characters selected, the room is 3.
  return limit_ - (TextLength() - (cursor.selectionEnd() - cursor.selectionStart()));
}

bool CLimitedTextEdit::AddedCut(const QString& text) {
  const LimitedInsert fit = FitIntoRoom(text, RoomForTyping(), limit_);
  if (fit.told.isEmpty()) return false;
  if (!fit.kept.isEmpty()) {
    textCursor().insertText(fit.kept);
    ensureCursorVisible();
  }
  QApplication::beep();
  Q_EMIT TextCut(fit.told);
  return true;
}

void CLimitedTextEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool typesText = !text.isEmpty() && (text.at(0).isPrint() || text == u"\r" || text == u"\t") &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (typesText && AddedCut(text)) return;
  QPlainTextEdit::keyPressEvent(event);
}

void CLimitedTextEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (AddedCut(event->commitString())) {
    // The composition goes on as it was; only what was committed is held to the room.
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&rest);
    return;
  }
  QPlainTextEdit::inputMethodEvent(event);
}

void CLimitedTextEdit::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  const QString text = source->text();
  if (!AddedCut(text)) {
    textCursor().insertText(text);
    ensureCursorVisible();
  }
}
