/*
 * Keeps the HTML editor's command table and toolbar order as function-local statics. Each is built
 * on first use and returned by reference, so a pointer from FindHtmlEditCommand stays valid for
 * the rest of the program. Each entry ties an id to a kind: page actions carry a browser edit
 * action, editing entries carry the document's command name, and the three dialog kinds carry a
 * command name or null. The toolbar layout refers to the table only by id.
 */
#include "velqor/ui/description/html_edit_commands.h"

#include <algorithm>

#include "velqor/ui/command_ids.h"

namespace {

using Kind = HtmlEditCommand::Kind;
using Page = QWebEnginePage;
namespace ids = description_ids;

// Filler for the pageAction field of every entry that is not a page action.
constexpr Page::WebAction kNoAction = Page::NoWebAction;

}  // namespace

const std::vector<HtmlEditCommand>& HtmlEditCommands() {
  // Twenty entries, of which copy, cut, paste and kUndo are not on the toolbar. kUndo and
  // kToolBarUndo both map to the same page action, so each place keeps an id of its own.
  static const std::vector<HtmlEditCommand> commands = {
      {ids::kCopy, Kind::kPageAction, Page::Copy, nullptr, u"复制"},
      {ids::kCut, Kind::kPageAction, Page::Cut, nullptr, u"剪切"},
      {ids::kPaste, Kind::kPageAction, Page::Paste, nullptr, u"粘贴"},
      {ids::kUndo, Kind::kPageAction, Page::Undo, nullptr, u"撤消"},
      {ids::kBold, Kind::kEditing, kNoAction, "bold", u"粗体"},
      {ids::kUnderline, Kind::kEditing, kNoAction, "underline", u"下划线"},
      {ids::kItalic, Kind::kEditing, kNoAction, "italic", u"斜体"},
      {ids::kJustifyLeft, Kind::kEditing, kNoAction, "justifyLeft", u"左对齐"},
      {ids::kJustifyCenter, Kind::kEditing, kNoAction, "justifyCenter", u"居中"},
      {ids::kJustifyRight, Kind::kEditing, kNoAction, "justifyRight", u"右对齐"},
      {ids::kHyperlink, Kind::kLinkDialog, kNoAction, "createLink", u"超链接"},
      {ids::kImage, Kind::kPictureDialog, kNoAction, "insertHTML", u"插入图片"},
      {ids::kFont, Kind::kFontDialog, kNoAction, nullptr, u"字体"},
      {ids::kIndent, Kind::kEditing, kNoAction, "indent", u"增加缩进"},
      {ids::kOutdent, Kind::kEditing, kNoAction, "outdent", u"减少缩进"},
      {ids::kOrderedList, Kind::kEditing, kNoAction, "insertOrderedList", u"编号"},
      {ids::kUnorderedList, Kind::kEditing, kNoAction, "insertUnorderedList", u"项目符号"},
      {ids::kRedo, Kind::kPageAction, Page::Redo, nullptr, u"重做"},
      {ids::kToolBarUndo, Kind::kPageAction, Page::Undo, nullptr, u"撤消"},
      {ids::kHorizontalLine, Kind::kEditing, kNoAction, "insertHorizontalRule", u"水平线"},
  };
  return commands;
}

const HtmlEditCommand* FindHtmlEditCommand(int id) {
  const std::vector<HtmlEditCommand>& commands = HtmlEditCommands();
  // A linear scan, so an id listed twice would always resolve to its first entry.
  const auto it = std::find_if(commands.begin(), commands.end(), [id](const HtmlEditCommand& c) { return c.id == id; });
  return it == commands.end() ? nullptr : &*it;
}

const std::vector<int>& HtmlEditToolBarLayout() {
  // Zero marks a separator, so no command id may be 0. The 16 ids here end with undo and redo at
  // the right.
  static const std::vector<int> layout = {
      ids::kBold,        ids::kUnderline,     ids::kItalic,      0,
      ids::kJustifyLeft, ids::kJustifyCenter, ids::kJustifyRight, 0,
      ids::kHyperlink,   ids::kImage,         ids::kFont,        0,
      ids::kIndent,      ids::kOutdent,       0,
      ids::kOrderedList, ids::kUnorderedList, 0,
      ids::kHorizontalLine, 0,
      ids::kToolBarUndo, ids::kRedo,
  };
  return layout;
}
