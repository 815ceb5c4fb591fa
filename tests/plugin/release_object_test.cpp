/*
 * Checks ReleaseObjectByTypeName, which deletes an untyped pointer as the type its name selects.
 * Each row pairs every name of one type with a factory that makes a fresh heap object, filled or
 * holding two entries. The main test releases one such object for each spelling in its given,
 * lower and upper case and expects kOk. Unknown names must return kFail and leave the object
 * usable. A null name or a null object returns kOk and touches nothing.
 */
#include "pelmora/release_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "shared/service_records.h"

// Every object below holds texts too long for the string's inner buffer and lists with entries, so
// releasing it as the wrong type, or not at all, is reported by the address sanitizer (type
// mismatch on delete, bad access, or a leak at exit).

namespace {

// Shared by every factory; each assignment copies it into an allocation owned by the receiving
// record.
const tstring kLong = u"a text long enough to live on the heap";

// Sets the item's own texts and one entry in each of its four lists, so releasing it as CTOPItem
// must also destroy the nested lists.
CTOPItem MakeItem() {
  CTOPItem item;
  item.title = kLong;
  item.desc = kLong;
  item.item_imgs.push_back({1, kLong, 0});
  item.prop_imgs.push_back({2, kLong, kLong, 1});
  item.skus.push_back({kLong, kLong, kLong, kLong, kLong});
  item.videos.push_back({3, 4, kLong});
  return item;
}

// The same order is pushed twice, so the list holds two separately owned copies.
TOPTrades MakeTrade() {
  TOPTrades trade;
  trade.seller_nick = kLong;
  trade.timeout_action_time = kLong;
  TOPTrades::order order;
  order.title = kLong;
  order.seller_type = kLong;
  trade.orders.push_back(order);
  trade.orders.push_back(order);
  trade.is_3D = kLong;
  return trade;
}

TOPPostage MakePostage() {
  TOPPostage postage;
  postage.name = kLong;
  postage.postage_modes.push_back({kLong, kLong, kLong, kLong, kLong});
  return postage;
}

// The brace list follows the value record's field order, with numbers and texts interleaved.
CTOPItemProp MakeProp() {
  CTOPItemProp prop;
  prop.name = kLong;
  prop.prop_values.push_back({1, 2, kLong, 3, kLong, kLong, 0, kLong, 4});
  return prop;
}

// Turns a value factory into one that returns a new T as void*, the form the release call takes;
// the release then owns it.
template <typename T>
std::function<void*()> One(std::function<T()> make) {
  return [make] { return static_cast<void*>(new T(make())); };
}

// Makes a std::list of two elements, the shape that every name beginning with list_ stands for.
template <typename T>
std::function<void*()> ListOf(std::function<T()> make) {
  return [make] { return static_cast<void*>(new std::list<T>{make(), make()}); };
}

// Value-initializes a T and lets the lambda set a few fields, so a row names only the fields that
// need heap memory.
template <typename T>
std::function<T()> Filled(std::function<void(T&)> fill) {
  return [fill] {
    T value{};
    fill(value);
    return value;
  };
}

// All the names in a row denote one type. The make function is called once per spelling, because
// each successful release consumes its object.
struct Row {
  std::vector<std::u16string> names;
  std::function<void*()> make;
};

// Most types answer to two names, such as TaobaoGoodsItem and CTOPItem. A list_ prefix means a
// std::list of that type, and a :: suffix selects the nested record type.
std::vector<Row> ReleaseRows() {
  return {
      {{u"TaobaoGoodsItem", u"CTOPItem"}, One<CTOPItem>(MakeItem)},
      {{u"list_TaobaoGoodsItem", u"list_CTOPItem"}, ListOf<CTOPItem>(MakeItem)},
      {{u"list_TaobaoGoodsItemReference", u"list_CTOPItemReference"},
       ListOf<CTOPItemReference>(
           Filled<CTOPItemReference>([](auto& r) { r.title = r.num_iid = kLong; }))},
      {{u"list_TaobaoSearchItemsResultCategory", u"list_CResultCategorySearchItems"},
       ListOf<CResultCategorySearchItems>(
           Filled<CResultCategorySearchItems>([](auto& r) { r.category_id = r.count = 9; }))},
      {{u"list_TaobaoItemCategory", u"list_CTOPItemCat"},
       ListOf<CTOPItemCat>(Filled<CTOPItemCat>([](auto& r) { r.name = r.status = kLong; }))},
      {{u"tstring"}, One<tstring>([] { return kLong; })},
      {{u"list_TaobaoItemProp", u"list_CTOPItemProp"}, ListOf<CTOPItemProp>(MakeProp)},
      {{u"list_TaobaoItemPropValue", u"list_CTOPItemPropValue"},
       ListOf<CTOPItemPropValue>(
           Filled<CTOPItemPropValue>([](auto& r) { r.name = r.prop_name = kLong; }))},
      {{u"list_ItemOfLimitPromotion", u"list_CTaobaoItemOfLimitPromotion"},
       ListOf<CTaobaoItemOfLimitPromotion>(Filled<CTaobaoItemOfLimitPromotion>(
           [](auto& r) { r.item_id = r.attr_direct_text = kLong; }))},
      {{u"list_TOPArea"},
       ListOf<TOPArea>(Filled<TOPArea>([](auto& r) { r.name = r.zip = kLong; }))},
      {{u"string"}, One<std::string>([] { return std::string(64, 'x'); })},
      {{u"ProductItem"}, One<ProductItem>(Filled<ProductItem>([](auto& r) {
         r.name = kLong;
         r.product_imgs.push_back({kLong, kLong, kLong});
         r.product_prop_imgs.push_back({kLong, kLong, kLong, kLong});
       }))},
      {{u"list_TOPShippingAddress"},
       ListOf<TOPShippingAddress>(
           Filled<TOPShippingAddress>([](auto& r) { r.is_default = kLong; }))},
      {{u"TaobaoWebBuyResult"}, One<TaobaoWebBuyResult>(Filled<TaobaoWebBuyResult>([](auto& r) {
         r.trade_ids = {kLong, kLong};
         r.pay_account_no = kLong;
       }))},
      {{u"list_TOPUserInfo"},
       ListOf<TOPUserInfo>(Filled<TOPUserInfo>([](auto& r) { r.user_id = kLong; }))},
      {{u"list_Shipping"}, ListOf<Shipping>(Filled<Shipping>([](auto& r) { r.modified = kLong; }))},
      {{u"TOPTrades"}, One<TOPTrades>(MakeTrade)},
      {{u"TOPPostage"}, One<TOPPostage>(MakePostage)},
      {{u"list_TOPPostage"}, ListOf<TOPPostage>(MakePostage)},
      {{u"list_TOPTrades"}, ListOf<TOPTrades>(MakeTrade)},
      {{u"list_TaobaoPicture"},
       ListOf<TaobaoPicture>(Filled<TaobaoPicture>([](auto& r) { r.title = kLong; }))},
      {{u"list_TOPSellerCat"},
       ListOf<TOPSellerCat>(Filled<TOPSellerCat>([](auto& r) { r.pic_url = kLong; }))},
      {{u"TOPUserSelf"},
       One<TOPUserSelf>(Filled<TOPUserSelf>([](auto& r) { r.alipay_no = kLong; }))},
      {{u"list_TaobaoGoodsItem::item_sku", u"list_CTOPItem::item_sku"},
       ListOf<CTOPItem::item_sku>(Filled<CTOPItem::item_sku>([](auto& r) { r.sku_id = kLong; }))},
      {{u"TaobaoGoodsItem::item_sku", u"CTOPItem::item_sku"},
       One<CTOPItem::item_sku>(Filled<CTOPItem::item_sku>([](auto& r) { r.outer_id = kLong; }))},
      {{u"list_TaobaoPictureCategory"},
       ListOf<TaobaoPictureCategory>(
           Filled<TaobaoPictureCategory>([](auto& r) { r.modified = kLong; }))},
      {{u"TaobaoShop"}, One<TaobaoShop>(Filled<TaobaoShop>([](auto& r) { r.bulletin = kLong; }))},
  };
}

// Changes ASCII letters only, by 32 between the two ranges; '_' and ':' stay as they are. For
// example, list_TOPArea lowercased becomes list_toparea.
std::u16string ChangeCase(std::u16string name, bool upper) {
  for (char16_t& c : name) {
    if (upper && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (!upper && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return name;
}

TEST(ReleaseObject, EveryNameOfEveryRowFreesItsTypeInAnyLetterCase) {
  for (const Row& row : ReleaseRows()) {
    for (const std::u16string& name : row.names) {
      for (const std::u16string& spelled :
           {name, ChangeCase(name, false), ChangeCase(name, true)}) {
        SCOPED_TRACE(platform::Utf16ToUtf8(spelled));
        // A new object is made for each spelling; reusing one would release it twice.
        EXPECT_EQ(ReleaseObjectByTypeName(spelled.c_str(), row.make()), rc::kOk);
      }
    }
  }
}

TEST(ReleaseObject, UnknownNameFreesNothing) {
  // Each name is close to a table entry (extra character, leading or trailing space, plural,
  // unlisted nested type) or is not in the table at all.
  for (const char16_t* name : {u"", u"CTOPItemX", u"list_CTOPItem ", u" tstring", u"pay_now",
                               u"pay_cart", u"list_TOPAreas", u"CTOPItem::video"}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    auto* item = new CTOPItem(MakeItem());
    // kFail must mean nothing was freed; the test reads the item afterwards and deletes it itself.
    EXPECT_EQ(ReleaseObjectByTypeName(name, item), rc::kFail);
    // Still intact: a freed record would be reported as a use after free here.
    EXPECT_EQ(item->skus.front().price, kLong);
    delete item;
  }
}

TEST(ReleaseObject, NullNameOrNullObjectDoesNothingAndSucceeds) {
  auto* text = new tstring(kLong);
  // The object is left alone and still holds kLong, so the test frees it.
  EXPECT_EQ(ReleaseObjectByTypeName(nullptr, text), rc::kOk);
  EXPECT_EQ(*text, kLong);
  delete text;

  EXPECT_EQ(ReleaseObjectByTypeName(u"CTOPItem", nullptr), rc::kOk);
  // A null object gives kOk even with a name that would otherwise give kFail.
  EXPECT_EQ(ReleaseObjectByTypeName(u"no such type", nullptr), rc::kOk);
}

}  // namespace
