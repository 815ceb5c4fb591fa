#pragma once
// The HTML source tab of the description builder: a plain-text editor of the description's
// markup with its own context menu. What the user types or pastes is held to the typing limit;
// a description the program loads is never cut by it.
#include "shared/tstring.h"
#include "velqor/ui/widgets/limited_text_edit.h"

class QMenu;

class CSourceEdit final : public CLimitedTextEdit {
  Q_OBJECT

 public:
  static constexpr int kTypingLimit = 0x40000;

  explicit CSourceEdit(QWidget* parent = nullptr);

  // The program's text: shown whole, not modified afterwards.
  void SetText(tstring_view text);
  tstring Text() const;
  bool IsModified() const;
  void SetModified(bool modified);

  // The context menu as it would open now: its entries carry their command ids.
  void FillContextMenu(QMenu& menu) const;
  // Runs an entry of the context menu (3200 undo ... 3205 select all).
  void RunMenuCommand(int id);
};
