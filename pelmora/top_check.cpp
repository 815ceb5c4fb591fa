/*
 * Turns a raw gateway answer into a result code, keeping the parsed tree only for a normal answer
 * and otherwise storing error text for the thread.
 */
#include "pelmora/top_check.h"

#include <string_view>

#include "pelmora/last_error.h"
#include "pelmora/text_util.h"

namespace pelmora {

ResultCode CheckTopAnswer(const char* bytes, size_t count, CXmlNodeRef& tree) {
  // Cleared first, so every failing return below leaves tree default-constructed.
  tree = CXmlNodeRef();
  std::unique_ptr<tag_XmlTreeNode> root = ParseXml(bytes, count);
  if (!root) {
    SetThreadLastErrorText(AnsiToWString(std::string_view(bytes, count)));
    return rc::kBadAnswer;
  }
  if (root->name == u"error_response") {
    const CXmlNodeRef answer(root.get());
    const tstring code = GetXmlText(answer, u"code");
    tstring text = code;
    text += u":";
    text += GetXmlText(answer, u"msg");
    text += u"; ";
    text += GetXmlText(answer, u"sub_code");
    text += u":";
    text += GetXmlText(answer, u"sub_msg");
    SetThreadLastErrorText(text);
    // Only exactly "27" means the session ran out; "270" is an ordinary error.
    return code == u"27" ? rc::kSessionInvalid : rc::kServiceError;
  }
  // error_response was handled above; any other root name containing "response", such as
  // item_get_response, passes.
  if (root->name.find(u"response") == tstring::npos) {
    SetThreadLastErrorText(AnsiToWString(std::string_view(bytes, count)));
    return rc::kNotAResponse;
  }
  tree = CXmlNodeRef(std::move(root));
  return rc::kOk;
}

}  // namespace pelmora
