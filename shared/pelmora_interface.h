/*
 * Declares the contract between a host and the plug-in; no operation is implemented here. A host
 * finds the two functions under kGetClassObjectExport and kReleaseClassObjectExport and calls the
 * first to get an IEngine. The engine reports its version, names and features and hands out
 * IPelmora2 services by name through CreateService; each service goes back through ReleaseService.
 * Each service operation is a pure virtual slot with a fixed number. An operation takes a request
 * record or texts and fills out pointers that the host later returns to ReleaseObject. Multi-step
 * purchases keep their state in an opaque context between a Begin call, check-code image calls and
 * a Finish call.
 */
#pragma once
// The plug-in boundary: the factory interface IEngine, the service interface IPelmora2 and the
// two exported entry points. The slot order of each interface is fixed: the caller may address an
// operation by its place in the table of virtual functions, so nothing is ever inserted, moved or
// removed here. The interfaces have no virtual destructor (it would take slots); objects are
// deleted by the plug-in through their concrete type, and the protected destructors keep anyone
// else from deleting them through an interface pointer.
//
// Every service operation returns a ResultCode and catches its own failures: nothing throws across
// the boundary. Whatever an operation hands out is allocated by the plug-in and given back to
// ReleaseObject with its type name; request records are the caller's.
//
// Argument conventions: texts in are const char16_t* (null counts as empty); an out record is T**,
// an out list std::list<T>**, an out wide string tstring**, an out byte string std::string**;
// counts are int32_t*; the abort handle may be null. The buy contexts ("pay_now", "pay_cart") are
// opaque and given back through ReleaseBuyContext.
#include <cstdint>
#include <list>
#include <string>

#include "shared/abort_handle.h"
#include "shared/result_codes.h"
#include "shared/service_records.h"
#include "shared/tstring.h"

// IPelmora2 is declared ahead because IEngine's CreateService and ReleaseService name it before
// its definition below; pointers to an incomplete class are enough there.
class IPelmora2;

// The factory. Texts are 8-bit and zero-terminated; a null buffer writes nothing and only returns
// the length, so that a caller can size its buffer first.
class IEngine {
 public:
  /* 0 */ virtual int32_t GetVersion() noexcept = 0;
  /* 1 */ virtual int32_t GetName(char* buffer) noexcept = 0;
  /* 2 */ virtual int32_t GetDisplayName(char* buffer) noexcept = 0;
  /* 3 */ virtual int32_t GetIdString(char* buffer) noexcept = 0;
  /* 4 */ virtual int32_t QueryFeature(int32_t feature) noexcept = 0;
  /* 5 */ virtual int32_t CreateService(const char* serviceName, IPelmora2** service) noexcept = 0;
  /* 6 */ virtual void ReleaseService(const char* serviceName, IPelmora2* service) noexcept = 0;

 protected:
  // This defaulted, non-virtual destructor adds no entry, so IEngine's table holds exactly slots 0
  // to 6. GetName, GetDisplayName and GetIdString share one protocol: a first call with a null
  // buffer returns the length, and the caller sizes its buffer from that before calling again.
  // CreateService hands the service out through its IPelmora2** argument and returns an int32_t
  // status. A service is given back through ReleaseService, since IPelmora2's destructor is not
  // reachable from outside.
  ~IEngine() = default;
};

// The base of the service interface. Every operation sits in IPelmora2, so this base is empty;
// only IPelmora2 is ever used.
class IPelmora {
 protected:
  // With no virtual functions and no data, IPelmora adds nothing to the table, so IPelmora2's
  // entries start with GetItem at slot 0. Its protected destructor lets only derived classes
  // destroy it.
  ~IPelmora() = default;
};

