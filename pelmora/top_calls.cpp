/*
 * Implements every call wrapper as a single forwarding statement: the service supplies its caller
 * identity through Caller(), the matching builder turns that and the method's own arguments into
 * query text, and SendTopQuery sends that text with the abort handle and fills the caller's tree.
 * The wrappers neither check nor change the built text, so a builder's empty text for a missing
 * required value reaches SendTopQuery as is. Only CallItemGet and CallItemsGet pass a last-code
 * rule, kKeep; every other wrapper leaves SendTopQuery's default rule in force. The service is
 * taken as const and no wrapper keeps state between calls.
 */
#include "pelmora/top_calls.h"

#include "pelmora/top_builders.h"
#include "pelmora/top_post.h"

namespace pelmora {

// ---- Reading items, categories, properties, products ----------------------------------------

ResultCode CallItemGet(const CTOPService& service, const tag_ItemGetQuery& query, AbortHandle abort,
                       CXmlNodeRef& tree) {
  // kKeep is passed explicitly here; dropping the argument would put this call under
  // SendTopQuery's default rule like the other wrappers.
  return SendTopQuery(service, BuildItemGet(service.Caller(), query), abort, tree,
                      LastCodeRule::kKeep);
}

ResultCode CallItemsGet(const CTOPService& service, const tag_ItemsQuery& query, AbortHandle abort,
                        CXmlNodeRef& tree) {
  // Shares kKeep with CallItemGet; these two are the only wrappers in this file that pass a rule
  // at all.
  return SendTopQuery(service, BuildItemsGet(service.Caller(), query), abort, tree,
                      LastCodeRule::kKeep);
}

ResultCode CallItemsSearch(const CTOPService& service, const tag_ItemsQuery& query,
                           AbortHandle abort, CXmlNodeRef& tree) {
  // Takes the same tag_ItemsQuery as CallItemsGet but uses BuildItemsSearch and the default
  // last-code rule, so the two cannot be merged just by swapping the builder.
  return SendTopQuery(service, BuildItemsSearch(service.Caller(), query), abort, tree);
}

ResultCode CallItemsListGet(const CTOPService& service, tstring_view fields, tstring_view numIids,
                            AbortHandle abort, CXmlNodeRef& tree) {
  // fields and numIids go to the builder in that order; both are tstring_view, so swapping them
  // compiles without complaint and sends each text under the other's name.
  return SendTopQuery(service, BuildItemsListGet(service.Caller(), fields, numIids), abort, tree);
}

ResultCode CallItemsDownload(const CTOPService& service, const tag_ItemsDownloadQuery& query,
                             AbortHandle abort, CXmlNodeRef& tree) {
  // As with the other query-record wrappers, every parameter choice lives in the query; this
  // wrapper adds only the caller identity.
  return SendTopQuery(service, BuildItemsDownload(service.Caller(), query), abort, tree);
}

ResultCode CallItemsOnsaleGet(const CTOPService& service, const tag_ItemsOnsaleQuery& query,
                              AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildItemsOnsaleGet(service.Caller(), query), abort, tree);
}

ResultCode CallItemsInventoryGet(const CTOPService& service, const tag_ItemsInventoryQuery& query,
                                 AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildItemsInventoryGet(service.Caller(), query), abort, tree);
}

ResultCode CallItemcatsGet(const CTOPService& service, const tag_ItemCatsQuery& query,
                           AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildItemcatsGet(service.Caller(), query), abort, tree);
}

ResultCode CallItempropsGet(const CTOPService& service, const tag_ItemPropsQuery& query,
                            AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildItempropsGet(service.Caller(), query), abort, tree);
}

ResultCode CallItempropvaluesGet(const CTOPService& service, const tag_PropValuesQuery& query,
                                 AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildItempropvaluesGet(service.Caller(), query), abort, tree);
}

ResultCode CallProductGet(const CTOPService& service, const tag_ProductQuery& query,
                          AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildProductGet(service.Caller(), query), abort, tree);
}

ResultCode CallItemSkuGet(const CTOPService& service, tstring_view skuId, tstring_view numIid,
                          AbortHandle abort, CXmlNodeRef& tree) {
  // skuId precedes numIid here and in BuildItemSkuGet; as both are text views, a swapped pair
  // still compiles and is sent under the wrong parameter names.
  return SendTopQuery(service, BuildItemSkuGet(service.Caller(), skuId, numIid), abort, tree);
}

