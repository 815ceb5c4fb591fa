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
  EXPECT_EQ(sizeof(tag_CartItem), 8 * T);
  EXPECT_EQ(sizeof(tag_CartShop), 9 * T + L<tag_CartItem>);
}

// What a caller reads through the checkout context: the shops, the grand total, then the
// picture's address and size.
TEST(ServiceRecords, TheCheckoutContextsViewHasItsFieldsInOrder) {
  COrderContextView view;
  const auto at = [&](const void* field) {
    return static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&view));
  };
  EXPECT_EQ(at(&view.shops), 0u);
  EXPECT_EQ(at(&view.grand_total), L<tag_CartShop>);
  EXPECT_EQ(at(&view.check_code_picture), L<tag_CartShop> + T);
  EXPECT_EQ(at(&view.check_code_picture_size), L<tag_CartShop> + T + sizeof(const char*));
}

}  // namespace
