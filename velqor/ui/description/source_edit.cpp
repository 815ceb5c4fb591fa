/*
 * Builds the HTML source editor on the length-limited text edit. Its right-click menu is rebuilt
 * on each request from the editor's current state, and the chosen entry's command id is then run
 * on the editor.
 */
#include "velqor/ui/description/source_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/description/html_build_rules.h"

namespace ids = description_ids;

CSourceEdit::CSourceEdit(QWidget* parent) : CLimitedTextEdit(kTypingLimit, parent) {
  setObjectName(QString::number(ids::kSourceEdit));
  setFont(QFont(QStringLiteral("宋体"), 9));  // the application's list font
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // A fresh menu each time keeps every entry's enabled state current. Closing it without a choice
  // returns null, so nothing runs.
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    FillContextMenu(menu);
    if (QAction* chosen = menu.exec(mapToGlobal(at))) RunMenuCommand(chosen->data().toInt());
  });
}

void CSourceEdit::SetText(tstring_view text) {
  setPlainText(QStringView(text).toString());
  // Cleared after loading so that text the program sets never counts as the user's change.
  document()->setModified(false);
}

tstring CSourceEdit::Text() const { return toPlainText().toStdU16String(); }

bool CSourceEdit::IsModified() const { return document()->isModified(); }

void CSourceEdit::SetModified(bool modified) { document()->setModified(modified); }

void CSourceEdit::FillContextMenu(QMenu& menu) const {
  const QTextCursor cursor = textCursor();
  const QClipboard* clipboard = QApplication::clipboard();
  // The selection length is its end minus its start, and the clipboard counts only when it holds
  // text.
  const SourceMenuState state = SourceMenuStateOf({isReadOnly(), document()->isUndoAvailable(),
                                                   cursor.selectionEnd() - cursor.selectionStart(), TextLength(),
                                                   clipboard && !clipboard->text().isEmpty()});
  // An entry with id 0 stands for a separator; its text and enabled flag are not used.
  const struct {
    int id;
    const char16_t* text;
    bool enabled;
  } entries[] = {
      {ids::kSourceUndo, u"撤消", state.undo},   {0, nullptr, false},
      {ids::kSourceCut, u"剪切", state.cut},     {ids::kSourceCopy, u"复制", state.copy},
      {ids::kSourcePaste, u"粘贴", state.paste}, {ids::kSourceDelete, u"删除", state.erase},
      {0, nullptr, false},                      {ids::kSourceSelectAll, u"全选", state.selectAll},
  };
  for (const auto& entry : entries) {
    if (entry.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(QString::fromUtf16(entry.text));
    action->setObjectName(QString::number(entry.id));
    // The id stored here is what the menu handler reads back to pick the command.
    action->setData(entry.id);
    action->setEnabled(entry.enabled);
  }
}

void CSourceEdit::RunMenuCommand(int id) {
  switch (id) {
    case ids::kSourceUndo: undo(); break;
    case ids::kSourceCut: cut(); break;
    case ids::kSourceCopy: copy(); break;
    case ids::kSourcePaste: paste(); break;
    // Removes only the current selection; with none, the text stays unchanged.
    case ids::kSourceDelete: textCursor().removeSelectedText(); break;
    case ids::kSourceSelectAll: selectAll(); break;
    default: break;
  }
}