ResultCode CallItemSkusGet(const CTOPService& service, tstring_view numIids, tstring_view nick,
                           AbortHandle abort, CXmlNodeRef& tree) {
  // numIids is passed through as one text; no splitting or counting happens here.
  return SendTopQuery(service, BuildItemSkusGet(service.Caller(), numIids, nick), abort, tree);
}

// ---- Shop, members, time, areas -------------------------------------------------------------

ResultCode CallTimeGet(const CTOPService& service, AbortHandle abort, CXmlNodeRef& tree) {
  // Only the caller reaches BuildTimeGet, so the request holds just what the builder derives from
  // the caller identity.
  return SendTopQuery(service, BuildTimeGet(service.Caller()), abort, tree);
}

ResultCode CallAreasGet(const CTOPService& service, AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildAreasGet(service.Caller()), abort, tree);
}

ResultCode CallShopcatsListGet(const CTOPService& service, AbortHandle abort, CXmlNodeRef& tree) {
  // Like CallTimeGet and CallAreasGet, this method takes no arguments of its own.
  return SendTopQuery(service, BuildShopcatsListGet(service.Caller()), abort, tree);
}

ResultCode CallSellercatsListGet(const CTOPService& service, tstring_view nick, AbortHandle abort,
                                 CXmlNodeRef& tree) {
  // nick is forwarded as given; whether an empty nick is left out or makes the request empty is
  // decided by BuildSellercatsListGet.
  return SendTopQuery(service, BuildSellercatsListGet(service.Caller(), nick), abort, tree);
}

ResultCode CallShopGet(const CTOPService& service, tstring_view nick, AbortHandle abort,
                       CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildShopGet(service.Caller(), nick), abort, tree);
}

ResultCode CallShopRemainshowcaseGet(const CTOPService& service, AbortHandle abort,
                                     CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildShopRemainshowcaseGet(service.Caller()), abort, tree);
}

ResultCode CallUsersGet(const CTOPService& service, tstring_view nicks, AbortHandle abort,
                        CXmlNodeRef& tree) {
  // nicks goes through as a single text; any list form inside it is whatever the caller built.
  return SendTopQuery(service, BuildUsersGet(service.Caller(), nicks), abort, tree);
}

ResultCode CallUserGet(const CTOPService& service, tstring_view nick, AbortHandle abort,
                       CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildUserGet(service.Caller(), nick), abort, tree);
}

ResultCode CallShippingAddressesGet(const CTOPService& service, AbortHandle abort,
                                    CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildShippingAddressesGet(service.Caller()), abort, tree);
}

// ---- Trades, logistics, postage -------------------------------------------------------------

ResultCode CallTradeFullinfoGet(const CTOPService& service, tstring_view tid, AbortHandle abort,
                                CXmlNodeRef& tree) {
  // tid is forwarded as text; this wrapper does no parsing or range check on it.
  return SendTopQuery(service, BuildTradeFullinfoGet(service.Caller(), tid), abort, tree);
}

ResultCode CallTradesBoughtGet(const CTOPService& service, const tag_TradesBoughtQuery& query,
                               AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildTradesBoughtGet(service.Caller(), query), abort, tree);
}

ResultCode CallTradesSoldGet(const CTOPService& service, const tag_TradesSoldQuery& query,
                             AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildTradesSoldGet(service.Caller(), query), abort, tree);
}

ResultCode CallLogisticsOrdersGet(const CTOPService& service, const tag_LogisticsQuery& query,
                                  AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildLogisticsOrdersGet(service.Caller(), query), abort, tree);
}

ResultCode CallPostageGet(const CTOPService& service, tstring_view postageId, tstring_view nick,
                          AbortHandle abort, CXmlNodeRef& tree) {
  // postageId comes before nick; both are text views, so their order must match BuildPostageGet's.
  return SendTopQuery(service, BuildPostageGet(service.Caller(), postageId, nick), abort, tree);
}

ResultCode CallPostagesGet(const CTOPService& service, AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildPostagesGet(service.Caller()), abort, tree);
}

// ---- Picture space --------------------------------------------------------------------------

ResultCode CallPictureGet(const CTOPService& service, const tag_PictureQuery& query,
                          AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildPictureGet(service.Caller(), query), abort, tree);
}

