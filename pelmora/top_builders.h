#pragma once
// One request builder per open-platform method. A builder starts with the common parameters
// (with the caller's session key for the methods that act for the member), adds the method's
// own parameters and gives the signed query text, or an empty text when a value the method
// requires is missing. The upload methods give the multipart form instead.
//
// Rules shared by every builder: a text is sent only when it is not empty; a flag counts as set
// only when it equals 1; record numbers sent "unsigned" are their 32 bits read as unsigned.
#include <cstdint>
#include <optional>

#include "pelmora/top_multipart.h"
#include "pelmora/top_params.h"
#include "shared/service_records.h"
#include "shared/tstring.h"

namespace pelmora {

// ---- Reading items, categories, properties, products --------------------------------------

tstring BuildItemGet(const TopCaller& caller, const tag_ItemGetQuery& query);
tstring BuildItemsGet(const TopCaller& caller, const tag_ItemsQuery& query);
tstring BuildItemsSearch(const TopCaller& caller, const tag_ItemsQuery& query);
tstring BuildItemsListGet(const TopCaller& caller, tstring_view fields, tstring_view numIids);
tstring BuildItemsDownload(const TopCaller& caller, const tag_ItemsDownloadQuery& query);
tstring BuildItemsOnsaleGet(const TopCaller& caller, const tag_ItemsOnsaleQuery& query);
tstring BuildItemsInventoryGet(const TopCaller& caller, const tag_ItemsInventoryQuery& query);
tstring BuildItemcatsGet(const TopCaller& caller, const tag_ItemCatsQuery& query);
tstring BuildItempropsGet(const TopCaller& caller, const tag_ItemPropsQuery& query);
tstring BuildItempropvaluesGet(const TopCaller& caller, const tag_PropValuesQuery& query);
tstring BuildProductGet(const TopCaller& caller, const tag_ProductQuery& query);
tstring BuildItemSkuGet(const TopCaller& caller, tstring_view skuId, tstring_view numIid);
tstring BuildItemSkusGet(const TopCaller& caller, tstring_view numIids, tstring_view nick);

// ---- Shop, members, time, areas ------------------------------------------------------------

tstring BuildTimeGet(const TopCaller& caller);
tstring BuildAreasGet(const TopCaller& caller);
tstring BuildShopcatsListGet(const TopCaller& caller);
tstring BuildSellercatsListGet(const TopCaller& caller, tstring_view nick);
tstring BuildShopGet(const TopCaller& caller, tstring_view nick);
tstring BuildShopRemainshowcaseGet(const TopCaller& caller);
tstring BuildUsersGet(const TopCaller& caller, tstring_view nicks);
tstring BuildUserGet(const TopCaller& caller, tstring_view nick);
tstring BuildShippingAddressesGet(const TopCaller& caller);

// ---- Trades, logistics, postage ------------------------------------------------------------

tstring BuildTradeFullinfoGet(const TopCaller& caller, tstring_view tid);
tstring BuildTradesBoughtGet(const TopCaller& caller, const tag_TradesBoughtQuery& query);
tstring BuildTradesSoldGet(const TopCaller& caller, const tag_TradesSoldQuery& query);
tstring BuildLogisticsOrdersGet(const TopCaller& caller, const tag_LogisticsQuery& query);
tstring BuildPostageGet(const TopCaller& caller, tstring_view postageId, tstring_view nick);
tstring BuildPostagesGet(const TopCaller& caller);

// ---- Picture space -------------------------------------------------------------------------

tstring BuildPictureGet(const TopCaller& caller, const tag_PictureQuery& query);
tstring BuildPictureCategoryGet(const TopCaller& caller, tstring_view pictureCategoryId);
// Into category "0", titled `title`, with the file's base name as image_input_title and, with
// ".jpg" appended, as the picture's file name. Empty when that name cannot stand in the part's
// header (it holds a quote or a line break).
std::optional<MultipartForm> BuildPictureUpload(const TopCaller& caller, tstring_view title,
                                                const PictureFile& picture);

// ---- Saving items --------------------------------------------------------------------------

// The form post; `picUrl` (an address, or empty) is sent as pic_url.
tstring BuildItemAdd(const TopCaller& caller, const CTOPItem& item, tstring_view picUrl);
// The multipart form with the picture, named after the MD5 of its bytes.
std::optional<MultipartForm> BuildItemAddMultipart(const TopCaller& caller, const CTOPItem& item,
                                                   const PictureFile& picture);
tstring BuildItemUpdate(const TopCaller& caller, const CTOPItem& item);

tstring BuildItemUpdateListing(const TopCaller& caller, tstring_view numIid, int32_t num);
tstring BuildItemUpdateDelisting(const TopCaller& caller, tstring_view numIid);
tstring BuildItemRecommendAdd(const TopCaller& caller, tstring_view numIid);
tstring BuildItemRecommendDelete(const TopCaller& caller, tstring_view numIid);

// ---- Item pictures, property pictures, SKUs ------------------------------------------------

MultipartForm BuildItemImgUpload(const TopCaller& caller, tstring_view numIid, tstring_view id,
                                 int32_t position, int32_t isMajor, const PictureFile& picture);
tstring BuildItemJointImg(const TopCaller& caller, tstring_view numIid, tstring_view id,
                          int32_t position, int32_t isMajor, tstring_view picPath);
tstring BuildItemImgDelete(const TopCaller& caller, tstring_view id, tstring_view numIid);

MultipartForm BuildItemPropimgUpload(const TopCaller& caller, tstring_view numIid, tstring_view id,
                                     tstring_view properties, const PictureFile& picture);
tstring BuildItemJointPropimg(const TopCaller& caller, tstring_view numIid, tstring_view id,
                              tstring_view properties, tstring_view picPath);
tstring BuildItemPropimgDelete(const TopCaller& caller, tstring_view id, tstring_view numIid);

// SKU prices and quantities are sent as given.
tstring BuildItemSkuAdd(const TopCaller& caller, tstring_view numIid, tstring_view properties,
                        tstring_view quantity, tstring_view price, tstring_view outerId);
tstring BuildItemSkuUpdate(const TopCaller& caller, tstring_view numIid, tstring_view properties,
                           tstring_view quantity, tstring_view price, tstring_view outerId);
tstring BuildItemSkuDelete(const TopCaller& caller, tstring_view numIid, tstring_view properties,
                           tstring_view quantity, tstring_view price);

}  // namespace pelmora
