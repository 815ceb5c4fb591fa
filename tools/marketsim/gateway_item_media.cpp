// An item's pictures, property pictures and SKUs. Pictures come as an uploaded file or as a
// path of the picture space ("joint"); both end up as addresses on the picture servers.
#include <algorithm>

#include "tools/marketsim/gateway_error.h"
#include "tools/marketsim/gateway_item_access.h"
#include "tools/marketsim/gateway_item_xml.h"
#include "tools/marketsim/gateway_methods.h"

namespace marketsim {

namespace {

// Stores the uploaded bytes in the picture folder of the item's owner and returns the item-picture
// address for the key they were stored under.
std::string UploadedPictureUrl(Call& call, const Item& item) {
  const UploadedFile& picture = call.RequiredImage();
  return call.shop.ItemPictureUrl(call.shop.StorePicture(call.shop.PictureFolderOf(item.nick), picture.bytes));
}

// The address of a picture that already lies on the picture servers, named by the path after
// "/imgextra/" (or "/bao/uploaded/").
std::string JointPictureUrl(Call& call) {
  const std::string key = call.shop.PictureKeyOf(call.Required("pic_path"));
  // Both a path that yields an empty key and a key with no stored bytes are answered with
  // picture-not-exist.
  if (key.empty() || call.shop.pictureBytes.count(key) == 0) {
    throw ServiceRefusal("picture-not-exist", "图片空间中没有这张图片");
  }
  return call.shop.ItemPictureUrl(key);
}

// Places the picture: in place of the picture with the given id (0 is the main picture), as
// the main picture, or at a position (in place of the one there).
void PlaceItemImage(Call& call, XmlWriter& xml, Item& item, const std::string& url) {
  const std::optional<uint64_t> id = call.OptionalId("id");
  const std::optional<int64_t> position = call.OptionalInt("position");
  const bool major = call.OptionalFlag("is_major").value_or(false);
  ItemImage* placed = nullptr;
  // An id of 0 selects the main picture, and without an id so do is_major or position 0. Any other
  // id wins over is_major and position: id=5 with is_major=true replaces image 5.
  if ((id && *id == 0) || (!id && (major || position == 0))) {
    placed = &SetMainPicture(item, url, call.now());
  } else if (id) {
    const auto found = std::find_if(item.images.begin(), item.images.end(), [&](auto& i) { return i.id == *id; });
    if (found == item.images.end()) throw ServiceRefusal("item-img-not-exist", "宝贝图片不存在");
    found->url = url;
    placed = &*found;
  } else {
    // The default position is one past the highest in use and at least 1: with images at 0 and 3,
    // a new picture goes to 4.
    int64_t at = 1;
    for (const ItemImage& image : item.images) at = std::max(at, image.position + 1);
    at = position.value_or(at);
    // Position 0 never reaches this branch, because it took the main-picture path above.
    if (at < 0) throw InvalidArgument("position");
    const auto there = std::find_if(item.images.begin(), item.images.end(), [&](auto& i) { return i.position == at; });
    if (there != item.images.end()) {
      there->url = url;
      placed = &*there;
    } else {
      // push_back may reallocate the vector, so the pointer is taken from back() only after the
      // insert.
      item.images.push_back(ItemImage{call.shop.NextId(), url, at, call.now()});
      placed = &item.images.back();
    }
  }
  item.modified = call.now();
  xml.Open("item_img");
  xml.Unsigned("id", placed->id);
  xml.Text("url", placed->url);
  xml.Number("position", placed->position);
  xml.Text("created", placed->created);
  xml.Close();
}

void ItemImgUpload(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  PlaceItemImage(call, xml, item, UploadedPictureUrl(call, item));
}

void ItemJointImg(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  PlaceItemImage(call, xml, item, JointPictureUrl(call));
}

void ItemImgDelete(Call& call, XmlWriter& xml) {
  // The id is read before the item is looked up, so a missing id is reported before an unknown
  // num_iid.
  const uint64_t id = call.RequiredId("id");
  Item& item = OwnItemOfRequest(call);
  const auto found = std::find_if(item.images.begin(), item.images.end(), [&](auto& i) { return i.id == id; });
  if (found == item.images.end()) throw ServiceRefusal("item-img-not-exist", "宝贝图片不存在");
  // Copied before the erase, because the answer needs the id and creation time of the removed
  // element.
  const ItemImage removed = *found;
  item.images.erase(found);
  // Only deleting the main picture clears pic_url; deleting pictures at other positions leaves it
  // as it is.
  if (removed.position == 0) item.picUrl.clear();
  item.modified = call.now();
  xml.Open("item_img");
  xml.Unsigned("id", removed.id);
  xml.Text("created", removed.created);
  xml.Close();
}

// A property value has one picture: a second one for the same value takes its place.
void PlacePropImage(Call& call, XmlWriter& xml, Item& item, const std::string& url) {
  const std::string properties = NormalizedProperties(call.Required("properties"));
  const std::optional<uint64_t> id = call.OptionalId("id");
  auto found = std::find_if(item.propImages.begin(), item.propImages.end(),
                            [&](const PropImage& p) { return id ? p.id == *id : p.properties == properties; });
  if (id && found == item.propImages.end()) throw ServiceRefusal("prop-img-not-exist", "属性图片不存在");
  if (found == item.propImages.end()) {
    item.propImages.push_back(
        PropImage{call.shop.NextId(), url, properties, static_cast<int64_t>(item.propImages.size()), call.now()});
    // The iterator is taken again after push_back, because the insert may have invalidated the
    // earlier one.
    found = item.propImages.end() - 1;
  } else {
    found->url = url;
    found->properties = properties;
  }
  item.modified = call.now();
  xml.Open("prop_img");
  xml.Unsigned("id", found->id);
  xml.Text("url", found->url);
  xml.Text("properties", found->properties);
  xml.Number("position", found->position);
  xml.Text("created", found->created);
  xml.Close();
}

void ItemPropimgUpload(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  // Checked here, before the argument below stores the upload, so a request missing properties is
  // refused without storing any bytes.
  call.Required("properties");
  PlacePropImage(call, xml, item, UploadedPictureUrl(call, item));
}

void ItemJointPropimg(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  // Checked before the picture-space lookup, so a missing properties argument is reported instead
  // of a picture refusal.
  call.Required("properties");
  PlacePropImage(call, xml, item, JointPictureUrl(call));
}

void ItemPropimgDelete(Call& call, XmlWriter& xml) {
  const uint64_t id = call.RequiredId("id");
  Item& item = OwnItemOfRequest(call);
  const auto found = std::find_if(item.propImages.begin(), item.propImages.end(), [&](auto& p) { return p.id == id; });
  if (found == item.propImages.end()) throw ServiceRefusal("prop-img-not-exist", "属性图片不存在");
  const PropImage removed = *found;
  item.propImages.erase(found);
  item.modified = call.now();
  xml.Open("prop_img");
  xml.Unsigned("id", removed.id);
  xml.Text("created", removed.created);
  xml.Close();
}

// SKUs are named by their properties; a trailing semicolon makes no difference.
Sku* FindSku(Item& item, std::string_view properties) {
  const std::string wanted = NormalizedProperties(properties);
  const auto found = std::find_if(item.skus.begin(), item.skus.end(), [&](auto& s) { return s.properties == wanted; });
  return found == item.skus.end() ? nullptr : &*found;
}

Sku& ExistingSku(Item& item, std::string_view properties) {
  Sku* sku = FindSku(item, properties);
  if (!sku) throw ServiceRefusal("sku-not-exist", "SKU不存在");
  return *sku;
}

void WriteSkuStamp(XmlWriter& xml, const Item& item, const Sku& sku, std::string_view stampName,
                   const std::string& stamp) {
  xml.Open("sku");
  xml.Unsigned("sku_id", sku.skuId);
  xml.Unsigned("num_iid", item.numIid);
  xml.Text(stampName, stamp);
  xml.Close();
}

int64_t RequireQuantity(int64_t value) {
  // Zero is allowed; only negative quantities are refused.
  if (value < 0) throw InvalidArgument("quantity");
  return value;
}

void ItemSkuAdd(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  Sku sku;
  sku.properties = NormalizedProperties(call.Required("properties"));
  sku.quantity = RequireQuantity(call.RequiredInt("quantity"));
  RequireAmount("price", call.Required("price"));
  sku.price = call.Required("price");
  sku.outerId = call.Text("outer_id");
  // This check runs after the quantity and price checks, so a bad price is reported before empty
  // properties or a duplicate SKU.
  if (sku.properties.empty()) throw InvalidArgument("properties");
  if (FindSku(item, sku.properties)) throw ServiceRefusal("sku-exist", "该SKU已存在");
  sku.skuId = call.shop.NextId();
  sku.created = sku.modified = call.now();
  item.skus.push_back(sku);
  // The item's num becomes the total over all SKUs including the new one: SKUs of 3 and 4 give 7.
  RecountQuantity(item);
  item.modified = call.now();
  WriteSkuStamp(xml, item, sku, "created", sku.created);
}

void ItemSkuUpdate(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  Sku& sku = ExistingSku(item, call.Required("properties"));
  // Changes go to a copy that is written back only after every check passes, so a refused quantity
  // or price leaves the SKU as it was.
  Sku changed = sku;
  if (const auto quantity = call.OptionalInt("quantity")) changed.quantity = RequireQuantity(*quantity);
  // An empty price or outer_id means unchanged, so this method cannot clear either of them.
  if (const std::string price = call.Text("price"); !price.empty()) {
    RequireAmount("price", price);
    changed.price = price;
  }
  if (const std::string outerId = call.Text("outer_id"); !outerId.empty()) changed.outerId = outerId;
  changed.modified = call.now();
  sku = changed;
  RecountQuantity(item);
  item.modified = call.now();
  WriteSkuStamp(xml, item, sku, "modified", sku.modified);
}

void ItemSkuDelete(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  // Copied because the erase destroys the element; erasing by skuId removes only this SKU.
  const Sku removed = ExistingSku(item, call.Required("properties"));
  std::erase_if(item.skus, [&](const Sku& s) { return s.skuId == removed.skuId; });
  RecountQuantity(item);
  item.modified = call.now();
  // The answer carries the deletion time under the name modified.
  WriteSkuStamp(xml, item, removed, "modified", call.now());
}

void WriteSku(XmlWriter& xml, const Item& item, const Sku& sku) {
  xml.Open("sku");
  xml.Unsigned("sku_id", sku.skuId);
  xml.Unsigned("num_iid", item.numIid);
  xml.Text("properties", sku.properties);
  xml.Number("quantity", sku.quantity);
  xml.Text("price", sku.price);
  xml.Text("outer_id", sku.outerId);
  xml.Text("created", sku.created);
  xml.Text("modified", sku.modified);
  xml.Text("status", "normal");
  xml.Close();
}

void ItemSkuGet(Call& call, XmlWriter& xml) {
  const uint64_t skuId = call.RequiredId("sku_id");
  // This method needs no session, so any seller's item and SKUs can be read.
  Item& item = ExistingItem(call, call.RequiredId("num_iid"));
  const auto found = std::find_if(item.skus.begin(), item.skus.end(), [&](auto& s) { return s.skuId == skuId; });
  if (found == item.skus.end()) throw ServiceRefusal("sku-not-exist", "SKU不存在");
  WriteSku(xml, item, *found);
}

void ItemSkusGet(Call& call, XmlWriter& xml) {
  const std::vector<uint64_t> ids = call.IdList("num_iids");
  // An empty id list is refused as a missing argument. Unknown ids are skipped, so the answer can
  // be an empty skus element.
  if (ids.empty()) throw MissingArgument("num_iids");
  xml.Open("skus");
  for (const uint64_t id : ids) {
    if (const Item* item = call.shop.FindItem(id)) {
      for (const Sku& sku : item->skus) WriteSku(xml, *item, sku);
    }
  }
  xml.Close();
}

}  // namespace

// Pairs each method name with its session rule and handler; the two read methods, sku.get and
// skus.get, need no session.
std::vector<MethodEntry> ItemMediaMethods() {
  return {
      {"taobao.item.img.upload", SessionRule::kRequired, ItemImgUpload},
      {"taobao.item.joint.img", SessionRule::kRequired, ItemJointImg},
      {"taobao.item.img.delete", SessionRule::kRequired, ItemImgDelete},
      {"taobao.item.propimg.upload", SessionRule::kRequired, ItemPropimgUpload},
      {"taobao.item.joint.propimg", SessionRule::kRequired, ItemJointPropimg},
      {"taobao.item.propimg.delete", SessionRule::kRequired, ItemPropimgDelete},
      {"taobao.item.sku.add", SessionRule::kRequired, ItemSkuAdd},
      {"taobao.item.sku.get", SessionRule::kNone, ItemSkuGet},
      {"taobao.item.sku.update", SessionRule::kRequired, ItemSkuUpdate},
      {"taobao.item.sku.delete", SessionRule::kRequired, ItemSkuDelete},
      {"taobao.item.skus.get", SessionRule::kNone, ItemSkusGet},
  };
}

}  // namespace marketsim