ResultCode CallPictureCategoryGet(const CTOPService& service, tstring_view pictureCategoryId,
                                  AbortHandle abort, CXmlNodeRef& tree) {
  // pictureCategoryId passes through unchanged as text.
  return SendTopQuery(service, BuildPictureCategoryGet(service.Caller(), pictureCategoryId), abort,
                      tree);
}

// ---- Saving items, listing, shop window -----------------------------------------------------

ResultCode CallItemUpdate(const CTOPService& service, const CTOPItem& item, AbortHandle abort,
                          CXmlNodeRef& tree) {
  // The whole item record goes to BuildItemUpdate, which chooses what is sent; this wrapper takes
  // no picture.
  return SendTopQuery(service, BuildItemUpdate(service.Caller(), item), abort, tree);
}

ResultCode CallItemUpdateListing(const CTOPService& service, tstring_view numIid, int32_t num,
                                 AbortHandle abort, CXmlNodeRef& tree) {
  // num stays an int32_t until the builder formats it; no range check is done here, so a negative
  // count reaches the builder as is.
  return SendTopQuery(service, BuildItemUpdateListing(service.Caller(), numIid, num), abort, tree);
}

ResultCode CallItemUpdateDelisting(const CTOPService& service, tstring_view numIid,
                                   AbortHandle abort, CXmlNodeRef& tree) {
  // Delisting takes only the item id, unlike listing, which also takes num.
  return SendTopQuery(service, BuildItemUpdateDelisting(service.Caller(), numIid), abort, tree);
}

ResultCode CallItemRecommendAdd(const CTOPService& service, tstring_view numIid, AbortHandle abort,
                                CXmlNodeRef& tree) {
  // Recommend add and delete share one signature and differ only in the builder called, so picking
  // the wrong one compiles silently.
  return SendTopQuery(service, BuildItemRecommendAdd(service.Caller(), numIid), abort, tree);
}

ResultCode CallItemRecommendDelete(const CTOPService& service, tstring_view numIid,
                                   AbortHandle abort, CXmlNodeRef& tree) {
  return SendTopQuery(service, BuildItemRecommendDelete(service.Caller(), numIid), abort, tree);
}

// ---- Item pictures, property pictures, SKUs -------------------------------------------------

ResultCode CallItemImgDelete(const CTOPService& service, tstring_view id, tstring_view numIid,
                             AbortHandle abort, CXmlNodeRef& tree) {
  // id comes first, then numIid, the same order as BuildItemImgDelete; both are text, so a swap is
  // not caught by the compiler.
  return SendTopQuery(service, BuildItemImgDelete(service.Caller(), id, numIid), abort, tree);
}

ResultCode CallItemPropimgDelete(const CTOPService& service, tstring_view id, tstring_view numIid,
                                 AbortHandle abort, CXmlNodeRef& tree) {
  // Same argument order and types as CallItemImgDelete; only the builder differs.
  return SendTopQuery(service, BuildItemPropimgDelete(service.Caller(), id, numIid), abort, tree);
}

ResultCode CallItemSkuAdd(const CTOPService& service, tstring_view numIid, tstring_view properties,
                          tstring_view quantity, tstring_view price, tstring_view outerId,
                          AbortHandle abort, CXmlNodeRef& tree) {
  // Five adjacent text views go to BuildItemSkuAdd in the order numIid, properties, quantity,
  // price, outerId; quantity and price stay text and are not converted here.
  return SendTopQuery(
      service, BuildItemSkuAdd(service.Caller(), numIid, properties, quantity, price, outerId),
      abort, tree);
}

ResultCode CallItemSkuUpdate(const CTOPService& service, tstring_view numIid,
                             tstring_view properties, tstring_view quantity, tstring_view price,
                             tstring_view outerId, AbortHandle abort, CXmlNodeRef& tree) {
  // Same argument list as CallItemSkuAdd, including outerId; only the builder differs.
  return SendTopQuery(
      service, BuildItemSkuUpdate(service.Caller(), numIid, properties, quantity, price, outerId),
      abort, tree);
}

ResultCode CallItemSkuDelete(const CTOPService& service, tstring_view numIid,
                             tstring_view properties, tstring_view quantity, tstring_view price,
                             AbortHandle abort, CXmlNodeRef& tree) {
  // Delete takes no outerId; its last text argument is price, so a call adapted from the add
  // wrapper must drop the final text.
  return SendTopQuery(service,
                      BuildItemSkuDelete(service.Caller(), numIid, properties, quantity, price),
                      abort, tree);
}

}  // namespace pelmora