// The slots fall into families with shared shapes. Queries return an int32_t total with an out
// list, item and picture edits are keyed by numIid, and the purchase flows run in steps. In a
// purchase flow, BuyNowBegin or CartOrderBegin creates the context, and GetBuyNowCheckCodeImage or
// GetCartCheckCodeImage reads a picture for it. BuyNowFinish then takes the check code, or
// CartOrderFinish the order choice, and fills a TaobaoWebBuyResult; ReleaseBuyContext gives the
// context back. Some slots take no AbortHandle, among them the URL builders, ReleaseObject,
// IsNetworkError and Echo, so a host cannot cancel them through one.
class IPelmora2 : public IPelmora {
 public:
  /* 0 */ virtual ResultCode GetItem(const tag_ItemGetQuery* query, CTOPItem** item,
                                     AbortHandle abort) noexcept = 0;
  /* 1 */ virtual ResultCode GetItems(const tag_ItemsQuery* query, int32_t* total,
                                      std::list<CTOPItemReference>** items,
                                      AbortHandle abort) noexcept = 0;
  /* 2 */ virtual ResultCode SearchItems(const tag_ItemsQuery* query, int32_t* total,
                                         std::list<CResultCategorySearchItems>** categories,
                                         std::list<CTOPItemReference>** items,
                                         AbortHandle abort) noexcept = 0;
  /* 3 */ virtual ResultCode GetItemCats(const tag_ItemCatsQuery* query, int32_t* total,
                                         std::list<CTOPItemCat>** cats,
                                         AbortHandle abort) noexcept = 0;
  /* 4 */ virtual ResultCode GetItemProps(const tag_ItemPropsQuery* query, int32_t* total,
                                          std::list<CTOPItemProp>** props,
                                          AbortHandle abort) noexcept = 0;
  /* 5 */ virtual ResultCode GetItemPropValues(const tag_PropValuesQuery* query, int32_t* total,
                                               std::list<CTOPItemPropValue>** values,
                                               AbortHandle abort) noexcept = 0;
  // The login lower-cases the password inside the caller's record.
  /* 6 */ virtual ResultCode Login(tag_LoginRequest* request, AbortHandle abort) noexcept = 0;
  /* 7 */ virtual ResultCode Logout(int32_t reserved, AbortHandle abort) noexcept = 0;
  // The query builder may rewrite the page and page size of the caller's record.
  /* 8 */ virtual ResultCode SearchLimitPromotionItems(
      tag_WebSearchQuery* query, int32_t* total, std::list<CTaobaoItemOfLimitPromotion>** items,
      AbortHandle abort) noexcept = 0;
  /* 9 */ virtual ResultCode GetLimitPromotion(const char16_t* auctionId, const char16_t* userId,
                                               tstring** text, AbortHandle abort) noexcept = 0;
  /* 10 */ virtual ResultCode BuyNow(const tag_BuyNowRequest* request, TaobaoWebBuyResult** result,
                                     AbortHandle abort) noexcept = 0;
  /* 11 */ virtual ResultCode GetServerTime(int64_t* seconds, AbortHandle abort) noexcept = 0;
  /* 12 */ virtual ResultCode GetAreas(std::list<TOPArea>** areas, AbortHandle abort) noexcept = 0;
  /* 13 */ virtual ResultCode LoginWithCode(const tag_LoginRequest* request,
                                            AbortHandle abort) noexcept = 0;
  /* 14 */ virtual ResultCode GetCheckCodeImage(std::string** picture,
                                                AbortHandle abort) noexcept = 0;
  /* 15 */ virtual ResultCode GetProduct(const tag_ProductQuery* query, ProductItem** product,
                                         AbortHandle abort) noexcept = 0;
  /* 16 */ virtual ResultCode GetShippingAddresses(std::list<TOPShippingAddress>** addresses,
                                                   AbortHandle abort) noexcept = 0;
  /* 17 */ virtual ResultCode BuyNowBegin(const tag_BuyNowRequest* request,
                                          TaobaoWebBuyResult** result, AbortHandle abort,
                                          void** context) noexcept = 0;
  /* 18 */ virtual ResultCode BuyNowFinish(void* context, int32_t reserved,
                                           const char16_t* checkCode, TaobaoWebBuyResult** result,
                                           AbortHandle abort) noexcept = 0;
  /* 19 */ virtual ResultCode GetBuyNowCheckCodeImage(void* context, std::string** picture,
                                                      AbortHandle abort) noexcept = 0;
  /* 20 */ virtual ResultCode ReleaseBuyContext(const char16_t* contextName,
                                                void* context) noexcept = 0;
  /* 21 */ virtual ResultCode ClearCart(AbortHandle abort) noexcept = 0;
  /* 22 */ virtual ResultCode AddToCart(const char16_t* itemId, const char16_t* itemNumId,
                                        const char16_t* skuId, int32_t quantity,
                                        AbortHandle abort) noexcept = 0;
  /* 23 */ virtual ResultCode CartOrderBegin(const tag_CartOrderRequest* request, AbortHandle abort,
                                             void** context) noexcept = 0;
  /* 24 */ virtual ResultCode CartOrderFinish(void* context, int32_t reserved,
                                              const tag_OrderChoice* choice,
                                              TaobaoWebBuyResult** result,
                                              AbortHandle abort) noexcept = 0;
  /* 25 */ virtual ResultCode GetCartCheckCodeImage(void* context, std::string** picture,
                                                    AbortHandle abort) noexcept = 0;
  // The request's callback fills the caller's choice record.
  /* 26 */ virtual ResultCode CartOrder(const tag_CartOrderRequest* request,
                                        tag_OrderChoice* choice, TaobaoWebBuyResult** result,
                                        AbortHandle abort) noexcept = 0;
  /* 27 */ virtual ResultCode GetUsers(const char16_t* nicks, std::list<TOPUserInfo>** users,
                                       AbortHandle abort) noexcept = 0;
  /* 28 */ virtual ResultCode GetLogisticsOrders(const tag_LogisticsQuery* query, int32_t* total,
                                                 std::list<Shipping>** orders,
                                                 AbortHandle abort) noexcept = 0;
  /* 29 */ virtual ResultCode GetTradeFullInfo(const char16_t* tid, TOPTrades** trade,
                                               AbortHandle abort) noexcept = 0;
  /* 30 */ virtual ResultCode CheckBuyLogin(const char16_t* itemId, const char16_t* itemNumId,
                                            AbortHandle abort) noexcept = 0;
  /* 31 */ virtual ResultCode RefreshSession(AbortHandle abort) noexcept = 0;
  /* 32 */ virtual ResultCode GetPostage(const char16_t* postageId, const char16_t* nick,
                                         TOPPostage** postage, AbortHandle abort) noexcept = 0;
  /* 33 */ virtual ResultCode GetTradesBought(const tag_TradesBoughtQuery* query, int32_t* total,
                                              std::list<TOPTrades>** trades,
                                              AbortHandle abort) noexcept = 0;
  /* 34 */ virtual ResultCode ClearLastError(int32_t reserved1, int32_t reserved2,
                                             int32_t reserved3) noexcept = 0;
  /* 35 */ virtual ResultCode Echo(int32_t value) noexcept = 0;
  /* 36 */ virtual ResultCode GetBatchPayUrl(const std::list<tstring>& tradeIds, tstring account,
                                             tstring** url) noexcept = 0;
  /* 37 */ virtual ResultCode GetLogisticsTrace(const char16_t* tid, tstring** trace,
                                                AbortHandle abort) noexcept = 0;
  /* 38 */ virtual ResultCode GetPayUrl(const char16_t* orderId, tstring** url) noexcept = 0;
  /* 39 */ virtual ResultCode GetBoughtListUrl(tstring** url) noexcept = 0;
  /* 40 */ virtual ResultCode GetShopCats(std::list<CTOPItemCat>** cats,
                                          AbortHandle abort) noexcept = 0;
  /* 41 */ virtual ResultCode GetSsoPost(const char16_t* target, tstring** url,
                                         std::string** body) noexcept = 0;
  /* 42 */ virtual ResultCode GetItemsList(const char16_t* fields, const char16_t* numIids,
                                           std::list<CTOPItem>** items,
                                           AbortHandle abort) noexcept = 0;
  /* 43 */ virtual ResultCode GetPictures(const tag_PictureQuery* query, int32_t* total,
                                          std::list<TaobaoPicture>** pictures,
                                          AbortHandle abort) noexcept = 0;
  /* 44 */ virtual ResultCode GetLastErrorText(tstring** text) noexcept = 0;
  /* 45 */ virtual ResultCode GetSsoUrl(const char16_t* target, tstring** url) noexcept = 0;
  /* 46 */ virtual ResultCode ReleaseObject(const char16_t* typeName, void* object) noexcept = 0;
  /* 47 */ virtual ResultCode GetSellerCats(const char16_t* nick, std::list<TOPSellerCat>** cats,
                                            AbortHandle abort) noexcept = 0;
  /* 48 */ virtual ResultCode GetPostages(std::list<TOPPostage>** postages,
                                          AbortHandle abort) noexcept = 0;
  /* 49 */ virtual ResultCode DownloadItems(const tag_ItemsDownloadQuery* query, int32_t* total,
                                            std::list<CTOPItemReference>** items,
                                            AbortHandle abort) noexcept = 0;
  /* 50 */ virtual ResultCode AddItem(const CTOPItem* item, const char16_t* picture,
                                      tstring** numIid, AbortHandle abort) noexcept = 0;
  /* 51 */ virtual ResultCode AddItemByWeb(const CTOPItem* item, const char16_t* mainPictureFile,
                                           tstring** numIid, AbortHandle abort) noexcept = 0;
  /* 52 */ virtual ResultCode UpdateItem(const CTOPItem* item, AbortHandle abort) noexcept = 0;
  /* 53 */ virtual ResultCode UploadItemImage(const char16_t* numIid, int32_t position,
                                              const char16_t* picture, tstring** pictureId,
                                              tstring** pictureUrl, AbortHandle abort) noexcept = 0;
  /* 54 */ virtual ResultCode UploadPicture(const char16_t* title, const char16_t* filePath,
                                            tstring** picturePath, AbortHandle abort) noexcept = 0;
  /* 55 */ virtual ResultCode UploadItemImageUrl(const char16_t* numIid, const char16_t* pictureId,
                                                 int32_t isMajor, const char16_t* picture,
                                                 tstring** pictureUrl,
                                                 AbortHandle abort) noexcept = 0;
  /* 56 */ virtual ResultCode GetUserSelf(TOPUserSelf** user, AbortHandle abort) noexcept = 0;
  /* 57 */ virtual ResultCode DeleteItemImage(const char16_t* numIid, const char16_t* pictureId,
                                              AbortHandle abort) noexcept = 0;
  /* 58 */ virtual ResultCode DeleteItemPropImage(const char16_t* numIid, const char16_t* pictureId,
                                                  AbortHandle abort) noexcept = 0;
  /* 59 */ virtual ResultCode UploadItemPropImage(const char16_t* numIid,
                                                  const char16_t* properties,
                                                  const char16_t* picture, tstring** pictureId,
                                                  tstring** pictureUrl,
                                                  AbortHandle abort) noexcept = 0;
  /* 60 */ virtual ResultCode UploadItemPropImageUrl(const char16_t* numIid,
                                                     const char16_t* properties,
                                                     const char16_t* pictureId,
                                                     const char16_t* picture, tstring** pictureUrl,
                                                     AbortHandle abort) noexcept = 0;
  /* 61 */ virtual ResultCode AddItemSku(const char16_t* numIid, const char16_t* properties,
                                         const char16_t* price, const char16_t* quantity,
                                         const char16_t* outerId, tstring** sku,
                                         AbortHandle abort) noexcept = 0;
  /* 62 */ virtual ResultCode GetItemSku(const char16_t* numIid, const char16_t* skuId,
                                         int32_t* value, AbortHandle abort) noexcept = 0;
  /* 63 */ virtual ResultCode UpdateItemSku(const char16_t* numIid, const char16_t* properties,
                                            const char16_t* price, const char16_t* quantity,
                                            const char16_t* outerId,
                                            AbortHandle abort) noexcept = 0;
  /* 64 */ virtual ResultCode DeleteItemSku(const char16_t* numIid, const char16_t* properties,
                                            const char16_t* price, const char16_t* quantity,
                                            AbortHandle abort) noexcept = 0;
  /* 65 */ virtual ResultCode GetItemSkus(const char16_t* nick, const char16_t* numIids,
                                          std::list<CTOPItem::item_sku>** skus,
                                          AbortHandle abort) noexcept = 0;
  /* 66 */ virtual ResultCode DelistItem(const char16_t* numIid, AbortHandle abort) noexcept = 0;
  /* 67 */ virtual ResultCode ListItem(const char16_t* numIid, int32_t quantity,
                                       AbortHandle abort) noexcept = 0;
  /* 68 */ virtual ResultCode RecommendItem(const char16_t* numIid, AbortHandle abort) noexcept = 0;
  /* 69 */ virtual ResultCode UnrecommendItem(const char16_t* numIid,
                                              AbortHandle abort) noexcept = 0;
  /* 70 */ virtual ResultCode GetRemainShowcase(int32_t* count, AbortHandle abort) noexcept = 0;
  /* 71 */ virtual ResultCode GetShop(const char16_t* nick, TaobaoShop** shop,
                                      AbortHandle abort) noexcept = 0;
  /* 72 */ virtual ResultCode WebRecommendItems(const std::list<tstring>& numIids,
                                                AbortHandle abort) noexcept = 0;
  /* 73 */ virtual ResultCode WebUnrecommendItems(const std::list<tstring>& numIids,
                                                  AbortHandle abort) noexcept = 0;
  /* 74 */ virtual ResultCode GetPictureCategories(const char16_t* pictureCategoryId,
                                                   std::list<TaobaoPictureCategory>** categories,
                                                   AbortHandle abort) noexcept = 0;
  /* 75 */ virtual ResultCode IsNetworkError(ResultCode code) noexcept = 0;
  /* 76 */ virtual ResultCode SaveItem(const CTOPItem* item, CTOPItem** saved,
                                       AbortHandle abort) noexcept = 0;
  /* 77 */ virtual ResultCode GetItemsOnsale(const tag_ItemsOnsaleQuery* query, int32_t* total,
                                             std::list<CTOPItem>** items,
                                             AbortHandle abort) noexcept = 0;
  /* 78 */ virtual ResultCode GetItemsInventory(const tag_ItemsInventoryQuery* query,
                                                int32_t* total, std::list<CTOPItem>** items,
                                                AbortHandle abort) noexcept = 0;
  /* 79 */ virtual ResultCode GetTradesSold(const tag_TradesSoldQuery* query, int32_t* total,
                                            std::list<TOPTrades>** trades,
                                            AbortHandle abort) noexcept = 0;

