#pragma once
// The HTML source tab of the description builder: a plain-text editor of the description's
// markup with its own context menu. What the user types or pastes is held to the typing limit;
// a description the program loads is never cut by it.
#include <QPlainTextEdit>

#include "shared/tstring.h"

class QMenu;

class CSourceEdit final : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int kTypingLimit = 0x40000;

  explicit CSourceEdit(QWidget* parent = nullptr);

  // The program's text: shown whole, not modified afterwards.
  void SetText(tstring_view text);
  tstring Text() const;
  bool IsModified() const;
  void SetModified(bool modified);
  int TextLength() const;

  // The context menu as it would open now: its entries carry their command ids.
  void FillContextMenu(QMenu& menu) const;
  // Runs an entry of the context menu (3200 undo ... 3205 select all).
  void RunMenuCommand(int id);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // How many characters typing may still add in place of the selection.
  int RoomForTyping() const;
};
