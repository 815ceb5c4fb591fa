/*
 * Reads the exchange file's column template from XML. The path comes from the res folder. Loading
 * walks root, then "Brenquil", then "table", and turns each "IM" child into a column through
 * ReadItem. ReadItem maps the column's "enam" key to a goods field id with FindGoodsFieldId, so an
 * unknown key gives field 0.
 */
#include "velqor/store/exchange_template.h"

#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/xml_node.h"
#include "velqor/store/goods_fields.h"

namespace {

tstring AttributeText(const tag_XmlNode& node, tstring_view name) {
  const tstring* value = GetXmlAttribute(node, name);
  return value ? *value : tstring();
}

tag_TbCsvItem ReadItem(const tag_XmlNode& element) {
  tag_TbCsvItem item;
  const tstring* id = GetXmlAttribute(element, u"id");
  // A missing "id" attribute gives 0.
  item.id = id ? TextToInt(*id) : 0;
  item.header = AttributeText(element, u"cnam");
  item.key = AttributeText(element, u"enam");
  item.fieldId = FindGoodsFieldId(item.key);
  const tstring* quoted = GetXmlAttribute(element, u"mk");
  // A missing "mk" passes no value, so the default of 1 applies and the column is quoted unless
  // "mk" says otherwise.
  item.quoted = ParseYesNo(quoted ? std::optional<tstring_view>(*quoted) : std::nullopt, 1);
  return item;
}

}  // namespace

std::optional<tstring> ProgramCsvTemplatePath() {
  const tstring res = ResFolder();
  // An empty res folder means the folders are not set up, so there is no path.
  if (res.empty()) return std::nullopt;
  return FormatPath(u"%s/tb_csv.xml", res);
}

std::unique_ptr<tag_TbCsvTable> LoadCsvTemplate(tstring_view path) {
  const std::unique_ptr<tag_XmlNode> root = LoadXmlFile(path);
  if (!root) return nullptr;
  const tag_XmlNode* brenquil = FindXmlChild(*root, u"Brenquil");
  const tag_XmlNode* table = brenquil ? FindXmlChild(*brenquil, u"table") : nullptr;
  if (!table) return nullptr;
  auto result = std::make_unique<tag_TbCsvTable>();
  result->name = AttributeText(*table, u"nam");
  result->title = AttributeText(*table, u"tit");
  // Children are read in document order, which becomes the file's column order.
  for (const std::unique_ptr<tag_XmlNode>& child : table->children) {
    if (platform::EqualsNoCaseAscii(child->name, u"IM")) result->items.push_back(ReadItem(*child));
  }
  return result;
}
