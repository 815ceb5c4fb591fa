/*
 * Adds a second seller by copying the seeded seller's on-sale items in turn. Each copy gets new
 * item and SKU ids from NextId and its own title, price, volume, score and seller categories, but
 * keeps the source item's pictures, properties and stock.
 */
#include "tools/marketsim/shop_collect_seller.h"

#include <string>

namespace marketsim {

void AddCollectSeller(ShopData& data, int count) {
  static const char* kPrices[] = {"58.00", "128.00", "99.90", "45.50", "210.00", "76.00", "149.00"};
  static const char* kWords[] = {"雪纺", "真丝", "棉麻", "蕾丝", "针织"};
  const std::string nick(kCollectSellerNick);
  std::vector<Item> seeded;
  for (const Item& item : data.items)
    if (item.nick == Shop::kSellerNick && item.approveStatus == "onsale") seeded.push_back(item);
  // With no on-sale seeded item nothing is added, which also keeps the modulo below from dividing
  // by zero.
  if (seeded.empty()) return;

  data.sellerCats.push_back({kCollectSellerChiffonCat, kCollectSellerDressCat, nick, "雪纺", "", 1});
  data.sellerCats.push_back({kCollectSellerDressCat, 0, nick, "连衣裙专区", "", 1});
  data.sellerCats.push_back({kCollectSellerSilkCat, kCollectSellerDressCat, nick, "真丝", "", 2});
  data.sellerCats.push_back({kCollectSellerTopsCat, 0, nick, "上衣专区", "", 2});

  for (int k = 0; k < count; ++k) {
    // Copy k takes seeded item k mod n. Example: k 7 gets word index 2, price index 0, volume 91
    // and score 90.
    Item item = seeded[static_cast<size_t>(k) % seeded.size()];
    item.numIid = data.NextId();
    item.detailUrl = data.itemBaseUrl + "/item.htm?id=" + std::to_string(item.numIid);
    item.nick = nick;
    item.title = "云裳 " + std::string(kWords[k % 5]) + " 2012新款 第" + std::to_string(k + 1) + "款";
    item.price = kPrices[k % 7];
    for (Sku& sku : item.skus) {
      sku.skuId = data.NextId();
      sku.price = item.price;
    }
    item.volume = (k * 13) % 97;
    item.score = (k * 29) % 113;
    item.hasShowcase = false;
    item.sellerCids = k % 3 == 0 ? ",2001,2002," : (k % 3 == 1 ? ",2001,2003," : ",2004,");
    data.items.push_back(std::move(item));
  }
}

}  // namespace marketsim
