// The resource files the program ships besides the dictionary, tooltips and column sets: the
// zones of the mainland, the exchange file's columns, the new-item template and the hot sites,
// each read the way the program reads it.
#include <map>
#include <set>
#include <string>

#include "platform/ini_file.h"
#include "test_res_support.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/xml_node.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"

namespace {

using res_test::ShippedRes;
using res_test::Wide;

// Turns UTF-16 text into UTF-8 so it can go into gtest failure messages.
std::string Utf8(tstring_view text) { return platform::Utf16ToUtf8(text); }

TEST(ShippedZonesTest, EveryProvinceOfTheMainlandComesBeforeItsCities) {
  const auto node = OpenCsvFile(Wide(ShippedRes("zone.csv")));
  ASSERT_NE(node, nullptr);
  // Columns are found by their header names, so their order in zone.csv does not matter. A
  // negative index means the column is missing.
  const int id = FindCsvColumn(*node, u"id");
  const int pid = FindCsvColumn(*node, u"pid");
  const int prov = FindCsvColumn(*node, u"prov");
  const int city = FindCsvColumn(*node, u"city");
  ASSERT_TRUE(id >= 0 && pid >= 0 && prov >= 0 && city >= 0);

  std::map<int, tstring> provinces;
  std::map<int, std::set<tstring>> citiesOf;
  std::set<int> ids;
  for (int row = 0; row < node->parser->RowCount() - 1; ++row) {
    const int zone = GetCsvCellInt(*node, row, id);
    // Each zone id may appear only once; insert's second member is false for a repeat.
    EXPECT_TRUE(ids.insert(zone).second) << zone;
    const int parent = GetCsvCellInt(*node, row, pid);
    // A parent of 0 marks a province row, whose name sits in the prov column. Any other parent
    // must be a province already seen, so a city listed above its province fails at once.
    if (parent == 0) {
      const std::optional<tstring> name = CopyCsvCell(*node, row, prov);
      ASSERT_TRUE(name) << zone;
      provinces[zone] = *name;
      continue;
    }
    ASSERT_EQ(provinces.count(parent), 1u) << "city " << zone << " before its province " << parent;
    const std::optional<tstring> name = CopyCsvCell(*node, row, city);
    ASSERT_TRUE(name) << zone;
    // A city name may not repeat within the same province.
    EXPECT_TRUE(citiesOf[parent].insert(*name).second) << Utf8(*name);
  }

  // Each of the 31 provinces needs a distinct name and at least one city.
  EXPECT_EQ(provinces.size(), 31u);
  std::set<tstring> names;
  for (const auto& [zone, name] : provinces) {
    EXPECT_TRUE(names.insert(name).second) << Utf8(name);
    EXPECT_FALSE(citiesOf[zone].empty()) << Utf8(name);
  }
  // The location texts the marketplace gives its items.
  const std::pair<const char16_t*, const char16_t*> locations[] = {
      {u"浙江", u"杭州"}, {u"上海", u"上海"}, {u"广东", u"深圳"}, {u"北京", u"北京"},
      {u"内蒙古", u"呼和浩特"}, {u"新疆", u"乌鲁木齐"}, {u"吉林", u"延边朝鲜族自治州"}, {u"海南", u"三亚"}};
  for (const auto& [state, town] : locations) {
    // found keeps the id of the last province whose name matches exactly; 0 means no province
    // matched. The town must then be one of that province's cities.
    int found = 0;
    for (const auto& [zone, name] : provinces)
      if (name == state) found = zone;
    ASSERT_NE(found, 0) << Utf8(state);
    EXPECT_EQ(citiesOf[found].count(town), 1u) << Utf8(town);
  }
}

TEST(ShippedExchangeTemplateTest, EveryColumnNamesAGoodsFieldUnderItsOwnHeader) {
  const auto root = LoadXmlFile(Wide(ShippedRes("tb_csv.xml")));
  ASSERT_NE(root, nullptr);
  // The columns sit under the Brenquil element's table child. The table itself must carry nam and
  // tit attributes.
  const tag_XmlNode* brenquil = FindXmlChild(*root, u"Brenquil");
  ASSERT_NE(brenquil, nullptr);
  const tag_XmlNode* table = FindXmlChild(*brenquil, u"table");
  ASSERT_NE(table, nullptr);
  EXPECT_NE(GetXmlAttribute(*table, u"nam"), nullptr);
  EXPECT_NE(GetXmlAttribute(*table, u"tit"), nullptr);

  std::set<tstring> headers;
  std::set<int> fields;
  for (const auto& column : table->children) {
    // Every child of the table must be an IM element, compared without regard to ASCII case. Each
    // one carries a header (cnam) and a field key (enam), and both headers and field ids must be
    // unique.
    ASSERT_TRUE(platform::EqualsNoCaseAscii(column->name, u"IM"));
    const tstring* header = GetXmlAttribute(*column, u"cnam");
    const tstring* key = GetXmlAttribute(*column, u"enam");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(headers.insert(*header).second) << Utf8(*header);
    const int field = FindGoodsFieldId(*key);
    // FindGoodsFieldId returns 0 for a key it does not know.
    EXPECT_NE(field, 0) << Utf8(*key);
    EXPECT_TRUE(fields.insert(field).second) << Utf8(*key);
    EXPECT_NE(GetXmlAttribute(*column, u"mk"), nullptr) << Utf8(*key);
  }
  EXPECT_GE(table->children.size(), 20u);  // an import needs at least 20 columns
  // Each of these fields must have a column of its own in the template.
  for (int field : {kFieldTitle, kFieldCid, kFieldPrice, kFieldNum, kFieldDesc, kFieldItemImgs, kFieldSkus})
    EXPECT_EQ(fields.count(field), 1u) << field;
}

TEST(ShippedNewItemTemplateTest, ReadsAsAGoodsFileThatTakesTheListingFieldsFromTheGoods) {
  // The new-item template is read with the same loader as any goods file.
  const std::unique_ptr<tag_TbGoods> record = LoadGoodsCsv(Wide(ShippedRes("tbnew_tmp.csv")));
  ASSERT_NE(record, nullptr);
  tag_GoodsValue value;
  for (int field : {kFieldTitle, kFieldType, kFieldDesc, kFieldStuffStatus, kFieldLocationState, kFieldLocationCity,
                    kFieldPrice, kFieldFreightPayer, kFieldApproveStatus}) {
    // GetGoodsField fills the one reused value and returns false for a field it cannot give. Here
    // each listing field must hold the text "*".
    ASSERT_TRUE(GetGoodsField(field, *record, value)) << field;
    ASSERT_EQ(value.kind, tag_GoodsValue::kText) << field;
    EXPECT_EQ(value.text, u"*") << field;
  }
  // Numbers are not taken from the goods: the template's own must pass the publish check.
  for (int field : {kFieldCid, kFieldNum}) {
    ASSERT_TRUE(GetGoodsField(field, *record, value)) << field;
    EXPECT_GT(value.number, 0) << field;
  }
}

TEST(ShippedHotSitesTest, EveryEntryHasALabelAndEveryLinkIsAWebAddress) {
  const auto root = LoadXmlFile(Wide(ShippedRes("WebList.xml")));
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(platform::EqualsNoCaseAscii(root->name, u"BRENQUIL_Velqor_WebList"));
  EXPECT_NE(GetXmlAttribute(*root, u"Lable"), nullptr);
  int links = 0;
  // The menu tree is walked depth first with an explicit stack. Line children are skipped before
  // any check, so their subtrees are never visited.
  std::vector<const tag_XmlNode*> pending{root.get()};
  while (!pending.empty()) {
    const tag_XmlNode* node = pending.back();
    pending.pop_back();
    for (const auto& child : node->children) {
      if (platform::EqualsNoCaseAscii(child->name, u"Line")) continue;
      ASSERT_TRUE(platform::EqualsNoCaseAscii(child->name, u"WEB") || platform::EqualsNoCaseAscii(child->name, u"ITEM"))
          << Utf8(child->name);
      EXPECT_NE(GetXmlAttribute(*child, u"Lable"), nullptr);
      if (const tstring* link = GetXmlAttribute(*child, u"link")) {
        EXPECT_TRUE(link->rfind(u"http://", 0) == 0 || link->rfind(u"https://", 0) == 0) << Utf8(*link);
        ++links;
      } else {
        EXPECT_FALSE(child->children.empty());  // a submenu
      }
      // Every checked child goes on the stack, leaf or submenu, so nested menus get the same
      // checks.
      pending.push_back(child.get());
    }
  }
  // The whole tree must hold at least one link.
  EXPECT_GT(links, 0);
}

}  // namespace
