// Builders of the methods that read: items, categories, properties, products, shop, members,
// trades, logistics, postage and the picture space.
#include "pelmora/top_builders.h"

#include <algorithm>

#include "pelmora/top_builder_parts.h"

namespace pelmora {
namespace {

// The item search and list reads cap page_size at this value: a requested size of 50 stays 50,
// while 500 is sent as 200.
constexpr uint32_t kMaxItemsPageSize = 200;
// The picture read caps page_size at this value. The comparison is signed, so a negative size
// stays negative here and is then dropped by AddIntWhenPositive.
constexpr int32_t kMaxPicturesPageSize = 100;

// Both SKU builders send this same field list, so the single-SKU read and the multi-item SKU read
// ask for the same columns and the caller cannot change them.
constexpr char16_t kSkuFields[] =
    u"sku_id,num_iid,properties,quantity,price,outer_id,created,modified,status";

// The full-trade read always sends this whole field list. The caller cannot narrow it, so editing
// it changes what every full-trade request asks for.
constexpr char16_t kTradeFullinfoFields[] =
    u"seller_nick,buyer_nick,title,type,created,sid,tid,seller_rate,buyer_rate,status,payment,"
    u"discount_fee,adjust_fee,post_fee,total_fee,pay_time,end_time,modified,consign_time,"
    u"buyer_obtain_point_fee,point_fee,real_point_fee,received_payment,commission_fee,buyer_memo,"
    u"seller_memo,alipay_no,buyer_message,pic_path,num_iid,num,price,buyer_alipay_no,"
    u"receiver_name,receiver_state,receiver_city,receiver_district,receiver_address,receiver_zip,"
    u"receiver_mobile,receiver_phone,buyer_email,seller_alipay_no,seller_mobile,seller_phone,"
    u"seller_name,seller_email,available_confirm_fee,has_post_fee,timeout_action_time,"
    u"snapshot_url,cod_fee,cod_status,shipping_type,trade_memo,is_3D,orders";

// The session-bound member read sends this list. The public users read below uses a shorter list
// of its own, with location as one field instead of its parts.
constexpr char16_t kUserFields[] =
    u"user_id,nick,sex,buyer_credit,seller_credit,location.city,location.state,location.country,"
    u"created,last_visit,type,has_more_pic,item_img_num,item_img_size,prop_img_num,prop_img_size,"
    u"auto_repost,promoted_type,status,alipay_bind,consumer_protection,alipay_account,alipay_no";

// Both postage reads append these postage-mode fields. Each prefix they follow ends with a comma,
// so the joined text is one comma-separated list.
constexpr char16_t kPostageModeFields[] =
    u"postage_mode.id,postage_mode.type,postage_mode.dests,postage_mode.price,"
    u"postage_mode.increase";

// The item search and the item list share everything but the method name.
tstring BuildItemsQuery(const TopCaller& caller, tstring_view method, const tag_ItemsQuery& query) {
  // Without a field list no request is made: the empty string comes back instead of a query.
  if (query.fields.empty()) return {};
  // The item search and the item list both go out without the member's session key, even when the
  // caller holds one.
  TopParams params = StartRequest(caller, method, Session::kNone);
  AddParam(params, u"fields", query.fields);
  AddParam(params, u"q", query.q);
  AddParam(params, u"nicks", query.nicks);
  AddParam(params, u"props", query.props);
  AddParam(params, u"start_price", query.start_price);
  AddParam(params, u"end_price", query.end_price);
  AddParam(params, u"order_by", query.order_by);
  AddParam(params, u"location.state", query.location_state);
  AddParam(params, u"location.city", query.location_city);
  AddParam(params, u"stuff_status", query.stuff_status);
  // Each of these numeric filters is sent only when not 0, as its 32 bits read unsigned. So -1
  // goes out as 4294967295.
  AddUIntWhenSet(params, u"cid", query.cid);
  AddUIntWhenSet(params, u"product_id", query.product_id);
  AddUIntWhenSet(params, u"page_no", query.page_no);
  AddUIntWhenSet(params, u"start_score", query.start_score);
  AddUIntWhenSet(params, u"start_volume", query.start_volume);
  // A size of 0 leaves the gateway default. Otherwise the size is compared as unsigned and capped,
  // so -1, which reads as 4294967295, is also sent as 200.
  if (query.page_size != 0) {
    AddParamUInt(params, u"page_size",
                 std::min(static_cast<uint32_t>(query.page_size), kMaxItemsPageSize));
  }
  // An upper bound below the lower one would find nothing: it is left out instead.
  if (query.end_score != 0 &&
      static_cast<uint32_t>(query.end_score) >= static_cast<uint32_t>(query.start_score)) {
    // Example: with start_score 80, an end_score of 50 is dropped and 120 is sent. With
    // start_score 0 every nonzero end_score passes, and because both are unsigned a negative
    // end_score counts as huge and is kept.
    AddParamUInt(params, u"end_score", static_cast<uint32_t>(query.end_score));
  }
  if (query.end_volume != 0 &&
      static_cast<uint32_t>(query.end_volume) >= static_cast<uint32_t>(query.start_volume)) {
    // The volumes follow the same rule as the scores, with the same unsigned comparison.
    AddParamUInt(params, u"end_volume", static_cast<uint32_t>(query.end_volume));
  }
  // Each of these flags sends "true" only when it is exactly 1. The values 0, 2 or -1 all leave
  // the parameter out.
  AddTrueWhenSet(params, u"ww_status", query.ww_status);
  AddTrueWhenSet(params, u"post_free", query.post_free);
  AddTrueWhenSet(params, u"is_3D", query.is_3D);
  AddTrueWhenSet(params, u"one_station", query.one_station);
  AddTrueWhenSet(params, u"is_cod", query.is_cod);
  AddTrueWhenSet(params, u"is_mall", query.is_mall);
  // Genuine-goods security already implies prepayment and the promoted services.
  if (query.genuine_security == 1) {
    // On this branch is_prepay and promoted_service are not sent at all, whatever the caller put
    // in them.
    AddParam(params, u"genuine_security", u"true");
  } else {
    AddTrueWhenSet(params, u"is_prepay", query.is_prepay);
    AddUIntWhenSet(params, u"promoted_service", query.promoted_service);
  }
  return FinishQuery(params, caller);
}

// 0 leaves the property filter out; 1 asks for "true", any other value for "false".
void AddPropFilter(TopParams& params, tstring_view name, int32_t value) {
  // Examples: 0 sends nothing and 1 sends "true". 2 or -1 send "false", where AddTrueWhenSet would
  // leave them out.
  if (value != 0) AddTrueOrFalse(params, name, value);
}

// A method whose only parameter is a fixed field list.
tstring BuildFieldsOnly(const TopCaller& caller, tstring_view method, Session session,
                        tstring_view fields) {
  // This builder serves reads whose field list is fixed by the caller here. The session choice is
  // passed through, so member-bound reads such as the shipping addresses still carry the key.
  TopParams params = StartRequest(caller, method, session);
  AddParam(params, u"fields", fields);
  return FinishQuery(params, caller);
}

}  // namespace

// ---- Reading items, categories, properties, products ---------------------------------------

tstring BuildItemGet(const TopCaller& caller, const tag_ItemGetQuery& query) {
  // Both the item id and the field list are required; if either is empty, the empty string comes
  // back and no query is made.
  if (query.num_iid.empty() || query.fields.empty()) return {};
  // Unlike the item search and list, this single-item read sends the member's session key.
  TopParams params = StartRequest(caller, u"taobao.item.get", Session::kSend);
  AddParam(params, u"num_iid", query.num_iid);
  AddParam(params, u"fields", query.fields);
  return FinishQuery(params, caller);
}

tstring BuildItemsGet(const TopCaller& caller, const tag_ItemsQuery& query) {
  // The list and the search differ only in the method name. All filters, clamps and the
  // empty-fields check come from BuildItemsQuery.
  return BuildItemsQuery(caller, u"taobao.items.get", query);
}

tstring BuildItemsSearch(const TopCaller& caller, const tag_ItemsQuery& query) {
  return BuildItemsQuery(caller, u"taobao.items.search", query);
}

// Nothing is checked here: an empty field list or id list goes straight to AddParam.
tstring BuildItemsListGet(const TopCaller& caller, tstring_view fields, tstring_view numIids) {
  TopParams params = StartRequest(caller, u"taobao.items.list.get", Session::kNone);
  AddParam(params, u"fields", fields);
  AddParam(params, u"iids", numIids);
  return FinishQuery(params, caller);
}

tstring BuildItemsDownload(const TopCaller& caller, const tag_ItemsDownloadQuery& query) {
  // approve_status is the one required value. cid and the dates are passed as text, without
  // checks.
  if (query.approve_status.empty()) return {};
  TopParams params = StartRequest(caller, u"taobao.items.download", Session::kSend);
  AddParam(params, u"approve_status", query.approve_status);
  AddParam(params, u"cid", query.cid);
  AddParam(params, u"seller_cids", query.seller_cids);
  AddParam(params, u"start_date", query.start_date);
  AddParam(params, u"end_date", query.end_date);
  AddParam(params, u"q", query.q);
  // Paging is sent only when positive, so 0 or a negative value leaves the gateway default. Unlike
  // the item search, page_size has no upper cap here.
  AddIntWhenPositive(params, u"page_no", query.page_no);
  AddIntWhenPositive(params, u"page_size", query.page_size);
  return FinishQuery(params, caller);
}

// The caller's field list is sent as given, even when empty. has_showcase goes out as "true" only
// when it is 1.
tstring BuildItemsOnsaleGet(const TopCaller& caller, const tag_ItemsOnsaleQuery& query) {
  TopParams params = StartRequest(caller, u"taobao.items.onsale.get", Session::kSend);
  AddParam(params, u"fields", query.fields);
  AddParam(params, u"q", query.q);
  AddParam(params, u"cid", query.cid);
  AddParam(params, u"seller_cids", query.seller_cids);
  AddParam(params, u"order_by", query.order_by);
  AddParam(params, u"start_modified", query.start_modified);
  AddParam(params, u"end_modified", query.end_modified);
  AddIntWhenPositive(params, u"page_no", query.page_no);
  AddIntWhenPositive(params, u"page_size", query.page_size);
  AddTrueWhenSet(params, u"has_showcase", query.has_showcase);
  return FinishQuery(params, caller);
}

// This builder takes the same parameters and rules as the on-sale read, plus banner.
tstring BuildItemsInventoryGet(const TopCaller& caller, const tag_ItemsInventoryQuery& query) {
  TopParams params = StartRequest(caller, u"taobao.items.inventory.get", Session::kSend);
  AddParam(params, u"fields", query.fields);
  AddParam(params, u"q", query.q);
  AddParam(params, u"banner", query.banner);
  AddParam(params, u"cid", query.cid);
  AddParam(params, u"seller_cids", query.seller_cids);
  AddParam(params, u"order_by", query.order_by);
  AddParam(params, u"start_modified", query.start_modified);
  AddParam(params, u"end_modified", query.end_modified);
  AddIntWhenPositive(params, u"page_no", query.page_no);
  AddIntWhenPositive(params, u"page_size", query.page_size);
  AddTrueWhenSet(params, u"has_showcase", query.has_showcase);
  return FinishQuery(params, caller);
}

// All four values are passed as text, and no required value is checked.
tstring BuildItemcatsGet(const TopCaller& caller, const tag_ItemCatsQuery& query) {
  TopParams params = StartRequest(caller, u"taobao.itemcats.get", Session::kNone);
  AddParam(params, u"fields", query.fields);
  AddParam(params, u"parent_cid", query.parent_cid);
  AddParam(params, u"cids", query.cids);
  AddParam(params, u"datetime", query.datetime);
  return FinishQuery(params, caller);
}

tstring BuildItempropsGet(const TopCaller& caller, const tag_ItemPropsQuery& query) {
  // A category is required. It is then sent as unsigned even when negative, so a cid of -5 goes
  // out as 4294967291.
  if (query.cid == 0) return {};
  TopParams params = StartRequest(caller, u"taobao.itemprops.get", Session::kNone);
  AddParamUInt(params, u"cid", static_cast<uint32_t>(query.cid));
  AddParam(params, u"fields", query.fields);
  AddUIntWhenSet(params, u"pid", query.pid);
  AddUIntWhenSet(params, u"parent_pid", query.parent_pid);
  // Each of the six property filters follows AddPropFilter's three-way rule.
  AddPropFilter(params, u"is_key_prop", query.is_key_prop);
  AddPropFilter(params, u"is_sale_prop", query.is_sale_prop);
  AddPropFilter(params, u"is_color_prop", query.is_color_prop);
  AddPropFilter(params, u"is_enum_prop", query.is_enum_prop);
  AddPropFilter(params, u"is_input_prop", query.is_input_prop);
  AddPropFilter(params, u"is_item_prop", query.is_item_prop);
  AddParam(params, u"datetime", query.datetime);
  return FinishQuery(params, caller);
}

tstring BuildItempropvaluesGet(const TopCaller& caller, const tag_PropValuesQuery& query) {
  // Both the field list and the category are required; if either is missing, the empty string
  // comes back.
  if (query.fields.empty() || query.cid == 0) return {};
  TopParams params = StartRequest(caller, u"taobao.itempropvalues.get", Session::kNone);
  AddParam(params, u"fields", query.fields);
  AddParamUInt(params, u"cid", static_cast<uint32_t>(query.cid));
  AddParam(params, u"pvs", query.pvs);
  AddParam(params, u"datetime", query.datetime);
  return FinishQuery(params, caller);
}

tstring BuildProductGet(const TopCaller& caller, const tag_ProductQuery& query) {
  TopParams params = StartRequest(caller, u"taobao.product.get", Session::kNone);
  AddParam(params, u"fields", query.fields);
  // A product id takes precedence: when it is set, cid and props are not sent even if filled.
  if (!query.product_id.empty()) {
    AddParam(params, u"product_id", query.product_id);
  } else {
    AddParam(params, u"cid", query.cid);
    AddParam(params, u"props", query.props);
  }
  return FinishQuery(params, caller);
}

// The SKU id and item id are passed unchecked, together with the fixed kSkuFields list.
tstring BuildItemSkuGet(const TopCaller& caller, tstring_view skuId, tstring_view numIid) {
  TopParams params = StartRequest(caller, u"taobao.item.sku.get", Session::kNone);
  AddParam(params, u"fields", kSkuFields);
  AddParam(params, u"sku_id", skuId);
  AddParam(params, u"num_iid", numIid);
  return FinishQuery(params, caller);
}

tstring BuildItemSkusGet(const TopCaller& caller, tstring_view numIids, tstring_view nick) {
  TopParams params = StartRequest(caller, u"taobao.item.skus.get", Session::kNone);
  AddParam(params, u"fields", kSkuFields);
  AddParam(params, u"num_iids", numIids);
  AddParam(params, u"nick", nick);
  return FinishQuery(params, caller);
}

// ---- Shop, members, time, areas ------------------------------------------------------------

tstring BuildTimeGet(const TopCaller& caller) {
  // The request carries only the common parameters and no session key.
  TopParams params = StartRequest(caller, u"taobao.time.get", Session::kNone);
  return FinishQuery(params, caller);
}

tstring BuildAreasGet(const TopCaller& caller) {
  return BuildFieldsOnly(caller, u"taobao.areas.get", Session::kNone,
                         u"id,type,name,parent_id,zip");
}

tstring BuildShopcatsListGet(const TopCaller& caller) {
  return BuildFieldsOnly(caller, u"taobao.shopcats.list.get", Session::kNone,
                         u"cid,parent_cid,name,is_parent");
}

// An empty nick gives the empty string instead of a query.
tstring BuildSellercatsListGet(const TopCaller& caller, tstring_view nick) {
  if (nick.empty()) return {};
  TopParams params = StartRequest(caller, u"taobao.sellercats.list.get", Session::kNone);
  AddParam(params, u"nick", nick);
  return FinishQuery(params, caller);
}

// This public shop read sends a fixed field list and no session key. The nick is not checked.
tstring BuildShopGet(const TopCaller& caller, tstring_view nick) {
  TopParams params = StartRequest(caller, u"taobao.shop.get", Session::kNone);
  AddParam(params, u"fields",
           u"sid,cid,title,nick,desc,bulletin,pic_path,created,modified,shop_score,remain_count");
  AddParam(params, u"nick", nick);
  return FinishQuery(params, caller);
}

// Only the common parameters and the session key are sent; there are no fields or filters.
tstring BuildShopRemainshowcaseGet(const TopCaller& caller) {
  TopParams params = StartRequest(caller, u"taobao.shop.remainshowcase.get", Session::kSend);
  return FinishQuery(params, caller);
}

tstring BuildUsersGet(const TopCaller& caller, tstring_view nicks) {
  TopParams params = StartRequest(caller, u"taobao.users.get", Session::kNone);
  AddParam(params, u"fields",
           u"user_id,nick,sex,buyer_credit,seller_credit,location,created,last_visit");
  AddParam(params, u"nicks", nicks);
  return FinishQuery(params, caller);
}

// The session key goes with the nick, and the field list is always kUserFields.
tstring BuildUserGet(const TopCaller& caller, tstring_view nick) {
  TopParams params = StartRequest(caller, u"taobao.user.get", Session::kSend);
  AddParam(params, u"fields", kUserFields);
  AddParam(params, u"nick", nick);
  return FinishQuery(params, caller);
}

// Shipping addresses belong to the member, so this fixed-fields read passes Session::kSend.
tstring BuildShippingAddressesGet(const TopCaller& caller) {
  return BuildFieldsOnly(caller, u"taobao.shipping.addresses.get", Session::kSend,
                         u"address_id,receiver_name,phone,mobile,is_default,location.address,"
                         u"location.zip,location.city,location.district");
}

// ---- Trades, logistics, postage ------------------------------------------------------------

tstring BuildTradeFullinfoGet(const TopCaller& caller, tstring_view tid) {
  // Without a trade id, the empty string comes back and no query is made.
  if (tid.empty()) return {};
  TopParams params = StartRequest(caller, u"taobao.trade.fullinfo.get", Session::kSend);
  AddParam(params, u"fields", kTradeFullinfoFields);
  AddParam(params, u"tid", tid);
  return FinishQuery(params, caller);
}

// Every filter is passed as text, and paging only when positive. The field list comes from the
// caller unchecked.
tstring BuildTradesBoughtGet(const TopCaller& caller, const tag_TradesBoughtQuery& query) {
  TopParams params = StartRequest(caller, u"taobao.trades.bought.get", Session::kSend);
  AddParam(params, u"fields", query.fields);
  AddParam(params, u"start_created", query.start_created);
  AddParam(params, u"end_created", query.end_created);
  AddParam(params, u"status", query.status);
  AddParam(params, u"seller_nick", query.seller_nick);
  AddParam(params, u"type", query.type);
  AddIntWhenPositive(params, u"page_no", query.page_no);
  AddIntWhenPositive(params, u"page_size", query.page_size);
  return FinishQuery(params, caller);
}

// The rules match the bought read, except that this one filters by buyer nick and adds tag.
tstring BuildTradesSoldGet(const TopCaller& caller, const tag_TradesSoldQuery& query) {
  TopParams params = StartRequest(caller, u"taobao.trades.sold.get", Session::kSend);
  AddParam(params, u"fields", query.fields);
  AddParam(params, u"start_created", query.start_created);
  AddParam(params, u"end_created", query.end_created);
  AddParam(params, u"status", query.status);
  AddParam(params, u"buyer_nick", query.buyer_nick);
  AddParam(params, u"type", query.type);
  AddParam(params, u"tag", query.tag);
  AddIntWhenPositive(params, u"page_no", query.page_no);
  AddIntWhenPositive(params, u"page_size", query.page_size);
  return FinishQuery(params, caller);
}

tstring BuildLogisticsOrdersGet(const TopCaller& caller, const tag_LogisticsQuery& query) {
  TopParams params = StartRequest(caller, u"taobao.logistics.orders.get", Session::kSend);
  AddParam(params, u"fields", query.fields);
  // A trade id names the one order; the filters and paging are for searching.
  if (!query.tid.empty()) {
    AddParam(params, u"tid", query.tid);
  } else {
    // Without a trade id, every filter is passed as text, and paging only when positive.
    AddParam(params, u"buyer_nick", query.buyer_nick);
    AddParam(params, u"status", query.status);
    AddParam(params, u"seller_confirm", query.seller_confirm);
    AddParam(params, u"receiver_name", query.receiver_name);
    AddParam(params, u"start_created", query.start_created);
    AddParam(params, u"end_created", query.end_created);
    AddParam(params, u"freight_payer", query.freight_payer);
    AddParam(params, u"type", query.type);
    AddIntWhenPositive(params, u"page_no", query.page_no);
    AddIntWhenPositive(params, u"page_size", query.page_size);
  }
  return FinishQuery(params, caller);
}

tstring BuildPostageGet(const TopCaller& caller, tstring_view postageId, tstring_view nick) {
  // Both the postage id and the nick are required; if either is missing, no query is made.
  if (postageId.empty() || nick.empty()) return {};
  TopParams params = StartRequest(caller, u"taobao.postage.get", Session::kNone);
  // This prefix includes memo, which the postage list read below leaves out.
  AddParam(params, u"fields",
           tstring(u"postage_id,name,memo,post_price,post_increase,express_price,express_increase,"
                   u"ems_price,ems_increase,") +
               kPostageModeFields);
  AddParam(params, u"postage_id", postageId);
  AddParam(params, u"nick", nick);
  return FinishQuery(params, caller);
}

tstring BuildPostagesGet(const TopCaller& caller) {
  // The list read sends the session key and has no nick. The single postage read instead needs a
  // nick and sends no key.
  return BuildFieldsOnly(caller, u"taobao.postages.get", Session::kSend,
                         tstring(u"postage_id,name,post_price,post_increase,express_price,"
                                 u"express_increase,ems_price,ems_increase,") +
                             kPostageModeFields);
}

// ---- Picture space -------------------------------------------------------------------------

tstring BuildPictureGet(const TopCaller& caller, const tag_PictureQuery& query) {
  // The field list is fixed. The remaining filters are passed as text, unchecked.
  TopParams params = StartRequest(caller, u"taobao.picture.get", Session::kSend);
  AddParam(params, u"fields",
           u"picture_id,picture_category_id,picture_path,sizes,pixel,status,deleted,created,"
           u"modified");
  AddParam(params, u"picture_id", query.picture_id);
  AddParam(params, u"picture_category_id", query.picture_category_id);
  AddParam(params, u"modified_time", query.modified_time);
  AddParam(params, u"title", query.title);
  AddParam(params, u"order_by", query.order_by);
  AddParam(params, u"start_date", query.start_date);
  AddParam(params, u"end_date", query.end_date);
  // The first page is the gateway's default.
  if (query.page_no > 1) AddParamInt(params, u"page_no", query.page_no);
  // The size is capped before the sign test. So 150 is sent as 100, 40 as 40, and 0 or a negative
  // value is not sent.
  AddIntWhenPositive(params, u"page_size", std::min(query.page_size, kMaxPicturesPageSize));
  return FinishQuery(params, caller);
}

// The category id is not checked. The field list is fixed, and the session key is sent.
tstring BuildPictureCategoryGet(const TopCaller& caller, tstring_view pictureCategoryId) {
  TopParams params = StartRequest(caller, u"taobao.picture.category.get", Session::kSend);
  AddParam(params, u"fields",
           u"picture_category_id,picture_category_name,position,type,total,created,modified");
  AddParam(params, u"picture_category_id", pictureCategoryId);
  return FinishQuery(params, caller);
}

}  // namespace pelmora
