#pragma once
// The records of the simulated shop: what the marketplace keeps about items, the catalogue,
// members, trades, postage and the picture space. Texts are UTF-8; times are texts
// "YYYY-MM-DD hh:mm:ss" in the marketplace's time (Asia/Shanghai).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marketsim {

// Named texts in a fixed order, for records whose every field is a text (trades, orders,
// logistics orders).
class TextFields {
 public:
  TextFields() = default;
  TextFields(std::initializer_list<std::pair<std::string, std::string>> fields) : fields_(fields) {}

  // Empty when the field is absent.
  const std::string& Get(std::string_view name) const;
  // Replaces the value, or appends the field when it is absent.
  void Set(std::string_view name, std::string value);
  const std::vector<std::pair<std::string, std::string>>& All() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

struct ItemImage {
  uint64_t id = 0;
  std::string url;
  int64_t position = 0;
  std::string created;
};

struct PropImage {
  uint64_t id = 0;
  std::string url;
  std::string properties;  // "pid:vid" of the value it shows
  int64_t position = 0;
  std::string created;
};

struct Sku {
  uint64_t skuId = 0;
  std::string properties;  // "pid:vid;pid:vid"
  int64_t quantity = 0;
  std::string price;
  std::string outerId;
  std::string created;
  std::string modified;
};

struct Item {
  uint64_t numIid = 0;
  std::string detailUrl;
  std::string title;
  std::string nick;
  std::string type = "fixed";
  uint64_t cid = 0;
  std::string sellerCids;
  std::string props;
  std::string inputPids;
  std::string inputStr;
  std::string desc;
  std::string picUrl;
  int64_t num = 0;
  int64_t validThru = 7;
  std::string listTime;
  std::string delistTime;
  std::string stuffStatus = "new";
  std::string state;
  std::string city;
  std::string price;
  std::string postFee;
  std::string expressFee;
  std::string emsFee;
  bool hasDiscount = false;
  std::string freightPayer = "seller";
  bool hasInvoice = false;
  bool hasWarranty = false;
  bool hasShowcase = false;
  std::string created;
  std::string modified;
  std::string increment;
  bool autoRepost = false;
  std::string approveStatus = "onsale";  // "onsale" or "instock"
  uint64_t postageId = 0;
  uint64_t productId = 0;
  int64_t auctionPoint = 0;
  std::string propertyAlias;
  std::vector<ItemImage> images;
  std::vector<PropImage> propImages;
  std::vector<Sku> skus;
  std::string outerId;
  int64_t score = 0;
  int64_t volume = 0;
};

struct ItemCat {
  uint64_t cid = 0;
  uint64_t parentCid = 0;
  std::string name;
  bool isParent = false;
  std::string status = "normal";
  int64_t sortOrder = 0;
};

struct PropValue {
  uint64_t vid = 0;
  std::string name;
  std::string nameAlias;
  bool isParent = false;  // a cascade parent: a child property depends on this value
  int64_t sortOrder = 0;
};

struct ItemProp {
  uint64_t pid = 0;
  uint64_t parentPid = 0;  // of a cascade child: the parent property and value
  uint64_t parentVid = 0;
  std::string name;
  bool isKeyProp = false;
  bool isSaleProp = false;
  bool isColorProp = false;
  bool isEnumProp = false;
  bool isInputProp = false;
  bool isItemProp = false;
  bool must = false;
  bool multi = false;
  bool isAllowAlias = false;
  std::string childTemplate;
  int64_t sortOrder = 0;
  std::vector<PropValue> values;
};

struct ProductImage {
  uint64_t id = 0;
  std::string url;
  int64_t position = 0;
};

struct ProductPropImage {
  uint64_t id = 0;
  std::string props;
  std::string url;
  int64_t position = 0;
};

struct Product {
  uint64_t productId = 0;
  std::string outerId;
  std::string tsc;
  uint64_t cid = 0;
  std::string catName;
  std::string props;
  std::string propsStr;
  std::string name;
  std::string binds;
  std::string bindsStr;
  std::string saleProps;
  std::string salePropsStr;
  std::string price;
  std::string desc;
  std::string picUrl;
  std::vector<ProductImage> images;
  std::vector<ProductPropImage> propImages;
  std::string created;
  std::string modified;
};

struct Credit {
  int64_t goodNum = 0;
  int64_t level = 0;
  int64_t score = 0;
  int64_t totalNum = 0;
};

struct Member {
  uint64_t userId = 0;
  std::string nick;
  std::string sex;
  Credit buyerCredit;
  Credit sellerCredit;
  std::string created;
  std::string lastVisit;
  std::string birthday;
  std::string state;
  std::string city;
  std::string type = "C";
  bool hasMorePic = false;
  int64_t itemImgNum = 5;
  int64_t itemImgSize = 500;
  int64_t propImgNum = 24;
  int64_t propImgSize = 500;
  std::string autoRepost;
  std::string promotedType;
  std::string status = "normal";
  std::string alipayBind = "bind";
  bool consumerProtection = false;
  std::string alipayAccount;
  std::string alipayNo;
};

struct ShopInfo {
  uint64_t sid = 0;
  uint64_t cid = 0;
  std::string nick;
  std::string title;
  std::string desc;
  std::string bulletin;
  std::string picPath;
  std::string created;
  std::string modified;
  int64_t itemScore = 0;
  int64_t serviceScore = 0;
  int64_t deliveryScore = 0;
  // Places in the shop window; the remaining count is this minus the items shown there.
  int64_t showcaseTotal = 0;
};

struct ShippingAddress {
  uint64_t addressId = 0;
  std::string nick;  // whose address it is
  std::string receiverName;
  std::string phone;
  std::string mobile;
  bool isDefault = false;
  std::string state;
  std::string city;
  std::string district;
  std::string address;
  std::string zip;
};

struct Area {
  uint64_t id = 0;
  int64_t type = 0;  // 1 country, 2 province, 3 city, 4 district
  std::string name;
  uint64_t parentId = 0;
  std::string zip;
};

struct PostageMode {
  uint64_t id = 0;
  std::string type;   // "post", "express" or "ems"
  std::string dests;  // area ids joined by commas
  std::string price;
  std::string increase;
};

struct Postage {
  uint64_t postageId = 0;
  std::string nick;
  std::string name;
  std::string memo;
  std::string postPrice;
  std::string postIncrease;
  std::string expressPrice;
  std::string expressIncrease;
  std::string emsPrice;
  std::string emsIncrease;
  std::string created;
  std::string modified;
  std::vector<PostageMode> modes;
};

// A category of the marketplace's shop directory.
struct ShopCat {
  uint64_t cid = 0;
  uint64_t parentCid = 0;
  std::string name;
  bool isParent = false;
};

// A category a seller sorts the shop's items into.
struct SellerCat {
  uint64_t cid = 0;
  uint64_t parentCid = 0;
  std::string nick;
  std::string name;
  std::string picUrl;
  int64_t sortOrder = 0;
};

struct PictureCategory {
  uint64_t id = 0;
  std::string nick;
  std::string name;
  int64_t position = 0;
  std::string type = "user-define";
  std::string created;
  std::string modified;
};

struct Picture {
  uint64_t pictureId = 0;
  uint64_t categoryId = 0;
  std::string nick;
  std::string key;  // where the bytes are kept; the path after "/imgextra/"
  std::string title;
  int64_t sizes = 0;
  std::string pixel;
  std::string status = "pass";
  bool deleted = false;
  std::string created;
  std::string modified;
};

struct Trade {
  TextFields fields;  // every field of a trade but its orders, by answer name
  std::vector<TextFields> orders;
};

}  // namespace marketsim
