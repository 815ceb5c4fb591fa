/*
 * Frees an object by its type name: a fixed table of rows, each pairing one or two names with a
 * Delete<T> instance, is scanned in order by ReleaseObjectByTypeName. The first row with a
 * matching name, ignoring ASCII case, deletes the object as that row's type. The object must have
 * been allocated with new as exactly that type, since a name from another row deletes it as the
 * wrong type.
 */
#include "pelmora/release_object.h"

#include <list>
#include <string>

#include "platform/ini_file.h"
#include "shared/service_records.h"
#include "shared/tstring.h"

namespace {

// Deleting through the record's own type frees every text and list inside it: a list frees each
// record with its own lists, a trade its orders, a postage template its modes.
template <typename T>
void Delete(void* object) {
  // A plain delete, so the object must come from a single-object new; T's destructor runs before
  // the memory is released.
  delete static_cast<T*>(object);
}

// A row names one type: the second name is an alternative spelling, and null when there is none.
struct ReleaseRow {
  const char16_t* names[2];  // the second may be null
  void (*release)(void*);
};

// Tried in this order.
constexpr ReleaseRow kReleaseTable[] = {
    {{u"TaobaoGoodsItem", u"CTOPItem"}, &Delete<CTOPItem>},
    {{u"list_TaobaoGoodsItem", u"list_CTOPItem"}, &Delete<std::list<CTOPItem>>},
    {{u"list_TaobaoGoodsItemReference", u"list_CTOPItemReference"},
     &Delete<std::list<CTOPItemReference>>},
    {{u"list_TaobaoSearchItemsResultCategory", u"list_CResultCategorySearchItems"},
     &Delete<std::list<CResultCategorySearchItems>>},
    {{u"list_TaobaoItemCategory", u"list_CTOPItemCat"}, &Delete<std::list<CTOPItemCat>>},
    {{u"tstring", nullptr}, &Delete<tstring>},
    {{u"list_TaobaoItemProp", u"list_CTOPItemProp"}, &Delete<std::list<CTOPItemProp>>},
    {{u"list_TaobaoItemPropValue", u"list_CTOPItemPropValue"},
     &Delete<std::list<CTOPItemPropValue>>},
    {{u"list_ItemOfLimitPromotion", u"list_CTaobaoItemOfLimitPromotion"},
     &Delete<std::list<CTaobaoItemOfLimitPromotion>>},
    {{u"list_TOPArea", nullptr}, &Delete<std::list<TOPArea>>},
    {{u"string", nullptr}, &Delete<std::string>},
    {{u"ProductItem", nullptr}, &Delete<ProductItem>},
    {{u"list_TOPShippingAddress", nullptr}, &Delete<std::list<TOPShippingAddress>>},
    {{u"TaobaoWebBuyResult", nullptr}, &Delete<TaobaoWebBuyResult>},
    {{u"list_TOPUserInfo", nullptr}, &Delete<std::list<TOPUserInfo>>},
    {{u"list_Shipping", nullptr}, &Delete<std::list<Shipping>>},
    {{u"TOPTrades", nullptr}, &Delete<TOPTrades>},
    {{u"TOPPostage", nullptr}, &Delete<TOPPostage>},
    {{u"list_TOPPostage", nullptr}, &Delete<std::list<TOPPostage>>},
    {{u"list_TOPTrades", nullptr}, &Delete<std::list<TOPTrades>>},
    {{u"list_TaobaoPicture", nullptr}, &Delete<std::list<TaobaoPicture>>},
    {{u"list_TOPSellerCat", nullptr}, &Delete<std::list<TOPSellerCat>>},
    {{u"TOPUserSelf", nullptr}, &Delete<TOPUserSelf>},
    {{u"list_TaobaoGoodsItem::item_sku", u"list_CTOPItem::item_sku"},
     &Delete<std::list<CTOPItem::item_sku>>},
    {{u"TaobaoGoodsItem::item_sku", u"CTOPItem::item_sku"}, &Delete<CTOPItem::item_sku>},
    {{u"list_TaobaoPictureCategory", nullptr}, &Delete<std::list<TaobaoPictureCategory>>},
    {{u"TaobaoShop", nullptr}, &Delete<TaobaoShop>},
};

// A null second name is skipped. Comparison ignores ASCII case, so "ctopitem" and "CTOPItem" both
// select the first row.
bool RowNames(const ReleaseRow& row, tstring_view name) {
  for (const char16_t* candidate : row.names)
    if (candidate && platform::EqualsNoCaseAscii(candidate, name)) return true;
  return false;
}

}  // namespace

// The first matching row frees the object and ends the scan. A name with no row leaves the object
// untouched, so the caller still owns it.
ResultCode ReleaseObjectByTypeName(const char16_t* typeName, void* object) noexcept {
  if (!typeName || !object) return rc::kOk;
  const tstring_view name(typeName);
  for (const ReleaseRow& row : kReleaseTable) {
    if (RowNames(row, name)) {
      row.release(object);
      return rc::kOk;
    }
  }
  return rc::kFail;
}
