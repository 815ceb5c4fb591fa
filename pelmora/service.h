/*
 * CTBService derives from IPelmora2, CTOPService and CTaobaoWebService and overrides every
 * interface operation as noexcept. It adds the session texts, clock offset and two tables of
 * handed-out contexts and unshown items. Objects an operation hands out through a
 * pointer-to-pointer argument go back through ReleaseObject under a type name from the release
 * table. GetLastErrorText runs its allocation inside Guarded, which turns an exception into
 * rc::kFail.
 */
#pragma once
// The service object: the one object through which Velqor reaches the marketplace. It implements
// IPelmora2 on top of its open-platform half (CTOPService) and its web-page half
// (CTaobaoWebService), and keeps the logged-in nick, the credential for single-sign-on links and
// the offset of the marketplace clock.
//
// Every operation runs on the calling thread and answers with a result code; no exception leaves
// an operation. Operations may run on several threads at once: each call keeps its own request
// state, the per-thread last code and text keep the threads apart, and the session key, cookie
// line, nick and credential are read and replaced under the service object's one lock. A buy
// context belongs to the one caller that holds it.
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "pelmora/buy_context.h"
#include "pelmora/unshown_items.h"
#include "pelmora/top_service.h"
#include "pelmora/web_service.h"
#include "shared/pelmora_interface.h"

// final: no class derives from it, so these overrides are the last ones.
class CTBService final : public IPelmora2, public CTOPService, public CTaobaoWebService {
 public:
  // Each base is constructed with PelmoraHttpSession(), the open-platform half first as the base
  // order dictates.
  CTBService();
  // Defaulted, so buyContexts_ and unshownItems_ are destroyed with the object and nothing else is
  // released.
  ~CTBService();

  // Returns a copy taken under serviceLock(), so the caller never holds a reference into a text
  // another thread may replace; the setters assign under the same lock.
  tstring Nick() const;
  void SetNick(tstring_view nick);
  tstring Credential() const;
  void SetCredential(tstring_view credential);

  // Marketplace time minus local time, in seconds.
  int32_t ClockOffset() const { return clockOffset_.load(); }
  // Atomic instead of under serviceLock(), so reading or setting the offset never waits on the
  // lock.
  void SetClockOffset(int32_t seconds) { clockOffset_.store(seconds); }

