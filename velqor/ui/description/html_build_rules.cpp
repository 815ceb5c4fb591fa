/*
 * Text rules of the description page: cutting the body out of the HTML, the notices for a
 * description too long to show, the web editor's loopback address, and which source-menu entries
 * are enabled.
 */
#include "velqor/ui/description/html_build_rules.h"

#include <algorithm>

#include "platform/format.h"

namespace {

// Upper case for the ASCII letters only, so that every position of the copy is the position of
// the same character in the text.
tstring AsciiUpper(tstring_view text) {
  tstring upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; });
  return upper;
}

}  // namespace

tstring ExtractBodyText(tstring_view html, bool batchMode) {
  if (batchMode) return tstring(html);
  // The upper-case copy lets the tags match in any letter case, and its positions index `html`
  // directly. For "<html><body class=x>Hi</body></html>": open is 6, tagEnd is 19, close is 22,
  // and the result is substr(20, 2), which is "Hi".
  const tstring upper = AsciiUpper(html);
  const size_t open = upper.find(u"<BODY");
  if (open == tstring::npos) return tstring(html);
  if (upper.find(u"</BODY>", open) == tstring::npos) return tstring(html);
  // The last "</BODY>" is taken, but only after one is known to follow open.
  const size_t close = upper.rfind(u"</BODY>");
  const size_t tagEnd = upper.find(u'>', open);
  if (tagEnd == tstring::npos || tagEnd >= close) return tstring(html);
  return tstring(html.substr(tagEnd + 1, close - tagEnd - 1));
}

tstring DescriptionTooLongText(size_t length, size_t limit) {
  // With a limit of 100, a length of 100 gives an empty notice and the description is shown; a
  // length of 101 gives the notice.
  if (length <= limit) return tstring();
  return platform::Format(u"这件宝贝的描述有%lld个字符，超过了这里能显示和编辑的%lld个字符，所以没有在这里显示，"
                          u"也不能在这里修改和保存。描述保持原样，没有改动。",
                          static_cast<long long>(length), static_cast<long long>(limit));
}

tstring DescriptionFileTooLongText(uint64_t bytes, size_t limit) {
  // For example, 3,145,728 bytes is shown as 3.0 MB.
  return platform::Format(u"这件宝贝的描述有%.1f MB，超过了这里能显示和编辑的%lld个字符，所以没有在这里显示，"
                          u"也不能在这里修改和保存。描述保持原样，没有改动。",
                          static_cast<double>(bytes) / (1024.0 * 1024.0), static_cast<long long>(limit));
}

tstring WebEditorAddress(uint16_t port, int64_t goodsId, int64_t windowId) {
  // For example, port 8080, goods 123 and window 4567 give
  // ".../startedit.html?num_iid=123&winid=4567".
  return platform::Format(u"http://127.0.0.1:%d/web/startedit.html?num_iid=%lld&winid=%lld", static_cast<int>(port),
                          static_cast<long long>(goodsId), static_cast<long long>(windowId));
}

SourceMenuState SourceMenuStateOf(const SourceEditorState& editor) {
  SourceMenuState state;
  if (editor.readOnly) return state;
  const bool selection = editor.selectionLength > 0;
  state.undo = editor.canUndo;
  state.cut = selection;
  state.copy = selection;
  state.erase = selection;
  // With an empty text, 0 < 0 is false, so select-all is not offered.
  state.selectAll = editor.selectionLength < editor.textLength;
  state.paste = editor.clipboardHasText;
  return state;
}