 protected:
  // This destructor is written out because an implicitly declared one would be public, letting a
  // host delete through IPelmora2*, the only interface type it holds. The protected destructor
  // still lets the plug-in's concrete class destroy its base. Being non-virtual, it adds no entry
  // after GetTradesSold, so the table holds exactly 80 slots, 0 to 79.
  ~IPelmora2() = default;
};

// The plug-in's exports, looked up by name. GetClassObject ignores its argument (callers pass 0)
// and returns a new factory, or null when memory runs out; ReleaseClassObject deletes it.
inline constexpr const char* kGetClassObjectExport = "GetClassObject";
// A loader converts the address found under each name to the matching pointer type below. It calls
// GetClassObjectFn with 0 for an engine and later passes that same engine to ReleaseClassObjectFn.
// std::list, std::string and tstring cross this boundary by reference and by value, so host and
// plug-in must agree on their layout. Whatever the plug-in allocated goes back to the plug-in for
// freeing, through ReleaseObject, ReleaseBuyContext, ReleaseService or ReleaseClassObject.
inline constexpr const char* kReleaseClassObjectExport = "ReleaseClassObject";
using GetClassObjectFn = IEngine* (*)(intptr_t reserved);
using ReleaseClassObjectFn = void (*)(IEngine* engine);
