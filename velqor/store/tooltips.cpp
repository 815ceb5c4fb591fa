/*
 * Reads the ribbon's tooltip XML into tag_Tooltip values in file order and finds one by command id
 * with a linear scan. A file that does not parse gives no list at all, while a file that parses
 * with no usable element gives an empty one.
 */
#include "velqor/store/tooltips.h"

#include <memory>

#include "platform/ini_file.h"
#include "velqor/foundation/ini.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/xml_node.h"

namespace {

// A missing attribute gives no label, but an attribute that is present and empty still gives an
// empty label, unlike the text, which must be non-empty.
std::optional<tstring> CopyLabel(const tstring* text) { return text ? std::optional<tstring>(*text) : std::nullopt; }

}  // namespace

std::optional<std::vector<tag_Tooltip>> LoadTooltipFile(tstring_view file) {
  const std::unique_ptr<tag_XmlNode> root = LoadXmlFile(file);
  if (!root) {
    WriteLog(u"XML解析%s失败", file);
    return std::nullopt;
  }
  std::vector<tag_Tooltip> tooltips;
  for (const std::unique_ptr<tag_XmlNode>& element : root->children) {
    // Elements without a child element are skipped before their id is read.
    if (element->children.empty()) continue;
    const tstring* id = GetXmlAttribute(*element, u"ID");
    if (!id) continue;
    tag_Tooltip tooltip;
    // An id that TextToInt turns into 0 is dropped on the next line.
    tooltip.commandId = platform::EqualsNoCaseAscii(*id, u"File") ? kSystemButtonCommand : TextToInt(*id);
    if (tooltip.commandId == 0) continue;
    tooltip.label = CopyLabel(GetXmlAttribute(*element, u"Lable"));
    const tag_XmlNode& first = *element->children.front();
    // Only the first child's text is used, and empty text counts as none.
    if (first.text && !first.text->empty()) tooltip.text = *first.text;
    if (!tooltip.label && !tooltip.text) continue;
    tooltips.push_back(std::move(tooltip));
  }
  return tooltips;
}

// With duplicate command ids, the earliest in file order wins.
const tag_Tooltip* FindTooltipIn(const std::vector<tag_Tooltip>& tooltips, int32_t commandId) {
  for (const tag_Tooltip& tooltip : tooltips)
    if (tooltip.commandId == commandId) return &tooltip;
  return nullptr;
}
