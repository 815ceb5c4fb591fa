/*
 * Renders an item record as the gateway's <item> answer element, holding only the fields the
 * request's "fields" parameter names. FieldSelection turns that parameter into a set of element
 * names once. WriteItem then asks it about each field in a fixed order, so the order of the answer
 * never follows the request. The image, property-image and SKU lists are written by their own
 * helpers, and only when they are both selected and non-empty.
 */
#include "tools/marketsim/gateway_item_xml.h"

#include "tools/marketsim/gateway_call.h"

namespace marketsim {

namespace {

// Names a request may use for a list, and the list's element in the answer.
struct ListAlias {
  std::string_view asked;
  std::string_view element;
};
// Maps a list's element name to the list's own name, so selecting either one yields the same entry
// in the selection.
constexpr ListAlias kListAliases[] = {
    {"item_img", "item_imgs"}, {"prop_img", "prop_imgs"}, {"sku", "skus"}, {"video", "videos"}};

void WriteImages(XmlWriter& xml, const Item& item) {
  xml.Open("item_imgs");
  for (const ItemImage& image : item.images) {
    xml.Open("item_img");
    xml.Unsigned("id", image.id);
    xml.Text("url", image.url);
    xml.Number("position", image.position);
    xml.Close();
  }
  xml.Close();
}

void WritePropImages(XmlWriter& xml, const Item& item) {
  xml.Open("prop_imgs");
  for (const PropImage& image : item.propImages) {
    xml.Open("prop_img");
    xml.Unsigned("id", image.id);
    xml.Text("url", image.url);
    xml.Text("properties", image.properties);
    xml.Number("position", image.position);
    xml.Close();
  }
  xml.Close();
}

void WriteSkus(XmlWriter& xml, const Item& item) {
  xml.Open("skus");
  for (const Sku& sku : item.skus) {
    xml.Open("sku");
    xml.Unsigned("sku_id", sku.skuId);
    xml.Text("properties", sku.properties);
    xml.Number("quantity", sku.quantity);
    xml.Text("price", sku.price);
    xml.Text("outer_id", sku.outerId);
    xml.Text("created", sku.created);
    xml.Text("modified", sku.modified);
    xml.Close();
  }
  xml.Close();
}

}  // namespace

FieldSelection::FieldSelection(std::string_view fields) {
  // Each name is cut at its first dot and then mapped through kListAliases. For example,
  // "item_img.url" becomes "item_img" and then "item_imgs", and "location.city" becomes
  // "location". Repeated names fold into one set entry.
  for (std::string name : SplitList(fields)) {
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    for (const ListAlias& alias : kListAliases) {
      if (name == alias.asked) name = alias.element;
    }
    elements_.insert(std::move(name));
  }
}

// The transparent std::less<> comparator lets a string_view be looked up without building a
// std::string.
bool FieldSelection::Has(std::string_view element) const { return elements_.count(element) != 0; }

void WriteItem(XmlWriter& xml, const Item& item, const FieldSelection& fields) {
  xml.Open("item");
  const auto text = [&](std::string_view name, const std::string& value) {
    if (fields.Has(name)) xml.Text(name, value);
  };
  const auto number = [&](std::string_view name, int64_t value) {
    if (fields.Has(name)) xml.Number(name, value);
  };
  const auto id = [&](std::string_view name, uint64_t value) {
    if (fields.Has(name)) xml.Unsigned(name, value);
  };
  const auto flag = [&](std::string_view name, bool value) {
    if (fields.Has(name)) xml.Flag(name, value);
  };
  text("detail_url", item.detailUrl);
  id("num_iid", item.numIid);
  text("title", item.title);
  text("nick", item.nick);
  text("type", item.type);
  id("cid", item.cid);
  text("seller_cids", item.sellerCids);
  text("props", item.props);
  text("input_pids", item.inputPids);
  text("input_str", item.inputStr);
  text("desc", item.desc);
  text("pic_url", item.picUrl);
  number("num", item.num);
  number("valid_thru", item.validThru);
  text("list_time", item.listTime);
  text("delist_time", item.delistTime);
  text("stuff_status", item.stuffStatus);
  // Any location selection writes both state and city, so asking for "location.city" also returns
  // the state.
  if (fields.Has("location")) {
    xml.Open("location");
    xml.Text("state", item.state);
    xml.Text("city", item.city);
    xml.Close();
  }
  text("price", item.price);
  text("post_fee", item.postFee);
  text("express_fee", item.expressFee);
  text("ems_fee", item.emsFee);
  flag("has_discount", item.hasDiscount);
  text("freight_payer", item.freightPayer);
  flag("has_invoice", item.hasInvoice);
  flag("has_warranty", item.hasWarranty);
  flag("has_showcase", item.hasShowcase);
  text("created", item.created);
  text("modified", item.modified);
  text("increment", item.increment);
  flag("auto_repost", item.autoRepost);
  text("approve_status", item.approveStatus);
  id("postage_id", item.postageId);
  id("product_id", item.productId);
  number("auction_point", item.auctionPoint);
  text("property_alias", item.propertyAlias);
  if (fields.Has("item_imgs") && !item.images.empty()) WriteImages(xml, item);
  if (fields.Has("prop_imgs") && !item.propImages.empty()) WritePropImages(xml, item);
  if (fields.Has("skus") && !item.skus.empty()) WriteSkus(xml, item);
  text("outer_id", item.outerId);
  number("score", item.score);
  number("volume", item.volume);
  xml.Close();
}

std::string NormalizedProperties(std::string_view properties) {
  while (!properties.empty() && properties.back() == ';') properties.remove_suffix(1);
  return std::string(properties);
}

}  // namespace marketsim
