#include "pelmora/service.h"

#include <new>

#include "pelmora/globals.h"
#include "pelmora/last_error.h"
#include "pelmora/release_object.h"

namespace {

// Answer of an operation that this build does not offer yet: its outputs are cleared as the
// operation's shape says (record, list and text outputs to null, the counts it always writes to 0),
// the thread's last error text says so, and the result is a general failure.
template <typename... Out>
ResultCode NotAvailable(Out*... outs) noexcept {
  ((outs ? static_cast<void>(*outs = {}) : static_cast<void>(0)), ...);
  try {
    SetThreadLastErrorText(u"not available");
  } catch (...) {
  }
  return rc::kFail;
}

}  // namespace

CTBService::CTBService()
    : CTOPService(PelmoraHttpSession()), CTaobaoWebService(PelmoraHttpSession()) {}

CTBService::~CTBService() = default;

tstring CTBService::Nick() const {
  std::lock_guard<std::mutex> guard(serviceLock());
  return nick_;
}

void CTBService::SetNick(tstring_view nick) {
  std::lock_guard<std::mutex> guard(serviceLock());
  nick_.assign(nick);
}

tstring CTBService::Credential() const {
  std::lock_guard<std::mutex> guard(serviceLock());
  return credential_;
}

void CTBService::SetCredential(tstring_view credential) {
  std::lock_guard<std::mutex> guard(serviceLock());
  credential_.assign(credential);
}

// ---- Operations complete in this build ------------------------------------------------------

ResultCode CTBService::ClearLastError(int32_t, int32_t, int32_t) noexcept {
  // Only the code is reset; the last error text stays for GetLastErrorText.
  SetThreadLastCode(rc::kOk);
  return rc::kOk;
}

ResultCode CTBService::Echo(int32_t value) noexcept { return value; }

ResultCode CTBService::IsNetworkError(ResultCode code) noexcept {
  return rc::IsNetworkCode(code) ? 1 : 0;
}

ResultCode CTBService::GetLastErrorText(tstring** text) noexcept {
  if (!text) return rc::kFail;
  *text = nullptr;
  return Guarded([&] {
    *text = new tstring(ThreadLastErrorText());
    return rc::kOk;
  });
}

ResultCode CTBService::ReleaseObject(const char16_t* typeName, void* object) noexcept {
  return ReleaseObjectByTypeName(typeName, object);
}

// ---- Operations that later work fills in ----------------------------------------------------

ResultCode CTBService::GetItem(const tag_ItemGetQuery*, CTOPItem** item, AbortHandle) noexcept {
  return NotAvailable(item);
}

ResultCode CTBService::GetItems(const tag_ItemsQuery*, int32_t*,
                                std::list<CTOPItemReference>** items, AbortHandle) noexcept {
  return NotAvailable(items);
}

ResultCode CTBService::SearchItems(const tag_ItemsQuery*, int32_t*,
                                   std::list<CResultCategorySearchItems>** categories,
                                   std::list<CTOPItemReference>** items, AbortHandle) noexcept {
  return NotAvailable(categories, items);
}

ResultCode CTBService::GetItemCats(const tag_ItemCatsQuery*, int32_t* total,
                                   std::list<CTOPItemCat>** cats, AbortHandle) noexcept {
  return NotAvailable(total, cats);
}

ResultCode CTBService::GetItemProps(const tag_ItemPropsQuery*, int32_t* total,
                                    std::list<CTOPItemProp>** props, AbortHandle) noexcept {
  return NotAvailable(total, props);
}

ResultCode CTBService::GetItemPropValues(const tag_PropValuesQuery*, int32_t* total,
                                         std::list<CTOPItemPropValue>** values,
                                         AbortHandle) noexcept {
  return NotAvailable(total, values);
}

ResultCode CTBService::Login(tag_LoginRequest*, AbortHandle) noexcept { return NotAvailable(); }

ResultCode CTBService::Logout(int32_t, AbortHandle) noexcept { return NotAvailable(); }

ResultCode CTBService::SearchLimitPromotionItems(tag_WebSearchQuery*, int32_t*,
                                                 std::list<CTaobaoItemOfLimitPromotion>** items,
                                                 AbortHandle) noexcept {
  return NotAvailable(items);
}

ResultCode CTBService::GetLimitPromotion(const char16_t*, const char16_t*, tstring** text,
                                         AbortHandle) noexcept {
  return NotAvailable(text);
}

ResultCode CTBService::BuyNow(const tag_BuyNowRequest*, TaobaoWebBuyResult** result,
                              AbortHandle) noexcept {
  return NotAvailable(result);
}

ResultCode CTBService::GetServerTime(int64_t*, AbortHandle) noexcept { return NotAvailable(); }

ResultCode CTBService::GetAreas(std::list<TOPArea>** areas, AbortHandle) noexcept {
  return NotAvailable(areas);
}

