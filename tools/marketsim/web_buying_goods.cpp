// The goods the buyer's pages sell: the seeded shop's items on sale and the second shop's.
#include <cstdio>

#include "tools/marketsim/money_text.h"
#include "tools/marketsim/shop.h"
#include "tools/marketsim/web_buying_support.h"

namespace marketsim {

namespace {

// The second shop: digital goods, postage paid by the seller, no SKUs.
struct OtherGoodsSeed {
  // price is decimal yuan text, later turned into cents by GoodsOf; promotion becomes the item's
  // hasDiscount.
  const char* title;
  const char* price;
  int64_t stock;
  bool promotion;
};
constexpr OtherGoodsSeed kOtherGoods[] = {
    {"优品 蓝牙耳机 无线运动款", "89.00", 50, true},
    {"优品 移动电源 10000毫安", "119.00", 20, false},
    {"优品 USB数据线 1米 快充", "9.90", 200, true},
};

// The property value's name in the category's properties, else its id.
std::string ValueName(const ShopData& data, uint64_t cid, uint64_t pid, uint64_t vid,
                      std::string& propName) {
  // propName falls back to the pid as text and is replaced once a property with that pid exists.
  // The value falls back to the vid as text when the category or value is not found.
  const auto props = data.propsByCid.find(cid);
  propName = std::to_string(pid);
  if (props == data.propsByCid.end()) return std::to_string(vid);
  for (const ItemProp& prop : props->second) {
    if (prop.pid != pid) continue;
    propName = prop.name;
    for (const PropValue& value : prop.values) {
      if (value.vid == vid) return value.name;
    }
  }
  return std::to_string(vid);
}

// Reads each SKU's "pid:vid;pid:vid" text and groups values by pid in first-seen order. Each value
// is stored once under its "pid:vid" text with its readable name; pieces without a colon are
// skipped, and non-numeric ids make std::stoull throw.
std::vector<SaleProperty> SalePropertiesOf(const ShopData& data, const Item& item) {
  std::vector<SaleProperty> properties;
  std::vector<uint64_t> pids;
  for (const Sku& sku : item.skus) {
    size_t start = 0;
    while (start < sku.properties.size()) {
      size_t end = sku.properties.find(';', start);
      if (end == std::string::npos) end = sku.properties.size();
      const std::string pair = sku.properties.substr(start, end - start);
      start = end + 1;
      const size_t colon = pair.find(':');
      if (colon == std::string::npos) continue;
      const uint64_t pid = std::stoull(pair.substr(0, colon));
      const uint64_t vid = std::stoull(pair.substr(colon + 1));
      size_t at = 0;
      while (at < pids.size() && pids[at] != pid) ++at;
      std::string propName;
      const std::string valueName = ValueName(data, item.cid, pid, vid, propName);
      if (at == pids.size()) {
        pids.push_back(pid);
        properties.push_back(SaleProperty{propName, {}});
      }
      auto& values = properties[at].values;
      bool known = false;
      for (const auto& value : values) known = known || value.first == pair;
      if (!known) values.emplace_back(pair, valueName);
    }
  }
  return properties;
}

WebBuyingHost::Goods GoodsOf(const ShopData& data, const Item& item, const std::string& shopTitle) {
  WebBuyingHost::Goods goods;
  goods.numIid = item.numIid;
  goods.title = item.title;
  goods.picUrl = item.picUrl;
  // Money fields that fail to parse become 0 cents. A seller nick with no member record gets
  // seller id 0, which then shows in shop links and form keys.
  goods.priceCents = Cents(item.price).value_or(0);
  goods.stock = item.num;
  goods.skus = item.skus;
  goods.saleProperties = SalePropertiesOf(data, item);
  goods.seller = item.nick;
  const Member* seller = data.FindMember(item.nick);
  goods.sellerId = seller != nullptr ? seller->userId : 0;
  goods.shopTitle = shopTitle;
  goods.sellerPaysPostage = item.freightPayer == "seller";
  goods.postCents = Cents(item.postFee).value_or(0);
  goods.expressCents = Cents(item.expressFee).value_or(0);
  goods.emsCents = Cents(item.emsFee).value_or(0);
  // Items with a discount are on a time-limited promotion of 7, 7.5 or 8 折.
  if (item.hasDiscount) {
    // The discount depends on numIid mod 3: 0, 1 or 2 give 70, 75 or 80. Item 15999000001 has
    // digit sum 34, so mod 3 is 1, giving 75 ("7.5"); mod 10 is 1, giving promotionLeft 4.
    goods.discountTenths = 70 + static_cast<int>(item.numIid % 3) * 5;
    goods.promotionLeft = 3 + static_cast<int64_t>(item.numIid % 10);
  }
  goods.sold = item.volume;
  return goods;
}

}  // namespace

// Tenths are shown without a trailing ".0": 80 gives "8" and 75 gives "7.5".
std::string DiscountText(int tenths) {
  return tenths % 10 == 0 ? std::to_string(tenths / 10)
                          : std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// "0" also gives -1, so a seller-paid shop is told apart by sellerPaysPostage rather than by this
// value.
int64_t WebBuyingHost::Goods::FareCents(std::string_view option) const {
  if (option == "1") return postCents;
  if (option == "2") return expressCents;
  if (option == "7") return emsCents;
  return -1;
}

const Sku* WebBuyingHost::Goods::FindSku(uint64_t skuId) const {
  for (const Sku& sku : skus) {
    if (sku.skuId == skuId) return &sku;
  }
  return nullptr;
}

// skuId 0 means the whole item and has stock only when the item has no SKUs; an unknown SKU has 0.
// Add-to-cart's quantity check rests on this.
int64_t WebBuyingHost::Goods::StockOf(uint64_t skuId) const {
  if (skuId == 0) return skus.empty() ? stock : 0;
  const Sku* sku = FindSku(skuId);
  return sku != nullptr ? sku->quantity : 0;
}

// Ids run consecutively from kOtherFirstItemId in the table's order. Each item gets a picture
// stored in the second seller's folder, seller-paid freight, no postage fees and volume three
// times its stock.
std::vector<Item> WebBuyingHost::OtherShopGoods(Shop& shop) {
  std::vector<Item> goods;
  shop.With([&](ShopData& data) {
    uint64_t numIid = kOtherFirstItemId;
    for (const OtherGoodsSeed& seed : kOtherGoods) {
      Item item;
      item.numIid = numIid++;
      item.title = seed.title;
      item.nick = std::string(kOtherSellerNick);
      item.price = seed.price;
      item.num = seed.stock;
      item.hasDiscount = seed.promotion;
      item.freightPayer = "seller";
      item.picUrl = data.ItemPictureUrl(
          data.StorePicture(data.PictureFolderOf(item.nick), PlaceholderJpeg()));
      item.volume = seed.stock * 3;
      goods.push_back(std::move(item));
    }
  });
  return goods;
}

// Rebuilt on every call inside the shop's With: the seeded shop's "onsale" items first, then the
// second shop's. Its postage flag comes from each Item's freightPayer, which is always "seller"
// for the second shop.
std::vector<WebBuyingHost::Goods> WebBuyingHost::AllGoods() const {
  return shop_.With([&](const ShopData& data) {
    std::vector<Goods> all;
    for (const Item& item : data.items) {
      if (item.approveStatus == "onsale") all.push_back(GoodsOf(data, item, data.shop.title));
    }
    for (const Item& item : otherGoods_)
      all.push_back(GoodsOf(data, item, std::string(kOtherSellerNick)));
    return all;
  });
}

// Builds the full goods list for each lookup and moves out the first match.
bool WebBuyingHost::FindGoods(uint64_t numIid, Goods& goods) const {
  for (Goods& candidate : AllGoods()) {
    if (candidate.numIid == numIid) {
      goods = std::move(candidate);
      return true;
    }
  }
  return false;
}

bool WebBuyingHost::FindGoodsByPageId(const std::string& itemId, Goods& goods) const {
  for (Goods& candidate : AllGoods()) {
    // Both the hashed page id and the plain decimal number are accepted, so links of either kind
    // open the same item.
    if (ItemPageId(candidate.numIid) == itemId || std::to_string(candidate.numIid) == itemId) {
      goods = std::move(candidate);
      return true;
    }
  }
  return false;
}

std::string WebBuyingHost::ItemPageId(uint64_t numIid) {
  char text[24];
  // The product wraps modulo 2^64 and is printed as 16 zero-padded lowercase hex digits, which
  // fits the 24-byte buffer.
  std::snprintf(text, sizeof(text), "%016llx",
                static_cast<unsigned long long>(numIid * 0x9E3779B97F4A7C15ull));
  return text;
}

std::string WebBuyingHost::ItemXId(uint64_t numIid) {
  char text[16];
  // Only the product's low 24 bits are kept, printed as 6 hex digits. OnAddToCart compares the
  // posted "x_id" with this text.
  std::snprintf(text, sizeof(text), "%06llx",
                static_cast<unsigned long long>((numIid * 2654435761ull) & 0xFFFFFF));
  return text;
}

}  // namespace marketsim
