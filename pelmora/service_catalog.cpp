// The category, property, product, shop and member operations. Each clears its outputs, sends
// its request through its call wrapper and reads the accepted answer; the codes the reader adds
// (another answer root, a missing product or shop, a number too large for its field) are returned
// but not kept as the thread's last code. A missing request record is refused before anything is
// sent.
#include "pelmora/answer_catalog.h"
#include "pelmora/answer_handout.h"
#include "pelmora/answer_members.h"
#include "pelmora/answer_shop.h"
#include "pelmora/service.h"
#include "pelmora/top_calls.h"

using namespace pelmora;

// The count outputs of the category and property reads are always 0: their answers carry none.

ResultCode CTBService::GetItemCats(const tag_ItemCatsQuery* query, int32_t* total, std::list<CTOPItemCat>** cats,
                                   AbortHandle abort) noexcept {
  HandOut(total, 0);
  if (cats) *cats = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallItemcatsGet(*this, *query, abort, tree); },
                       ReadInto(&ReadItemCatsAnswer, cats));
  });
}

ResultCode CTBService::GetItemProps(const tag_ItemPropsQuery* query, int32_t* total, std::list<CTOPItemProp>** props,
                                    AbortHandle abort) noexcept {
  HandOut(total, 0);
  if (props) *props = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallItempropsGet(*this, *query, abort, tree); },
                       ReadInto(&ReadItemPropsAnswer, props));
  });
}

ResultCode CTBService::GetItemPropValues(const tag_PropValuesQuery* query, int32_t* total,
                                         std::list<CTOPItemPropValue>** values, AbortHandle abort) noexcept {
  HandOut(total, 0);
  if (values) *values = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallItempropvaluesGet(*this, *query, abort, tree); },
                       ReadInto(&ReadItemPropValuesAnswer, values));
  });
}

ResultCode CTBService::GetProduct(const tag_ProductQuery* query, ProductItem** product, AbortHandle abort) noexcept {
  if (product) *product = nullptr;
  if (!query) return rc::kFail;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallProductGet(*this, *query, abort, tree); },
                       ReadInto(&ReadProductAnswer, product));
  });
}

ResultCode CTBService::GetShopCats(std::list<CTOPItemCat>** cats, AbortHandle abort) noexcept {
  if (cats) *cats = nullptr;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallShopcatsListGet(*this, abort, tree); },
                       ReadInto(&ReadShopCatsAnswer, cats));
  });
}

ResultCode CTBService::GetSellerCats(const char16_t* nick, std::list<TOPSellerCat>** cats,
                                     AbortHandle abort) noexcept {
  if (cats) *cats = nullptr;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallSellercatsListGet(*this, TextArg(nick), abort, tree); },
                       ReadInto(&ReadSellerCatsAnswer, cats));
  });
}

ResultCode CTBService::GetShop(const char16_t* nick, TaobaoShop** shop, AbortHandle abort) noexcept {
  if (shop) *shop = nullptr;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallShopGet(*this, TextArg(nick), abort, tree); },
                       ReadInto(&ReadShopAnswer, shop));
  });
}

// Asks for the member the web login kept; before any login that nick is empty.
ResultCode CTBService::GetUserSelf(TOPUserSelf** user, AbortHandle abort) noexcept {
  if (user) *user = nullptr;
  return Guarded([&] {
    const tstring nick = Nick();
    return CallAndRead([&](CXmlNodeRef& tree) { return CallUserGet(*this, nick, abort, tree); },
                       ReadInto(&ReadUserSelfAnswer, user));
  });
}

ResultCode CTBService::GetUsers(const char16_t* nicks, std::list<TOPUserInfo>** users, AbortHandle abort) noexcept {
  if (users) *users = nullptr;
  return Guarded([&] {
    return CallAndRead([&](CXmlNodeRef& tree) { return CallUsersGet(*this, TextArg(nicks), abort, tree); },
                       ReadInto(&ReadUsersAnswer, users));
  });
}