ResultCode CTBService::LoginWithCode(const tag_LoginRequest*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::GetCheckCodeImage(std::string** picture, AbortHandle) noexcept {
  return NotAvailable(picture);
}

ResultCode CTBService::GetProduct(const tag_ProductQuery*, ProductItem** product,
                                  AbortHandle) noexcept {
  return NotAvailable(product);
}

ResultCode CTBService::GetShippingAddresses(std::list<TOPShippingAddress>** addresses,
                                            AbortHandle) noexcept {
  return NotAvailable(addresses);
}

ResultCode CTBService::BuyNowBegin(const tag_BuyNowRequest*, TaobaoWebBuyResult** result,
                                   AbortHandle, void**) noexcept {
  return NotAvailable(result);
}

ResultCode CTBService::BuyNowFinish(void*, int32_t, const char16_t*, TaobaoWebBuyResult** result,
                                    AbortHandle) noexcept {
  return NotAvailable(result);
}

ResultCode CTBService::GetBuyNowCheckCodeImage(void*, std::string** picture, AbortHandle) noexcept {
  return NotAvailable(picture);
}

ResultCode CTBService::ReleaseBuyContext(const char16_t*, void*) noexcept { return NotAvailable(); }

ResultCode CTBService::ClearCart(AbortHandle) noexcept { return NotAvailable(); }

ResultCode CTBService::AddToCart(const char16_t*, const char16_t*, const char16_t*, int32_t,
                                 AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::CartOrderBegin(const tag_CartOrderRequest*, AbortHandle, void**) noexcept {
  return NotAvailable();
}

ResultCode CTBService::CartOrderFinish(void*, int32_t, const tag_OrderChoice*,
                                       TaobaoWebBuyResult** result, AbortHandle) noexcept {
  return NotAvailable(result);
}

ResultCode CTBService::GetCartCheckCodeImage(void*, std::string** picture, AbortHandle) noexcept {
  return NotAvailable(picture);
}

ResultCode CTBService::CartOrder(const tag_CartOrderRequest*, tag_OrderChoice*,
                                 TaobaoWebBuyResult** result, AbortHandle) noexcept {
  return NotAvailable(result);
}

ResultCode CTBService::GetUsers(const char16_t*, std::list<TOPUserInfo>** users,
                                AbortHandle) noexcept {
  return NotAvailable(users);
}

ResultCode CTBService::GetLogisticsOrders(const tag_LogisticsQuery*, int32_t*,
                                          std::list<Shipping>** orders, AbortHandle) noexcept {
  return NotAvailable(orders);
}

ResultCode CTBService::GetTradeFullInfo(const char16_t*, TOPTrades** trade, AbortHandle) noexcept {
  return NotAvailable(trade);
}

ResultCode CTBService::CheckBuyLogin(const char16_t*, const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::RefreshSession(AbortHandle) noexcept { return NotAvailable(); }

ResultCode CTBService::GetPostage(const char16_t*, const char16_t*, TOPPostage** postage,
                                  AbortHandle) noexcept {
  return NotAvailable(postage);
}

ResultCode CTBService::GetTradesBought(const tag_TradesBoughtQuery*, int32_t*,
                                       std::list<TOPTrades>** trades, AbortHandle) noexcept {
  return NotAvailable(trades);
}

ResultCode CTBService::GetBatchPayUrl(const std::list<tstring>&, tstring, tstring** url) noexcept {
  return NotAvailable(url);
}

ResultCode CTBService::GetLogisticsTrace(const char16_t*, tstring** trace, AbortHandle) noexcept {
  return NotAvailable(trace);
}

ResultCode CTBService::GetPayUrl(const char16_t*, tstring** url) noexcept {
  return NotAvailable(url);
}

ResultCode CTBService::GetBoughtListUrl(tstring** url) noexcept { return NotAvailable(url); }

ResultCode CTBService::GetShopCats(std::list<CTOPItemCat>** cats, AbortHandle) noexcept {
  return NotAvailable(cats);
}

ResultCode CTBService::GetSsoPost(const char16_t*, tstring** url, std::string** body) noexcept {
  return NotAvailable(url, body);
}

ResultCode CTBService::GetItemsList(const char16_t*, const char16_t*, std::list<CTOPItem>** items,
                                    AbortHandle) noexcept {
  return NotAvailable(items);
}

ResultCode CTBService::GetPictures(const tag_PictureQuery*, int32_t*,
                                   std::list<TaobaoPicture>** pictures, AbortHandle) noexcept {
  return NotAvailable(pictures);
}

ResultCode CTBService::GetSsoUrl(const char16_t*, tstring** url) noexcept {
  return NotAvailable(url);
}

ResultCode CTBService::GetSellerCats(const char16_t*, std::list<TOPSellerCat>** cats,
                                     AbortHandle) noexcept {
  return NotAvailable(cats);
}

ResultCode CTBService::GetPostages(std::list<TOPPostage>** postages, AbortHandle) noexcept {
  return NotAvailable(postages);
}

ResultCode CTBService::DownloadItems(const tag_ItemsDownloadQuery*, int32_t*,
                                     std::list<CTOPItemReference>** items, AbortHandle) noexcept {
  return NotAvailable(items);
}

ResultCode CTBService::AddItem(const CTOPItem*, const char16_t*, tstring** numIid,
                               AbortHandle) noexcept {
  return NotAvailable(numIid);
}

ResultCode CTBService::AddItemByWeb(const CTOPItem*, const char16_t*, tstring** numIid,
                                    AbortHandle) noexcept {
  return NotAvailable(numIid);
}

ResultCode CTBService::UpdateItem(const CTOPItem*, AbortHandle) noexcept { return NotAvailable(); }

ResultCode CTBService::UploadItemImage(const char16_t*, int32_t, const char16_t*,
                                       tstring** pictureId, tstring** pictureUrl,
                                       AbortHandle) noexcept {
  return NotAvailable(pictureId, pictureUrl);
}

ResultCode CTBService::UploadPicture(const char16_t*, const char16_t*, tstring** picturePath,
                                     AbortHandle) noexcept {
  return NotAvailable(picturePath);
}

ResultCode CTBService::UploadItemImageUrl(const char16_t*, const char16_t*, int32_t,
                                          const char16_t*, tstring** pictureUrl,
                                          AbortHandle) noexcept {
  return NotAvailable(pictureUrl);
}

ResultCode CTBService::GetUserSelf(TOPUserSelf** user, AbortHandle) noexcept {
  return NotAvailable(user);
}

ResultCode CTBService::DeleteItemImage(const char16_t*, const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::DeleteItemPropImage(const char16_t*, const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::UploadItemPropImage(const char16_t*, const char16_t*, const char16_t*,
                                           tstring** pictureId, tstring** pictureUrl,
                                           AbortHandle) noexcept {
  return NotAvailable(pictureId, pictureUrl);
}

ResultCode CTBService::UploadItemPropImageUrl(const char16_t*, const char16_t*, const char16_t*,
                                              const char16_t*, tstring** pictureUrl,
                                              AbortHandle) noexcept {
  return NotAvailable(pictureUrl);
}

ResultCode CTBService::AddItemSku(const char16_t*, const char16_t*, const char16_t*,
                                  const char16_t*, const char16_t*, tstring** sku,
                                  AbortHandle) noexcept {
  return NotAvailable(sku);
}

ResultCode CTBService::GetItemSku(const char16_t*, const char16_t*, int32_t* value,
                                  AbortHandle) noexcept {
  return NotAvailable(value);
}

ResultCode CTBService::UpdateItemSku(const char16_t*, const char16_t*, const char16_t*,
                                     const char16_t*, const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::DeleteItemSku(const char16_t*, const char16_t*, const char16_t*,
                                     const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::GetItemSkus(const char16_t*, const char16_t*,
                                   std::list<CTOPItem::item_sku>** skus, AbortHandle) noexcept {
  return NotAvailable(skus);
}

ResultCode CTBService::DelistItem(const char16_t*, AbortHandle) noexcept { return NotAvailable(); }

ResultCode CTBService::ListItem(const char16_t*, int32_t, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::RecommendItem(const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::UnrecommendItem(const char16_t*, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::GetRemainShowcase(int32_t*, AbortHandle) noexcept { return NotAvailable(); }

ResultCode CTBService::GetShop(const char16_t*, TaobaoShop** shop, AbortHandle) noexcept {
  return NotAvailable(shop);
}

ResultCode CTBService::WebRecommendItems(const std::list<tstring>&, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::WebUnrecommendItems(const std::list<tstring>&, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::GetPictureCategories(const char16_t*,
                                            std::list<TaobaoPictureCategory>** categories,
                                            AbortHandle) noexcept {
  return NotAvailable(categories);
}

// The saved record is written only on success, so a failure leaves it as the caller set it.
ResultCode CTBService::SaveItem(const CTOPItem*, CTOPItem**, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::GetItemsOnsale(const tag_ItemsOnsaleQuery*, int32_t*,
                                      std::list<CTOPItem>** items, AbortHandle) noexcept {
  return NotAvailable(items);
}

ResultCode CTBService::GetItemsInventory(const tag_ItemsInventoryQuery*, int32_t*,
                                         std::list<CTOPItem>** items, AbortHandle) noexcept {
  return NotAvailable(items);
}

ResultCode CTBService::GetTradesSold(const tag_TradesSoldQuery*, int32_t*,
                                     std::list<TOPTrades>** trades, AbortHandle) noexcept {
  return NotAvailable(trades);
}
