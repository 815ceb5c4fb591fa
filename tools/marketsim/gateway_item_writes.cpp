// Writing items: adding and changing an item, taking it off sale and putting it on sale, and the
// shop window.
#include <cctype>
#include <cstdlib>
#include <initializer_list>

#include "tools/marketsim/gateway_clock.h"
#include "tools/marketsim/gateway_error.h"
#include "tools/marketsim/gateway_item_access.h"
#include "tools/marketsim/gateway_item_xml.h"
#include "tools/marketsim/gateway_methods.h"

namespace marketsim {

namespace {

// Exact, case-sensitive comparison with each allowed text. A value that matches none is refused as
// an invalid argument named by `name`.
void RequireOneOf(std::string_view name, const std::string& value, std::initializer_list<std::string_view> allowed) {
  for (const std::string_view ok : allowed) {
    if (value == ok) return;
  }
  throw InvalidArgument(name);
}

// Both a category the shop does not know and one marked as a parent are refused, so items only go
// into leaf categories.
void RequireLeafCategory(const ShopData& shop, uint64_t cid) {
  const ItemCat* cat = shop.FindItemCat(cid);
  if (!cat || cat->isParent) throw ServiceRefusal("category-invalid", "类目不存在或不是叶子类目");
}

// Starts a new sale period: list time is now and delist time lies validThru days later, so
// validThru must be settled before this is called.
void PutOnSale(Item& item, const std::string& now) {
  item.approveStatus = "onsale";
  item.listTime = now;
  item.delistTime = MarketTimeAfterDays(now, item.validThru);
}

// Off sale, an item leaves the shop window.
void TakeOffSale(Item& item, const std::string& now) {
  // Delist time becomes the moment of taking off sale, replacing the end of the sale period
  // PutOnSale planned.
  item.approveStatus = "instock";
  item.hasShowcase = false;
  item.delistTime = now;
}

// An item's own request to be shown in the window is followed only while it is on sale and a
// place is free; it never makes the whole save fail.
void ApplyShowcaseWish(const ShopData& shop, Item& item, bool wanted) {
  // When not wanted or not on sale, the flag is always cleared. An item already in the window
  // keeps its place without a look at free places. With no free place, the flag silently stays
  // false.
  if (!wanted || item.approveStatus != "onsale") {
    item.hasShowcase = false;
  } else if (!item.hasShowcase && shop.RemainShowcase() > 0) {
    item.hasShowcase = true;
  }
}

// Texts, numbers and flags that item.add and item.update both take when sent.
void ApplyItemParameters(Call& call, Item& item) {
  // Each helper writes only when a value was sent, so an empty text never clears a field, and
  // anything not sent keeps the item's current value.
  const auto text = [&](std::string_view name, std::string& field) {
    const std::string value = call.Text(name);
    if (!value.empty()) field = value;
  };
  const auto amount = [&](std::string_view name, std::string& field) {
    const std::string value = call.Text(name);
    if (value.empty()) return;
    // A refusal here throws after earlier fields may already be changed. ItemAdd's item is not yet
    // stored, and ItemUpdate passes a copy.
    RequireAmount(name, value);
    field = value;
  };
  const auto flag = [&](std::string_view name, bool& field) {
    if (const auto value = call.OptionalFlag(name)) field = *value;
  };
  text("title", item.title);
  text("desc", item.desc);
  text("props", item.props);
  text("input_pids", item.inputPids);
  text("input_str", item.inputStr);
  text("property_alias", item.propertyAlias);
  text("seller_cids", item.sellerCids);
  text("outer_id", item.outerId);
  text("location.state", item.state);
  text("location.city", item.city);
  if (const std::string status = call.Text("stuff_status"); !status.empty()) {
    RequireOneOf("stuff_status", status, {"new", "unused", "second"});
    item.stuffStatus = status;
  }
  if (const std::string payer = call.Text("freight_payer"); !payer.empty()) {
    RequireOneOf("freight_payer", payer, {"buyer", "seller"});
    item.freightPayer = payer;
  }
  amount("price", item.price);
  amount("post_fee", item.postFee);
  amount("express_fee", item.expressFee);
  amount("ems_fee", item.emsFee);
  amount("increment", item.increment);
  if (const auto postage = call.OptionalId("postage_id")) item.postageId = *postage;
  if (const auto points = call.OptionalInt("auction_point")) item.auctionPoint = *points;
  flag("has_invoice", item.hasInvoice);
  flag("has_warranty", item.hasWarranty);
  flag("has_discount", item.hasDiscount);
  flag("auto_repost", item.autoRepost);
  // A valid_thru of 0 counts as not sent, and anything but 7 or 14 is refused. For example, 14
  // makes PutOnSale put the delist time 14 days after the list time.
  if (const auto days = call.OptionalInt("valid_thru"); days && *days != 0) {
    if (*days != 7 && *days != 14) throw InvalidArgument("valid_thru");
    item.validThru = *days;
  }
}

// A list of item.add's SKU parameters: each entry followed by a comma, empty entries kept.
std::vector<std::string> SkuList(Call& call, std::string_view name) {
  // For example, "a,,b" gives ["a", "", "b"], and "a,b," gives ["a", "b"] because a trailing comma
  // only ends the last entry. An empty text gives no entries.
  const std::string text = call.Text(name);
  std::vector<std::string> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    entries.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

std::vector<Sku> SkusOfAdd(Call& call) {
  const std::vector<std::string> properties = SkuList(call, "sku_properties");
  const std::vector<std::string> quantities = SkuList(call, "sku_quantities");
  const std::vector<std::string> prices = SkuList(call, "sku_prices");
  const std::vector<std::string> outerIds = SkuList(call, "sku_outer_ids");
  // Entries pair up by position, so quantities and prices must match properties one for one. Outer
  // ids may be fewer; a SKU without one keeps an empty outer id.
  if (quantities.size() != properties.size()) throw InvalidArgument("sku_quantities");
  if (prices.size() != properties.size()) throw InvalidArgument("sku_prices");
  if (outerIds.size() > properties.size()) throw InvalidArgument("sku_outer_ids");
  std::vector<Sku> skus;
  for (size_t i = 0; i < properties.size(); ++i) {
    Sku sku;
    sku.skuId = call.shop.NextId();
    sku.properties = NormalizedProperties(properties[i]);
    // Duplicates are judged after trailing semicolons are dropped, so "1:2;" and "1:2" clash.
    if (sku.properties.empty()) throw InvalidArgument("sku_properties");
    for (const Sku& earlier : skus) {
      if (earlier.properties == sku.properties) throw InvalidArgument("sku_properties");
    }
    char* end = nullptr;
    // strtoll gives 0 for an empty text with end already at the terminator, hence the explicit
    // empty check. A trailing non-digit leaves end short of the terminator and is refused.
    sku.quantity = std::strtoll(quantities[i].c_str(), &end, 10);
    if (quantities[i].empty() || *end != '\0' || sku.quantity < 0) throw InvalidArgument("sku_quantities");
    RequireAmount("sku_prices", prices[i]);
    sku.price = prices[i];
    if (i < outerIds.size()) sku.outerId = outerIds[i];
    sku.created = sku.modified = call.now();
    skus.push_back(std::move(sku));
  }
  return skus;
}

void WriteItemStamp(XmlWriter& xml, const Item& item) {
  xml.Open("item");
  xml.Unsigned("num_iid", item.numIid);
  xml.Text("modified", item.modified);
  xml.Close();
}

// A picture address sent as pic_url; anything that is no address (a client's local path) is
// not taken.
std::string PictureAddress(Call& call) {
  std::string url = call.Text("pic_url");
  std::string scheme = url.substr(0, 8);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme.rfind("http://", 0) == 0 || scheme.rfind("https://", 0) == 0 ? url : std::string();
}

void ItemAdd(Call& call, XmlWriter& xml) {
  Item item;
  item.nick = call.nick();
  // cid and num are read first, then the other required parameters are checked for presence before
  // any value is judged. A missing parameter is reported before an invalid one.
  item.cid = call.RequiredId("cid");
  item.num = call.RequiredInt("num");
  for (const std::string_view name :
       {"price", "type", "stuff_status", "title", "desc", "location.state", "location.city"}) {
    call.Required(name);
  }
  if (item.cid == 0) throw InvalidArgument("cid");
  if (item.num < 1) throw InvalidArgument("num");
  RequireOneOf("type", call.Required("type"), {"fixed", "auction"});
  item.type = call.Required("type");
  ApplyItemParameters(call, item);
  RequireLeafCategory(call.shop, item.cid);
  item.skus = SkusOfAdd(call);
  RecountQuantity(item);
  const std::string approveStatus = call.Text("approve_status");
  // approve_status is judged before the item id is drawn, so a refused value does not use up an
  // item number.
  if (!approveStatus.empty()) RequireOneOf("approve_status", approveStatus, {"onsale", "instock"});

  item.numIid = call.shop.NextId();
  item.detailUrl = call.shop.itemBaseUrl + "/item.htm?id=" + std::to_string(item.numIid);
  item.created = item.modified = call.now();
  // Any approve_status other than "instock", including none, puts the new item on sale at once.
  if (approveStatus == "instock") {
    item.approveStatus = "instock";
  } else {
    PutOnSale(item, call.now());
  }
  // The window wish comes after the sale state, since only an item on sale can take a place.
  if (const auto wanted = call.OptionalFlag("has_showcase")) ApplyShowcaseWish(call.shop, item, *wanted);
  std::string pictureUrl = PictureAddress(call);
  // An uploaded image takes precedence over pic_url. It is stored in the seller's picture folder,
  // and its address replaces the one sent.
  if (const UploadedFile* picture = call.Image()) {
    pictureUrl = call.shop.ItemPictureUrl(call.shop.StorePicture(call.shop.PictureFolderOf(item.nick), picture->bytes));
  }
  if (!pictureUrl.empty()) SetMainPicture(item, pictureUrl, call.now());
  call.shop.items.push_back(item);

  xml.Open("item");
  xml.Unsigned("num_iid", item.numIid);
  xml.Text("created", item.created);
  xml.Close();
}

void ItemUpdate(Call& call, XmlWriter& xml) {
  Item& stored = OwnItemOfRequest(call);
  // Changes go to a copy first, so that a refused value leaves the item as it was.
  Item item = stored;
  if (const auto cid = call.OptionalId("cid"); cid && *cid != 0) {
    RequireLeafCategory(call.shop, *cid);
    item.cid = *cid;
  }
  if (const auto num = call.OptionalInt("num")) {
    // Unlike item.add, a num of 0 is allowed here. For an item with SKUs, the sent num is checked
    // but not stored.
    if (*num < 0) throw InvalidArgument("num");
    if (item.skus.empty()) item.num = *num;
  }
  ApplyItemParameters(call, item);
  if (const std::string status = call.Text("approve_status"); !status.empty()) {
    RequireOneOf("approve_status", status, {"onsale", "instock"});
    // A status is applied only when it differs, so sending "onsale" for an item already on sale
    // keeps its list and delist times.
    if (status == "onsale" && item.approveStatus != "onsale") PutOnSale(item, call.now());
    if (status == "instock" && item.approveStatus != "instock") TakeOffSale(item, call.now());
  }
  // Because this runs after the status change, a wish for the window is ignored when the same call
  // takes the item off sale.
  if (const auto wanted = call.OptionalFlag("has_showcase")) ApplyShowcaseWish(call.shop, item, *wanted);
  if (const std::string picUrl = PictureAddress(call); !picUrl.empty()) SetMainPicture(item, picUrl, call.now());
  // modified is stamped on every update, even one that changes nothing else.
  item.modified = call.now();
  // The copy replaces the stored item only after every check has passed.
  stored = std::move(item);
  WriteItemStamp(xml, stored);
}

// Taking an item that is already off sale off sale again changes nothing; so does listing one
// that is on sale, but for its quantity.
void ItemDelisting(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  if (item.approveStatus != "instock") {
    TakeOffSale(item, call.now());
    item.modified = call.now();
  }
  WriteItemStamp(xml, item);
}

void ItemListing(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  const int64_t num = call.RequiredInt("num");
  // At least one piece is needed. For an item with SKUs, the number is checked but not stored.
  if (num < 1) throw InvalidArgument("num");
  if (item.skus.empty()) item.num = num;
  // An item already on sale keeps its list and delist times, yet modified is stamped regardless.
  if (item.approveStatus != "onsale") PutOnSale(item, call.now());
  item.modified = call.now();
  WriteItemStamp(xml, item);
}

void WriteShowcaseState(XmlWriter& xml, const Item& item) {
  xml.Open("item");
  xml.Unsigned("num_iid", item.numIid);
  xml.Flag("has_showcase", item.hasShowcase);
  xml.Close();
}

void ItemRecommendAdd(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  if (item.approveStatus != "onsale") throw ServiceRefusal("item-not-onsale", "宝贝不在出售中，不能推荐");
  // An item already in the window is answered as it is, without a look at free places and without
  // touching modified.
  if (!item.hasShowcase) {
    // When no place is free, this call is refused, whereas ApplyShowcaseWish just leaves the flag
    // false.
    if (call.shop.RemainShowcase() <= 0) throw ServiceRefusal("showcase-full", "橱窗位已用完");
    item.hasShowcase = true;
    item.modified = call.now();
  }
  WriteShowcaseState(xml, item);
}

void ItemRecommendDelete(Call& call, XmlWriter& xml) {
  Item& item = OwnItemOfRequest(call);
  // Removal works whatever the sale state. Removing an item that is not shown changes nothing,
  // modified included.
  if (item.hasShowcase) {
    item.hasShowcase = false;
    item.modified = call.now();
  }
  WriteShowcaseState(xml, item);
}

}  // namespace

std::vector<MethodEntry> ItemWriteMethods() {
  return {
      {"taobao.item.add", SessionRule::kRequired, ItemAdd},
      {"taobao.item.update", SessionRule::kRequired, ItemUpdate},
      {"taobao.item.update.delisting", SessionRule::kRequired, ItemDelisting},
      {"taobao.item.update.listing", SessionRule::kRequired, ItemListing},
      {"taobao.item.recommend.add", SessionRule::kRequired, ItemRecommendAdd},
      {"taobao.item.recommend.delete", SessionRule::kRequired, ItemRecommendDelete},
  };
}

}  // namespace marketsim
