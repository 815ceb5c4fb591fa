#pragma once
// The description builder page's rules that need no widget.
#include <cstddef>
#include <cstdint>

#include "shared/tstring.h"

// What the builder hands its owner as the description: in batch mode the whole text; otherwise
// the characters strictly between the ">" that closes the first "<BODY" and the last "</BODY>"
// (tags found in any letter case), or the whole text when one of them is missing (also when
// "<BODY" has no "</BODY>" after it, or its ">" comes after the last "</BODY>").
tstring ExtractBodyText(tstring_view html, bool batchMode);

// What the page says in place of a description longer than it shows and edits (`limit`
// characters): its length, the limit, and that it stays as it is. Empty for one it shows.
tstring DescriptionTooLongText(size_t length, size_t limit);
// The same for a description whose file was left unread for its size (`bytes`, shown in MB): too
// long for the page whatever its characters.
tstring DescriptionFileTooLongText(uint64_t bytes, size_t limit);

// The local web description editor's page for a goods on the loopback interface:
// "http://127.0.0.1:<port>/web/startedit.html?num_iid=<goods id>&winid=<window>".
tstring WebEditorAddress(uint16_t port, int64_t goodsId, int64_t windowId);

// Which entries of the source editor's context menu are offered.
struct SourceMenuState {
  bool undo = false;
  bool cut = false;
  bool copy = false;
  bool paste = false;
  bool erase = false;
  bool selectAll = false;
};

struct SourceEditorState {
  bool readOnly = false;
  bool canUndo = false;
  int selectionLength = 0;
  int textLength = 0;
  bool clipboardHasText = false;
};

// Nothing in a read-only editor; otherwise undo when there is something to undo, cut, copy and
// delete with a selection, select-all while the selection is not the whole text, paste with a
// text on the clipboard.
SourceMenuState SourceMenuStateOf(const SourceEditorState& editor);
