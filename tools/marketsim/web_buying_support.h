#pragma once
// What the buyer's pages share: one item as they show it, the money texts they write (amounts
// are kept in cents; texts are yuan with two decimals) and the frame of their pages.
#include <httplib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/marketsim/money_text.h"
#include "tools/marketsim/shop_records.h"
#include "tools/marketsim/web_buying.h"

namespace marketsim {

class Shop;

// A sale property of an item with the values its SKUs use: "pid:vid" and the value's name.
struct SaleProperty {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
};

struct WebBuyingHost::Goods {
  uint64_t numIid = 0;
  std::string title;
  std::string picUrl;
  int64_t priceCents = 0;
  int64_t stock = 0;  // of the item, or of all its SKUs together
  std::vector<Sku> skus;
  std::vector<SaleProperty> saleProperties;
  std::string seller;
  uint64_t sellerId = 0;
  std::string shopTitle;
  // Postage: paid by the seller, or by the buyer at the fare of the option chosen.
  bool sellerPaysPostage = false;
  int64_t postCents = 0;     // option "1"
  int64_t expressCents = 0;  // option "2"
  int64_t emsCents = 0;      // option "7"
  // A time-limited promotion: the discount in tenths of the price (85: 8.5 折) and how many
  // items it still covers; 0 for none.
  int discountTenths = 0;
  int64_t promotionLeft = 0;
  int64_t sold = 0;

  bool OnPromotion() const { return discountTenths > 0; }
  // What one item costs now, the promotion taken off.
  int64_t UnitCents() const {
    return OnPromotion() ? priceCents * discountTenths / 100 : priceCents;
  }
  // The fare of a postage option ("1", "2", "7"); -1 for another option.
  int64_t FareCents(std::string_view option) const;
  const Sku* FindSku(uint64_t skuId) const;
  // The stock of the SKU, or of the item when it has none (skuId 0).
  int64_t StockOf(uint64_t skuId) const;
};

// 85 → "8.5"
std::string DiscountText(int tenths);

// The start of a GBK page with its title, up to and with the opening body tag (UTF-8).
std::string PageHead(std::string_view title);
// The marketplace's error box on a page of its own, as an order page that cannot go on shows it.
void AnswerErrorPage(httplib::Response& res, std::string_view message);
// The member's kept delivery addresses as radio buttons of the field, the first chosen.
std::string AddressChoices(const Shop& shop, const std::string& nick, const std::string& fieldName);
// An unsigned decimal number; 0 for anything else.
uint64_t NumberOf(std::string_view text);

}  // namespace marketsim
