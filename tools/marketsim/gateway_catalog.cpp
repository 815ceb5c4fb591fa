// The catalogue: item categories, their properties and values, standard products, the
// marketplace's shop directory and a seller's own categories.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tools/marketsim/gateway_error.h"
#include "tools/marketsim/gateway_methods.h"

namespace marketsim {

namespace {

// The "pid:vid" pairs of a properties text as a set: the marketplace reads "a;b", "b;a" and
// "a;b;" alike.
std::vector<std::string> PairSet(std::string_view props) {
  std::vector<std::string> pairs;
  // Splits the same way as SplitList, using ';'. Sorting and removing duplicates make order and
  // repeats irrelevant: "2:3;1:4;2:3" gives {"1:4","2:3"}.
  for (size_t start = 0; start <= props.size();) {
    size_t end = props.find(';', start);
    if (end == std::string_view::npos) end = props.size();
    if (end > start) pairs.emplace_back(props.substr(start, end - start));
    start = end + 1;
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

void WriteItemCat(XmlWriter& xml, const ItemCat& cat) {
  xml.Open("item_cat");
  xml.Unsigned("cid", cat.cid);
  xml.Unsigned("parent_cid", cat.parentCid);
  xml.Text("name", cat.name);
  xml.Flag("is_parent", cat.isParent);
  xml.Text("status", cat.status);
  xml.Number("sort_order", cat.sortOrder);
  xml.Close();
}

// By the ids in "cids", else the children of "parent_cid", else the whole tree.
void ItemcatsGet(Call& call, XmlWriter& xml) {
  // cids wins even when parent_cid is also sent. If cids is absent or holds only separators,
  // parent_cid decides; with neither, the whole tree is written. Output follows the shop's order,
  // not the order of cids, and unknown ids are skipped without error.
  const std::vector<uint64_t> cids = call.IdList("cids");
  const std::optional<uint64_t> parent = call.OptionalId("parent_cid");
  xml.Open("item_cats");
  for (const ItemCat& cat : call.shop.itemCats) {
    const bool wanted = !cids.empty() ? std::find(cids.begin(), cids.end(), cat.cid) != cids.end()
                                      : !parent || cat.parentCid == *parent;
    if (wanted) WriteItemCat(xml, cat);
  }
  xml.Close();
}

const std::vector<ItemProp>& PropsOf(Call& call, uint64_t cid) {
  // The static empty list keeps the returned reference valid, so an unknown cid gives an empty
  // list instead of an error.
  static const std::vector<ItemProp> kNone;
  const auto found = call.shop.propsByCid.find(cid);
  return found == call.shop.propsByCid.end() ? kNone : found->second;
}

bool FlagFilterMatches(Call& call, std::string_view name, bool value) {
  // The flag is parsed on each use. A malformed filter value is therefore refused only when at
  // least one property gets past the pid checks.
  const std::optional<bool> wanted = call.OptionalFlag(name);
  return !wanted || *wanted == value;
}

void ItempropsGet(Call& call, XmlWriter& xml) {
  const uint64_t cid = call.RequiredId("cid");
  const std::optional<uint64_t> pid = call.OptionalId("pid");
  const std::optional<uint64_t> parentPid = call.OptionalId("parent_pid");
  xml.Open("item_props");
  for (const ItemProp& prop : PropsOf(call, cid)) {
    if ((pid && prop.pid != *pid) || (parentPid && prop.parentPid != *parentPid)) continue;
    if (!FlagFilterMatches(call, "is_key_prop", prop.isKeyProp) ||
        !FlagFilterMatches(call, "is_sale_prop", prop.isSaleProp) ||
        !FlagFilterMatches(call, "is_color_prop", prop.isColorProp) ||
        !FlagFilterMatches(call, "is_enum_prop", prop.isEnumProp) ||
        !FlagFilterMatches(call, "is_input_prop", prop.isInputProp) ||
        !FlagFilterMatches(call, "is_item_prop", prop.isItemProp)) {
      continue;
    }
    xml.Open("item_prop");
    xml.Unsigned("pid", prop.pid);
    xml.Unsigned("parent_pid", prop.parentPid);
    xml.Unsigned("parent_vid", prop.parentVid);
    xml.Text("name", prop.name);
    xml.Flag("is_key_prop", prop.isKeyProp);
    xml.Flag("is_sale_prop", prop.isSaleProp);
    xml.Flag("is_color_prop", prop.isColorProp);
    xml.Flag("is_enum_prop", prop.isEnumProp);
    xml.Flag("is_input_prop", prop.isInputProp);
    xml.Flag("is_item_prop", prop.isItemProp);
    xml.Flag("must", prop.must);
    xml.Flag("multi", prop.multi);
    xml.Flag("is_allow_alias", prop.isAllowAlias);
    xml.Text("child_template", prop.childTemplate);
    xml.Text("status", "normal");
    xml.Number("sort_order", prop.sortOrder);
    // The prop_values element is left out entirely for a property without values.
    if (!prop.values.empty()) {
      xml.Open("prop_values");
      for (const PropValue& value : prop.values) {
        xml.Open("prop_value");
        xml.Unsigned("vid", value.vid);
        xml.Text("name", value.name);
        xml.Text("name_alias", value.nameAlias);
        xml.Flag("is_parent", value.isParent);
        xml.Close();
      }
      xml.Close();
    }
    xml.Close();
  }
  xml.Close();
}

// Every value of the category's properties, or those named in "pvs" ("pid:vid;pid:vid").
void ItempropvaluesGet(Call& call, XmlWriter& xml) {
  // Only the presence of fields is checked; its value does not change the answer.
  call.Required("fields");
  const uint64_t cid = call.RequiredId("cid");
  const std::vector<std::string> pvs = SplitList(call.Text("pvs"), ';');
  xml.Open("prop_values");
  for (const ItemProp& prop : PropsOf(call, cid)) {
    for (const PropValue& value : prop.values) {
      // The pair is built from decimal ids and compared exactly, so "10:20" matches but " 10:20"
      // does not.
      const std::string pv = std::to_string(prop.pid) + ":" + std::to_string(value.vid);
      if (!pvs.empty() && std::find(pvs.begin(), pvs.end(), pv) == pvs.end()) continue;
      xml.Open("prop_value");
      xml.Unsigned("cid", cid);
      xml.Unsigned("pid", prop.pid);
      xml.Text("prop_name", prop.name);
      xml.Unsigned("vid", value.vid);
      xml.Text("name", value.name);
      xml.Text("name_alias", value.nameAlias);
      xml.Flag("is_parent", value.isParent);
      xml.Text("status", "normal");
      xml.Number("sort_order", value.sortOrder);
      xml.Close();
    }
  }
  xml.Close();
}

// By "product_id", else by "cid" with "props" (the first product of the category when no
// props are sent).
void ProductGet(Call& call, XmlWriter& xml) {
  const std::optional<uint64_t> productId = call.OptionalId("product_id");
  // product_id takes precedence. cid is not even read when product_id is present, so a malformed
  // cid goes unnoticed then.
  const std::optional<uint64_t> cid = productId ? std::nullopt : call.OptionalId("cid");
  if (!productId && !cid) throw MissingArgument("product_id");
  // props only matters in the cid search. Normalising both sides means "1:2;3:4" matches a stored
  // "3:4;1:2".
  const std::vector<std::string> props = PairSet(call.Text("props"));
  const auto& products = call.shop.products;
  const auto found = std::find_if(products.begin(), products.end(), [&](const Product& p) {
    // With no props sent, the first product of the category in the shop's order is chosen.
    return productId ? p.productId == *productId : p.cid == *cid && (props.empty() || PairSet(p.props) == props);
  });
  if (found == products.end()) throw ServiceRefusal("product-not-exist", "产品不存在");
  const Product& product = *found;
  xml.Open("product");
  xml.Unsigned("product_id", product.productId);
  xml.Text("outer_id", product.outerId);
  xml.Text("tsc", product.tsc);
  xml.Unsigned("cid", product.cid);
  xml.Text("cat_name", product.catName);
  xml.Text("props", product.props);
  xml.Text("props_str", product.propsStr);
  xml.Text("name", product.name);
  xml.Text("binds", product.binds);
  xml.Text("binds_str", product.bindsStr);
  xml.Text("sale_props", product.saleProps);
  xml.Text("sale_props_str", product.salePropsStr);
  xml.Text("price", product.price);
  xml.Text("desc", product.desc);
  xml.Text("pic_url", product.picUrl);
  xml.Open("product_imgs");
  for (const ProductImage& image : product.images) {
    xml.Open("product_img");
    xml.Unsigned("id", image.id);
    xml.Text("url", image.url);
    xml.Number("position", image.position);
    xml.Close();
  }
  xml.Close();
  xml.Open("product_prop_imgs");
  for (const ProductPropImage& image : product.propImages) {
    xml.Open("product_prop_img");
    xml.Unsigned("id", image.id);
    xml.Text("props", image.props);
    xml.Text("url", image.url);
    xml.Number("position", image.position);
    xml.Close();
  }
  xml.Close();
  xml.Text("created", product.created);
  xml.Text("modified", product.modified);
  xml.Close();
}

void ShopcatsListGet(Call& call, XmlWriter& xml) {
  xml.Open("shop_cats");
  // Every shop category is written; no parameter filters the list.
  for (const ShopCat& cat : call.shop.shopCats) {
    xml.Open("shop_cat");
    xml.Unsigned("cid", cat.cid);
    xml.Unsigned("parent_cid", cat.parentCid);
    xml.Text("name", cat.name);
    xml.Flag("is_parent", cat.isParent);
    xml.Close();
  }
  xml.Close();
}

// A nick without categories gets an answer without the list.
void SellercatsListGet(Call& call, XmlWriter& xml) {
  // The seller is taken from the nick parameter, not from the session.
  const std::string& nick = call.Required("nick");
  bool open = false;
  for (const SellerCat& cat : call.shop.sellerCats) {
    if (cat.nick != nick) continue;
    // The list element is opened lazily, so a nick without categories leaves the answer root
    // empty.
    if (!open) {
      xml.Open("seller_cats");
      open = true;
    }
    xml.Open("seller_cat");
    xml.Unsigned("cid", cat.cid);
    xml.Unsigned("parent_cid", cat.parentCid);
    xml.Text("name", cat.name);
    xml.Text("pic_url", cat.picUrl);
    xml.Number("sort_order", cat.sortOrder);
    xml.Text("type", "manual_type");
    xml.Close();
  }
  if (open) xml.Close();
}

}  // namespace

std::vector<MethodEntry> CatalogMethods() {
  // All six catalogue methods use SessionRule::kNone, so Answer neither needs nor checks a session
  // for them.
  return {
      {"taobao.itemcats.get", SessionRule::kNone, ItemcatsGet},
      {"taobao.itemprops.get", SessionRule::kNone, ItempropsGet},
      {"taobao.itempropvalues.get", SessionRule::kNone, ItempropvaluesGet},
      {"taobao.product.get", SessionRule::kNone, ProductGet},
      {"taobao.shopcats.list.get", SessionRule::kNone, ShopcatsListGet},
      {"taobao.sellercats.list.get", SessionRule::kNone, SellercatsListGet},
  };
}

}  // namespace marketsim
