#pragma once
// The HTML editor's command table: what each toolbar button and edit command does to the
// document. The browser's own edit actions serve the clipboard and the undo history; formatting
// goes through the document's editing commands; link, picture and font ask first in a small
// dialog of their own.
#include <QWebEnginePage>
#include <vector>

struct HtmlEditCommand {
  enum class Kind { kPageAction, kEditing, kLinkDialog, kPictureDialog, kFontDialog };
  int id;
  Kind kind;
  QWebEnginePage::WebAction pageAction;  // kPageAction
  const char* editing;                   // kEditing: the document's editing command
  const char16_t* text;                  // the button's tip
};

// The command of an id; null for an id the editor does not know.
const HtmlEditCommand* FindHtmlEditCommand(int id);
// Every command of the table.
const std::vector<HtmlEditCommand>& HtmlEditCommands();
// The toolbar's buttons from left to right; 0 stands for a separator.
const std::vector<int>& HtmlEditToolBarLayout();
