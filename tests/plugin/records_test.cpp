#include <gtest/gtest.h>

#include <list>

#include "shared/service_records.h"

// Field counts of the records made only of texts (and lists): a field left out or added shifts
// every later field across the library boundary.
namespace {

constexpr size_t T = sizeof(tstring);
template <typename R>
constexpr size_t L = sizeof(std::list<R>);

TEST(ServiceRecords, TextRecordsHaveTheirFieldCount) {
  EXPECT_EQ(sizeof(TOPTrades), 48 * T + L<TOPTrades::order>);
  EXPECT_EQ(sizeof(TOPTrades::order), 28 * T);
  EXPECT_EQ(sizeof(Shipping), 15 * T);
  EXPECT_EQ(sizeof(TOPShippingAddress), 10 * T);
  EXPECT_EQ(sizeof(CTaobaoItemOfLimitPromotion), 11 * T);
  EXPECT_EQ(sizeof(TOPArea), 5 * T);
  EXPECT_EQ(sizeof(CTOPItem::item_sku), 5 * T);
  EXPECT_EQ(sizeof(TOPPostage::postage_mode), 5 * T);
  EXPECT_EQ(sizeof(TOPPostage), 11 * T + L<TOPPostage::postage_mode>);
  EXPECT_EQ(sizeof(ProductItem), 17 * T + 2 * L<ProductItem::product_img>);
  EXPECT_EQ(sizeof(ProductItem::product_img), 3 * T);
  EXPECT_EQ(sizeof(ProductItem::product_prop_img), 4 * T);
  EXPECT_EQ(sizeof(TaobaoWebBuyResult), L<tstring> + T);
}

}  // namespace
