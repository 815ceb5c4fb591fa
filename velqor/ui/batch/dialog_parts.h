#pragma once
// Small pieces the download dialogs are laid out with.
#include <QPushButton>
#include <QString>

#include "velqor/ui/qt_text.h"

class QComboBox;
class QDialogButtonBox;
class IPrompt;
struct tag_CategoryTable;
struct CategoryChoice;

template <typename Widget>
Widget* Named(Widget* widget, int id) {
  widget->setObjectName(IdName(id));
  return widget;
}

// A button that Enter does not press.
QPushButton* PlainButton(const QString& text, int id, QWidget* parent);
// OK ("1") and cancel ("2") wired to the dialog's accept and reject.
QDialogButtonBox* OkCancelButtons(QDialog* dialog);
// A combo box whose width does not follow the texts it holds, so that its dialog opens at one
// size whatever the lists hold: wide enough for `characters` average characters. Its list opens as
// wide as its longest text.
void FixComboWidth(QComboBox* combo, int characters);
// An empty first entry (id 0), then the goods classes with their ids; the empty one selected.
void FillClassCombo(QComboBox* combo, const tag_CategoryTable* classes);
// A chosen category's path added with its id, and selected.
void AddChosenCategory(QComboBox* combo, const CategoryChoice& choice);
// A message box through `prompt`, or over `parent` when the dialog was given no prompt; the
// button pressed.
int ShowMessage(IPrompt* prompt, QWidget* parent, tstring_view text, unsigned type);
