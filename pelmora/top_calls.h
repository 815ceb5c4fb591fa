/*
 * Declares the call wrappers, grouped like their builders. Every wrapper takes the service first,
 * then the method's own arguments, then an AbortHandle and finally a CXmlNodeRef out parameter,
 * and returns a ResultCode. Methods with several options take one query record; methods with one
 * to five values take them as separate text views, whose order matters because adjacent views of
 * the same type are not told apart by the compiler. Only CTOPItem and int32_t break the
 * text-or-record pattern.
 */
#pragma once
// One call wrapper per open-platform method: builds the method's request from the service's key,
// secret and session key, sends it to the gateway and hands back the checked answer tree, which
// the caller owns. A request that lacks a required value gives 0x80000000 and nothing is sent.
// "taobao.item.get" and "taobao.items.get" leave the thread's last result code as it was; every
// other wrapper that sends records its result there.
//
// The wrappers of the upload methods and of the item add are in top_picture_calls.h.
#include <cstdint>

#include "pelmora/top_service.h"
#include "pelmora/xml_tree.h"
#include "shared/abort_handle.h"
#include "shared/result_codes.h"
#include "shared/service_records.h"
#include "shared/tstring.h"

namespace pelmora {

// ---- Reading items, categories, properties, products ----------------------------------------

ResultCode CallItemGet(const CTOPService& service, const tag_ItemGetQuery& query, AbortHandle abort,
                       CXmlNodeRef& tree);
// Shares tag_ItemsQuery with CallItemsSearch; the two differ in the method sent and in how each
// treats the thread's last result code.
ResultCode CallItemsGet(const CTOPService& service, const tag_ItemsQuery& query, AbortHandle abort,
                        CXmlNodeRef& tree);
ResultCode CallItemsSearch(const CTOPService& service, const tag_ItemsQuery& query,
                           AbortHandle abort, CXmlNodeRef& tree);
// Both texts are passed on unchanged; fields comes before numIids.
ResultCode CallItemsListGet(const CTOPService& service, tstring_view fields, tstring_view numIids,
                            AbortHandle abort, CXmlNodeRef& tree);
ResultCode CallItemsDownload(const CTOPService& service, const tag_ItemsDownloadQuery& query,
                             AbortHandle abort, CXmlNodeRef& tree);
ResultCode CallItemsOnsaleGet(const CTOPService& service, const tag_ItemsOnsaleQuery& query,
                              AbortHandle abort, CXmlNodeRef& tree);
ResultCode CallItemsInventoryGet(const CTOPService& service, const tag_ItemsInventoryQuery& query,
                                 AbortHandle abort, CXmlNodeRef& tree);
// Category, property, property-value and product reads each take their own query record, so a
// field added to one record does not reach the others.
ResultCode CallItemcatsGet(const CTOPService& service, const tag_ItemCatsQuery& query,
                           AbortHandle abort, CXmlNodeRef& tree);
ResultCode CallItempropsGet(const CTOPService& service, const tag_ItemPropsQuery& query,
                            AbortHandle abort, CXmlNodeRef& tree);
ResultCode CallItempropvaluesGet(const CTOPService& service, const tag_PropValuesQuery& query,
                                 AbortHandle abort, CXmlNodeRef& tree);
ResultCode CallProductGet(const CTOPService& service, const tag_ProductQuery& query,
                          AbortHandle abort, CXmlNodeRef& tree);
// skuId first, then numIid.
ResultCode CallItemSkuGet(const CTOPService& service, tstring_view skuId, tstring_view numIid,
                          AbortHandle abort, CXmlNodeRef& tree);
// numIids first, then nick.
ResultCode CallItemSkusGet(const CTOPService& service, tstring_view numIids, tstring_view nick,
                           AbortHandle abort, CXmlNodeRef& tree);

// ---- Shop, members, time, areas -------------------------------------------------------------

ResultCode CallTimeGet(const CTOPService& service, AbortHandle abort, CXmlNodeRef& tree);
ResultCode CallAreasGet(const CTOPService& service, AbortHandle abort, CXmlNodeRef& tree);
// No arguments beyond the service, like CallTimeGet and CallAreasGet.
ResultCode CallShopcatsListGet(const CTOPService& service, AbortHandle abort, CXmlNodeRef& tree);
ResultCode CallSellercatsListGet(const CTOPService& service, tstring_view nick, AbortHandle abort,
                                 CXmlNodeRef& tree);
// Takes one nick as text, the same shape as CallSellercatsListGet and CallUserGet.
ResultCode CallShopGet(const CTOPService& service, tstring_view nick, AbortHandle abort,
                       CXmlNodeRef& tree);
ResultCode CallShopRemainshowcaseGet(const CTOPService& service, AbortHandle abort,
                                     CXmlNodeRef& tree);
// Takes a single nicks text, not a list type.
ResultCode CallUsersGet(const CTOPService& service, tstring_view nicks, AbortHandle abort,
                        CXmlNodeRef& tree);
ResultCode CallUserGet(const CTOPService& service, tstring_view nick, AbortHandle abort,
                       CXmlNodeRef& tree);
// No arguments beyond the service.
ResultCode CallShippingAddressesGet(const CTOPService& service, AbortHandle abort,
                                    CXmlNodeRef& tree);

// ---- Trades, logistics, postage -------------------------------------------------------------

ResultCode CallTradeFullinfoGet(const CTOPService& service, tstring_view tid, AbortHandle abort,
                                CXmlNodeRef& tree);
// Bought and sold trades use distinct query records, so options for one are not shared with the
// other.
ResultCode CallTradesBoughtGet(const CTOPService& service, const tag_TradesBoughtQuery& query,
                               AbortHandle abort, CXmlNodeRef& tree);
ResultCode CallTradesSoldGet(const CTOPService& service, const tag_TradesSoldQuery& query,
                             AbortHandle abort, CXmlNodeRef& tree);
ResultCode CallLogisticsOrdersGet(const CTOPService& service, const tag_LogisticsQuery& query,
                                  AbortHandle abort, CXmlNodeRef& tree);
// postageId before nick.
ResultCode CallPostageGet(const CTOPService& service, tstring_view postageId, tstring_view nick,
                          AbortHandle abort, CXmlNodeRef& tree);
// No arguments beyond the service.
ResultCode CallPostagesGet(const CTOPService& service, AbortHandle abort, CXmlNodeRef& tree);

// ---- Picture space --------------------------------------------------------------------------

ResultCode CallPictureGet(const CTOPService& service, const tag_PictureQuery& query,
                          AbortHandle abort, CXmlNodeRef& tree);
// The category id is text, not a number.
ResultCode CallPictureCategoryGet(const CTOPService& service, tstring_view pictureCategoryId,
                                  AbortHandle abort, CXmlNodeRef& tree);

// ---- Saving items, listing, shop window -----------------------------------------------------

ResultCode CallItemUpdate(const CTOPService& service, const CTOPItem& item, AbortHandle abort,
                          CXmlNodeRef& tree);
// num is the only integer argument among these wrappers; nothing checks its range before the
// builder sees it.
ResultCode CallItemUpdateListing(const CTOPService& service, tstring_view numIid, int32_t num,
                                 AbortHandle abort, CXmlNodeRef& tree);
// Takes only the item id.
ResultCode CallItemUpdateDelisting(const CTOPService& service, tstring_view numIid,
                                   AbortHandle abort, CXmlNodeRef& tree);
// Same signature as CallItemRecommendDelete; only the method differs.
ResultCode CallItemRecommendAdd(const CTOPService& service, tstring_view numIid, AbortHandle abort,
                                CXmlNodeRef& tree);
ResultCode CallItemRecommendDelete(const CTOPService& service, tstring_view numIid,
                                   AbortHandle abort, CXmlNodeRef& tree);

// ---- Item pictures, property pictures, SKUs -------------------------------------------------

ResultCode CallItemImgDelete(const CTOPService& service, tstring_view id, tstring_view numIid,
                             AbortHandle abort, CXmlNodeRef& tree);
// id before numIid, the same order as CallItemImgDelete.
ResultCode CallItemPropimgDelete(const CTOPService& service, tstring_view id, tstring_view numIid,
                                 AbortHandle abort, CXmlNodeRef& tree);
// Five texts in fixed order, ending with outerId; quantity and price are text, not numbers.
ResultCode CallItemSkuAdd(const CTOPService& service, tstring_view numIid, tstring_view properties,
                          tstring_view quantity, tstring_view price, tstring_view outerId,
                          AbortHandle abort, CXmlNodeRef& tree);
// Same argument list as CallItemSkuAdd.
ResultCode CallItemSkuUpdate(const CTOPService& service, tstring_view numIid,
                             tstring_view properties, tstring_view quantity, tstring_view price,
                             tstring_view outerId, AbortHandle abort, CXmlNodeRef& tree);
// No outerId; the list ends at price.
ResultCode CallItemSkuDelete(const CTOPService& service, tstring_view numIid,
                             tstring_view properties, tstring_view quantity, tstring_view price,
                             AbortHandle abort, CXmlNodeRef& tree);

}  // namespace pelmora
