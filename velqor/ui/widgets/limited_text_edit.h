#pragma once
// A plain-text editor that holds what the user types, pastes or drops to a number of characters,
// as a single-line edit holds its maximum length: a key that would pass it beeps, a paste takes
// as much as still fits. Text the program sets is shown whole, never cut.
#include <QPlainTextEdit>

class CLimitedTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit CLimitedTextEdit(int limit, QWidget* parent = nullptr);

  int Limit() const { return limit_; }
  // The characters of the text (UTF-16 code units).
  int TextLength() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // How many characters typing may still add in place of the selection.
  int RoomForTyping() const;

  int limit_;
};
