// The publish pages: the category step and the publish form, whose fields are posted back.
#include "pelmora/html_parse.h"

namespace pelmora {

ResultCode CTaobaoHtmlParse::ParseMainForm(const std::string& page, CParamMap& fields) {
  const HtmlNode root = ParsePage(page);
  if (!root) return rc::kBadAnswer;
  // Found by its id alone: the marketplace has served the form's fields inside other elements.
  const HtmlNode form = FindTagByAttr(root, "form", "id", "J_MainForm", kHtmlSearchDepth);
  if (!form) return rc::kFail;
  CollectInputsW(form, fields);
  return rc::kOk;
}

ResultCode CTaobaoHtmlParse::ParseCategoryFilter(const std::string& page, CParamMap& fields) {
  const HtmlNode root = ParsePage(page);
  if (!root) return rc::kBadAnswer;
  const HtmlNode filter = FindTagByAttr(root, "", "class", "category-filter", kHtmlSearchDepth);
  if (!filter) return rc::kFail;
  CollectInputsW(filter, fields);
  return rc::kOk;
}

}  // namespace pelmora
