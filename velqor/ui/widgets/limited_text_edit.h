#pragma once
// A plain-text editor that holds what the user types, pastes or drops to a number of characters,
// as a single-line edit holds its maximum length: what would pass it goes in as far as it fits
// (FitIntoRoom), with a beep, and the owner is told what was cut (TextCut). Text the program sets
// is shown whole, never cut.
#include <QPlainTextEdit>

class CLimitedTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CLimitedTextEdit(int limit, QWidget* parent = nullptr);

  int Limit() const { return limit_; }
  // The characters of the text (UTF-16 code units).
  int TextLength() const;

 Q_SIGNALS:
  // Not all the user added went in: the message that says how much did and where it was cut.
  void TextCut(const QString& message);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // How many characters typing may still add in place of the selection.
  int RoomForTyping() const;
  // Adds what of `text` fits in place of the selection and tells what did not; false, having done
  // nothing, when all of it fits (the caller adds it its own way).
  bool AddedCut(const QString& text);

  int limit_;
};