  // The returned item goes back to ReleaseObject as CTOPItem or TaobaoGoodsItem, which deletes it
  // as a CTOPItem.
  ResultCode GetItem(const tag_ItemGetQuery* query, CTOPItem** item,
                     AbortHandle abort) noexcept override;
  // The list is released as list_CTOPItemReference or list_TaobaoGoodsItemReference; deleting the
  // list frees every reference in it.
  ResultCode GetItems(const tag_ItemsQuery* query, int32_t* total,
                      std::list<CTOPItemReference>** items, AbortHandle abort) noexcept override;
  // The two lists are separate objects, each released under its own name.
  ResultCode SearchItems(const tag_ItemsQuery* query, int32_t* total,
                         std::list<CResultCategorySearchItems>** categories,
                         std::list<CTOPItemReference>** items, AbortHandle abort) noexcept override;
  ResultCode GetItemCats(const tag_ItemCatsQuery* query, int32_t* total,
                         std::list<CTOPItemCat>** cats, AbortHandle abort) noexcept override;
  ResultCode GetItemProps(const tag_ItemPropsQuery* query, int32_t* total,
                          std::list<CTOPItemProp>** props, AbortHandle abort) noexcept override;
  ResultCode GetItemPropValues(const tag_PropValuesQuery* query, int32_t* total,
                               std::list<CTOPItemPropValue>** values,
                               AbortHandle abort) noexcept override;
  ResultCode Login(tag_LoginRequest* request, AbortHandle abort) noexcept override;
  ResultCode Logout(int32_t reserved, AbortHandle abort) noexcept override;
  ResultCode SearchLimitPromotionItems(tag_WebSearchQuery* query, int32_t* total,
                                       std::list<CTaobaoItemOfLimitPromotion>** items,
                                       AbortHandle abort) noexcept override;
  ResultCode GetLimitPromotion(const char16_t* auctionId, const char16_t* userId, tstring** text,
                               AbortHandle abort) noexcept override;
  ResultCode BuyNow(const tag_BuyNowRequest* request, TaobaoWebBuyResult** result,
                    AbortHandle abort) noexcept override;
  ResultCode GetServerTime(int64_t* seconds, AbortHandle abort) noexcept override;
  // Released as list_TOPArea, which has no second spelling.
  ResultCode GetAreas(std::list<TOPArea>** areas, AbortHandle abort) noexcept override;
  ResultCode LoginWithCode(const tag_LoginRequest* request, AbortHandle abort) noexcept override;
  // The picture is a std::string, released under the name "string".
  ResultCode GetCheckCodeImage(std::string** picture, AbortHandle abort) noexcept override;
  ResultCode GetProduct(const tag_ProductQuery* query, ProductItem** product,
                        AbortHandle abort) noexcept override;
  ResultCode GetShippingAddresses(std::list<TOPShippingAddress>** addresses,
                                  AbortHandle abort) noexcept override;
  // ReleaseObject has no row for a buy context, so it would answer rc::kFail for one;
  // ReleaseBuyContext is the matching release.
  ResultCode BuyNowBegin(const tag_BuyNowRequest* request, TaobaoWebBuyResult** result,
                         AbortHandle abort, void** context) noexcept override;
  ResultCode BuyNowFinish(void* context, int32_t reserved, const char16_t* checkCode,
                          TaobaoWebBuyResult** result, AbortHandle abort) noexcept override;
  ResultCode GetBuyNowCheckCodeImage(void* context, std::string** picture,
                                     AbortHandle abort) noexcept override;
  ResultCode ReleaseBuyContext(const char16_t* contextName, void* context) noexcept override;
  ResultCode ClearCart(AbortHandle abort) noexcept override;
  ResultCode AddToCart(const char16_t* itemId, const char16_t* itemNumId, const char16_t* skuId,
                       int32_t quantity, AbortHandle abort) noexcept override;
  ResultCode CartOrderBegin(const tag_CartOrderRequest* request, AbortHandle abort,
                            void** context) noexcept override;
  ResultCode CartOrderFinish(void* context, int32_t reserved, const tag_OrderChoice* choice,
                             TaobaoWebBuyResult** result, AbortHandle abort) noexcept override;
  ResultCode GetCartCheckCodeImage(void* context, std::string** picture,
                                   AbortHandle abort) noexcept override;
  ResultCode CartOrder(const tag_CartOrderRequest* request, tag_OrderChoice* choice,
                       TaobaoWebBuyResult** result, AbortHandle abort) noexcept override;
  ResultCode GetUsers(const char16_t* nicks, std::list<TOPUserInfo>** users,
                      AbortHandle abort) noexcept override;
  ResultCode GetLogisticsOrders(const tag_LogisticsQuery* query, int32_t* total,
                                std::list<Shipping>** orders, AbortHandle abort) noexcept override;
  // The trade is released as TOPTrades.
  ResultCode GetTradeFullInfo(const char16_t* tid, TOPTrades** trade,
                              AbortHandle abort) noexcept override;
  ResultCode CheckBuyLogin(const char16_t* itemId, const char16_t* itemNumId,
                           AbortHandle abort) noexcept override;
  ResultCode RefreshSession(AbortHandle abort) noexcept override;
  ResultCode GetPostage(const char16_t* postageId, const char16_t* nick, TOPPostage** postage,
                        AbortHandle abort) noexcept override;
  ResultCode GetTradesBought(const tag_TradesBoughtQuery* query, int32_t* total,
                             std::list<TOPTrades>** trades, AbortHandle abort) noexcept override;
  // The three numbers are ignored; the thread's last code becomes rc::kOk and rc::kOk is returned.
  ResultCode ClearLastError(int32_t reserved1, int32_t reserved2,
                            int32_t reserved3) noexcept override;
  // The argument comes back as the result code: Echo(7) returns 7.
  ResultCode Echo(int32_t value) noexcept override;
  ResultCode GetBatchPayUrl(const std::list<tstring>& tradeIds, tstring account,
                            tstring** url) noexcept override;
  ResultCode GetLogisticsTrace(const char16_t* tid, tstring** trace,
                               AbortHandle abort) noexcept override;
  ResultCode GetPayUrl(const char16_t* orderId, tstring** url) noexcept override;
  ResultCode GetBoughtListUrl(tstring** url) noexcept override;
  ResultCode GetShopCats(std::list<CTOPItemCat>** cats, AbortHandle abort) noexcept override;
  ResultCode GetSsoPost(const char16_t* target, tstring** url,
                        std::string** body) noexcept override;
  ResultCode GetItemsList(const char16_t* fields, const char16_t* numIids,
                          std::list<CTOPItem>** items, AbortHandle abort) noexcept override;
  ResultCode GetPictures(const tag_PictureQuery* query, int32_t* total,
                         std::list<TaobaoPicture>** pictures, AbortHandle abort) noexcept override;
  // A null text gives rc::kFail. Otherwise *text is nulled first, so a failed allocation leaves
  // null and rc::kFail; on success it holds a new tstring, released as "tstring".
  ResultCode GetLastErrorText(tstring** text) noexcept override;
  ResultCode GetSsoUrl(const char16_t* target, tstring** url) noexcept override;
  // Forwards to ReleaseObjectByTypeName. A null name or object gives rc::kOk and frees nothing,
  // and an unknown name gives rc::kFail. The name must match the object's real type, because the
  // object is deleted as whatever type its row names.
  ResultCode ReleaseObject(const char16_t* typeName, void* object) noexcept override;
  ResultCode GetSellerCats(const char16_t* nick, std::list<TOPSellerCat>** cats,
                           AbortHandle abort) noexcept override;
  ResultCode GetPostages(std::list<TOPPostage>** postages, AbortHandle abort) noexcept override;
  ResultCode DownloadItems(const tag_ItemsDownloadQuery* query, int32_t* total,
                           std::list<CTOPItemReference>** items,
                           AbortHandle abort) noexcept override;
  ResultCode AddItem(const CTOPItem* item, const char16_t* picture, tstring** numIid,
                     AbortHandle abort) noexcept override;
  ResultCode AddItemByWeb(const CTOPItem* item, const char16_t* mainPictureFile, tstring** numIid,
                          AbortHandle abort) noexcept override;
  ResultCode UpdateItem(const CTOPItem* item, AbortHandle abort) noexcept override;
  ResultCode UploadItemImage(const char16_t* numIid, int32_t position, const char16_t* picture,
                             tstring** pictureId, tstring** pictureUrl,
                             AbortHandle abort) noexcept override;
  ResultCode UploadPicture(const char16_t* title, const char16_t* filePath, tstring** picturePath,
                           AbortHandle abort) noexcept override;
  ResultCode UploadItemImageUrl(const char16_t* numIid, const char16_t* pictureId, int32_t isMajor,
                                const char16_t* picture, tstring** pictureUrl,
                                AbortHandle abort) noexcept override;
  ResultCode GetUserSelf(TOPUserSelf** user, AbortHandle abort) noexcept override;
  ResultCode DeleteItemImage(const char16_t* numIid, const char16_t* pictureId,
                             AbortHandle abort) noexcept override;
  ResultCode DeleteItemPropImage(const char16_t* numIid, const char16_t* pictureId,
                                 AbortHandle abort) noexcept override;
  ResultCode UploadItemPropImage(const char16_t* numIid, const char16_t* properties,
                                 const char16_t* picture, tstring** pictureId, tstring** pictureUrl,
                                 AbortHandle abort) noexcept override;
  ResultCode UploadItemPropImageUrl(const char16_t* numIid, const char16_t* properties,
                                    const char16_t* pictureId, const char16_t* picture,
                                    tstring** pictureUrl, AbortHandle abort) noexcept override;
  ResultCode AddItemSku(const char16_t* numIid, const char16_t* properties, const char16_t* price,
                        const char16_t* quantity, const char16_t* outerId, tstring** sku,
                        AbortHandle abort) noexcept override;
  ResultCode GetItemSku(const char16_t* numIid, const char16_t* skuId, int32_t* value,
                        AbortHandle abort) noexcept override;
  ResultCode UpdateItemSku(const char16_t* numIid, const char16_t* properties,
                           const char16_t* price, const char16_t* quantity, const char16_t* outerId,
                           AbortHandle abort) noexcept override;
  ResultCode DeleteItemSku(const char16_t* numIid, const char16_t* properties,
                           const char16_t* price, const char16_t* quantity,
                           AbortHandle abort) noexcept override;
  // Released as list_CTOPItem::item_sku or list_TaobaoGoodsItem::item_sku.
  ResultCode GetItemSkus(const char16_t* nick, const char16_t* numIids,
                         std::list<CTOPItem::item_sku>** skus, AbortHandle abort) noexcept override;
  ResultCode DelistItem(const char16_t* numIid, AbortHandle abort) noexcept override;
  ResultCode ListItem(const char16_t* numIid, int32_t quantity,
                      AbortHandle abort) noexcept override;
  ResultCode RecommendItem(const char16_t* numIid, AbortHandle abort) noexcept override;
  ResultCode UnrecommendItem(const char16_t* numIid, AbortHandle abort) noexcept override;
  ResultCode GetRemainShowcase(int32_t* count, AbortHandle abort) noexcept override;
  // The shop is released as TaobaoShop.
  ResultCode GetShop(const char16_t* nick, TaobaoShop** shop, AbortHandle abort) noexcept override;
  ResultCode WebRecommendItems(const std::list<tstring>& numIids,
                               AbortHandle abort) noexcept override;
  ResultCode WebUnrecommendItems(const std::list<tstring>& numIids,
                                 AbortHandle abort) noexcept override;
  ResultCode GetPictureCategories(const char16_t* pictureCategoryId,
                                  std::list<TaobaoPictureCategory>** categories,
                                  AbortHandle abort) noexcept override;
  // Answers 1 or 0, not a code: 1 exactly when rc::IsNetworkCode accepts code.
  ResultCode IsNetworkError(ResultCode code) noexcept override;
  ResultCode SaveItem(const CTOPItem* item, CTOPItem** saved, AbortHandle abort) noexcept override;
  ResultCode GetItemsOnsale(const tag_ItemsOnsaleQuery* query, int32_t* total,
                            std::list<CTOPItem>** items, AbortHandle abort) noexcept override;
  ResultCode GetItemsInventory(const tag_ItemsInventoryQuery* query, int32_t* total,
                               std::list<CTOPItem>** items, AbortHandle abort) noexcept override;
  ResultCode GetTradesSold(const tag_TradesSoldQuery* query, int32_t* total,
                           std::list<TOPTrades>** trades, AbortHandle abort) noexcept override;

 private:
  // Runs an operation's body and turns any exception into a general failure, so that nothing
  // throws across the boundary.
  template <typename Body>
  static ResultCode Guarded(Body&& body) noexcept {
    // The body runs once and its result passes through unchanged; catch (...) also takes
    // std::bad_alloc from a new inside the body.
    try {
      return body();
    } catch (...) {
      return rc::kFail;
    }
  }

  // Zero until SetClockOffset stores a value, so until then the marketplace clock is taken to
  // match the local one.
  std::atomic<int32_t> clockOffset_{0};
  // The accessors read and write these texts under serviceLock(); any code touching them directly
  // must take the same lock.
  tstring nick_;
  tstring credential_;
  // The buy-now and checkout contexts handed out and not yet released; those left at the end
  // go with the service object.
  CBuyContexts buyContexts_;
  // What this object added and no read has shown since: a save of such an item never adds it.
  CUnshownItems unshownItems_;
};
