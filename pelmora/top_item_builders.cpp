// Builders of the methods that change items: add and update, listing and the shop window,
// item and property pictures, SKUs, and the upload into the picture space.
#include <initializer_list>
#include <optional>

#include "pelmora/digest.h"
#include "pelmora/text_util.h"
#include "pelmora/top_builder_parts.h"
#include "pelmora/top_builders.h"

namespace pelmora {
namespace {

// Chooses between the add and update rules in AddItemParams: which values are required, whether
// num_iid, type and the SKU lists are sent, and how valid_thru is written.
enum class ItemMethod { kAdd, kUpdate };

// A valid_thru other than 14 days is listed for the marketplace's default of 7.
constexpr uint32_t kLongValidThru = 14;

// Every SKU's field followed by ",", so the list ends with ",".
tstring SkuList(const CTOPItem& item, tstring CTOPItem::item_sku::*field) {
  // Each field is followed by a comma, so two SKUs with properties "1:2" and "3:4" give
  // "1:2,3:4,"; no SKUs give an empty text, which AddParam then drops.
  tstring list;
  for (const CTOPItem::item_sku& sku : item.skus) {
    list += sku.*field;
    list.push_back(u',');
  }
  return list;
}

// The values an add cannot go without: cid and num must be non-zero and each listed text must be
// non-empty.
bool HasAddRequirements(const CTOPItem& item) {
  return item.cid != 0 && item.num != 0 && !item.price.empty() && !item.type.empty() &&
         !item.stuff_status.empty() && !item.title.empty() && !item.desc.empty() &&
         !item.location_state.empty() && !item.location_city.empty();
}

// The item's parameters for an add or an update; false when a required value is missing.
bool AddItemParams(TopParams& params, const CTOPItem& item, ItemMethod method) {
  const bool adding = method == ItemMethod::kAdd;
  // An add needs every value HasAddRequirements checks, while an update needs only num_iid; on
  // false the callers in this file discard the partly filled set and build nothing.
  if (adding ? !HasAddRequirements(item) : item.num_iid.empty()) return false;
  // num_iid is sent only by an update; the add request carries no item number.
  if (!adding) AddParam(params, u"num_iid", item.num_iid);

  // The order of these calls has no effect on the request, because TopParams sorts by name; only
  // whether a name gets added matters.
  AddParam(params, u"approve_status", item.approve_status);
  AddParam(params, u"props", item.props);
  AddParam(params, u"title", item.title);
  AddParam(params, u"desc", item.desc);
  AddParam(params, u"location.state", item.location_state);
  AddParam(params, u"location.city", item.location_city);
  AddParam(params, u"freight_payer", item.freight_payer);
  AddParam(params, u"seller_cids", item.seller_cids);
  AddParam(params, u"list_time", item.list_time);
  AddParam(params, u"property_alias", item.property_alias);
  AddParam(params, u"input_pids", item.input_pids);
  AddParam(params, u"input_str", item.input_str);
  AddParam(params, u"outer_id", item.outer_id);
  AddParam(params, u"stuff_status", item.stuff_status);
  // The way of selling is fixed once the item exists.
  if (adding) AddParam(params, u"type", item.type);

  // Numbers go through AddParamUInt, so a zero postage_id or auction_point is still sent as "0",
  // unlike an empty text field, which is left out.
  AddParamUInt(params, u"cid", item.cid);
  AddParamUInt(params, u"num", item.num);
  AddParamUInt(params, u"postage_id", item.postage_id);
  AddParamUInt(params, u"auction_point", item.auction_point);
  if (adding) {
    // For example valid_thru 14 sends "14", while 0 or 30 sends "7".
    AddParam(params, u"valid_thru", item.valid_thru == kLongValidThru ? u"14" : u"7");
  } else {
    // An update sends the stored number unchanged, so 30 stays "30" and 0 becomes "0".
    AddParamUInt(params, u"valid_thru", item.valid_thru);
  }

  // PriceText cuts each fee to two decimals, so "9.999" is sent as "9.99"; an empty fee stays
  // empty and is not added.
  AddParam(params, u"price", PriceText(item.price));
  AddParam(params, u"post_fee", PriceText(item.post_fee));
  AddParam(params, u"express_fee", PriceText(item.express_fee));
  AddParam(params, u"ems_fee", PriceText(item.ems_fee));
  AddParam(params, u"increment", PriceText(item.increment));

  AddTrueOrFalse(params, u"has_invoice", item.has_invoice);
  AddTrueOrFalse(params, u"has_warranty", item.has_warranty);
  AddTrueOrFalse(params, u"has_discount", item.has_discount);
  AddTrueOrFalse(params, u"auto_repost", item.auto_repost);
  AddTrueOrFalse(params, u"has_showcase", item.has_showcase);

  // SKUs of an existing item are changed one by one through the SKU methods.
  if (adding && !item.skus.empty()) {
    // The four lists are built from the same SKU vector in the same order, so the nth entry of
    // each list belongs to the nth SKU.
    AddParam(params, u"sku_properties", SkuList(item, &CTOPItem::item_sku::properties));
    AddParam(params, u"sku_quantities", SkuList(item, &CTOPItem::item_sku::quantity));
    AddParam(params, u"sku_prices", SkuList(item, &CTOPItem::item_sku::price));
    AddParam(params, u"sku_outer_ids", SkuList(item, &CTOPItem::item_sku::outer_id));
  }
  return true;
}

// One text part of a multipart form: written always (empty when the set lacks it) or only when
// the set has a value.
struct FormPart {
  // The parameter name looked up in the set and also written as the part's name.
  tstring_view name;
  // When true an absent parameter produces no part; when false the part is written with an empty
  // value.
  bool onlyWhenSet = false;
};
constexpr bool kWhenSet = true;

// Copies the listed parameters, in the listed order, into form parts converted to UTF-8; a
// parameter in the set but not in the list is not sent. The set must already hold "sign", since
// this only reads values.
MultipartForm FormFromParams(const TopParams& params, std::initializer_list<FormPart> order,
                             tstring_view fileName, const PictureFile& picture) {
  MultipartForm form;
  for (const FormPart& part : order) {
    const tstring value = GetParam(params, part.name);
    // AddParam never stores an empty value, so an empty result here means the parameter is absent
    // from the set.
    if (part.onlyWhenSet && value.empty()) continue;
    form.parts.emplace_back(WideToUtf8(part.name), WideToUtf8(value));
  }
  form.fileName = WideToUtf8(fileName);
  // The picture's bytes go into the form as they are, with no conversion.
  form.picture = picture.bytes;
  return form;
}

// Pictures of items are named after their content.
tstring DigestFileName(const PictureFile& picture) { return Md5HexUpper(picture.bytes) + u".jpg"; }

// Keeps what follows the last '/' or '\', so "C:\pics\a.jpg" gives "a.jpg"; a path with no
// separator is returned whole.
tstring BaseName(tstring_view path) {
  const size_t separator = path.find_last_of(u"/\\");
  return tstring(separator == tstring_view::npos ? path : path.substr(separator + 1));
}

// A file name is written inside a quoted header value.
bool FitsQuotedHeader(tstring_view name) {
  // Rejects a double quote, which would close the filename value, and any control character below
  // 0x20 or DEL, which could break the header line.
  for (const char16_t c : name) {
    if (c == u'"' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Shared by the methods whose only own parameter is num_iid: the delisting and the two recommend
// calls.
tstring BuildNumIidOnly(const TopCaller& caller, tstring_view method, tstring_view numIid) {
  // Each builder starts from StartRequest with Session::kSend, adds its own values, and
  // FinishQuery turns the set into the returned text.
  TopParams params = StartRequest(caller, method, Session::kSend);
  AddParam(params, u"num_iid", numIid);
  return FinishQuery(params, caller);
}

// Shared by the three SKU methods; the delete passes nullopt so outer_id is never sent there, and
// an empty outerId from add or update is dropped by AddParam anyway.
tstring BuildSkuChange(const TopCaller& caller, tstring_view method, tstring_view numIid,
                       tstring_view properties, tstring_view quantity, tstring_view price,
                       std::optional<tstring_view> outerId) {
  TopParams params = StartRequest(caller, method, Session::kSend);
  AddParam(params, u"num_iid", numIid);
  AddParam(params, u"properties", properties);
  AddParam(params, u"quantity", quantity);
  AddParam(params, u"price", price);
  if (outerId) AddParam(params, u"outer_id", *outerId);
  return FinishQuery(params, caller);
}

}  // namespace

// ---- Picture space -------------------------------------------------------------------------

std::optional<MultipartForm> BuildPictureUpload(const TopCaller& caller, tstring_view title,
                                                const PictureFile& picture) {
  // The title part uses the file's base name, not its full path, so folder names are not sent.
  const tstring baseName = BaseName(picture.path);
  // A base name with a quote or control character gives nullopt before any parameter is built, and
  // nothing is sent.
  if (!FitsQuotedHeader(baseName)) return std::nullopt;
  TopParams params = StartRequest(caller, u"taobao.picture.upload", Session::kSend);
  // Category 0 is always sent; this builder has no parameter for choosing another.
  AddParam(params, u"picture_category_id", u"0");
  AddParam(params, u"image_input_title", baseName);
  AddParam(params, u"title", title);
  // Signed before FormFromParams reads the set, so "sign" covers every parameter added above and
  // is itself one of the parts written.
  AddSignature(params, caller.appSecret);
  // Every parameter added above must appear in this list, or it would be signed but not sent;
  // parts without kWhenSet are written even when absent, with an empty value.
  return FormFromParams(params,
                        {{u"app_key"},
                         {u"format"},
                         {u"image_input_title"},
                         {u"method"},
                         {u"picture_category_id"},
                         {u"session"},
                         {u"sign"},
                         {u"sign_method"},
                         {u"timestamp"},
                         {u"title"},
                         {u"v"}},
                        baseName + u".jpg", picture);
}

// ---- Saving items --------------------------------------------------------------------------

tstring BuildItemAdd(const TopCaller& caller, const CTOPItem& item, tstring_view picUrl) {
  // An item lacking a required value gives an empty query, and pic_url is then never added.
  TopParams params = StartRequest(caller, u"taobao.item.add", Session::kSend);
  if (!AddItemParams(params, item, ItemMethod::kAdd)) return {};
  // Added after the item's values; an empty address leaves pic_url out, so no pic_url is sent.
  AddParam(params, u"pic_url", picUrl);
  return FinishQuery(params, caller);
}

std::optional<MultipartForm> BuildItemAddMultipart(const TopCaller& caller, const CTOPItem& item,
                                                   const PictureFile& picture) {
  TopParams params = StartRequest(caller, u"taobao.item.add", Session::kSend);
  // nullopt when a required value is missing; no form is built in that case.
  if (!AddItemParams(params, item, ItemMethod::kAdd)) return std::nullopt;
  AddSignature(params, caller.appSecret);
  // Lists every name AddItemParams can add, each kWhenSet since an item may leave it empty; the
  // picture part is named after the digest of the bytes.
  return FormFromParams(params,
                        {{u"app_key"},
                         {u"format"},
                         {u"method"},
                         {u"approve_status", kWhenSet},
                         {u"cid", kWhenSet},
                         {u"props", kWhenSet},
                         {u"num", kWhenSet},
                         {u"price", kWhenSet},
                         {u"type", kWhenSet},
                         {u"stuff_status", kWhenSet},
                         {u"title", kWhenSet},
                         {u"desc", kWhenSet},
                         {u"location.state", kWhenSet},
                         {u"location.city", kWhenSet},
                         {u"freight_payer", kWhenSet},
                         {u"valid_thru", kWhenSet},
                         {u"has_invoice", kWhenSet},
                         {u"has_warranty", kWhenSet},
                         {u"seller_cids", kWhenSet},
                         {u"has_discount", kWhenSet},
                         {u"post_fee", kWhenSet},
                         {u"express_fee", kWhenSet},
                         {u"list_time", kWhenSet},
                         {u"increment", kWhenSet},
                         {u"auto_repost", kWhenSet},
                         {u"has_showcase", kWhenSet},
                         {u"ems_fee", kWhenSet},
                         {u"postage_id", kWhenSet},
                         {u"auction_point", kWhenSet},
                         {u"property_alias", kWhenSet},
                         {u"sku_properties", kWhenSet},
                         {u"sku_quantities", kWhenSet},
                         {u"sku_prices", kWhenSet},
                         {u"sku_outer_ids", kWhenSet},
                         {u"input_pids", kWhenSet},
                         {u"input_str", kWhenSet},
                         {u"outer_id", kWhenSet},
                         {u"session", kWhenSet},
                         {u"sign"},
                         {u"sign_method"},
                         {u"timestamp"},
                         {u"v"}},
                        DigestFileName(picture), picture);
}

// An update sends only the text values the item holds, since empty texts are left out, while each
// number is sent as it stands.
tstring BuildItemUpdate(const TopCaller& caller, const CTOPItem& item) {
  TopParams params = StartRequest(caller, u"taobao.item.update", Session::kSend);
  // Without num_iid the update gives an empty query.
  if (!AddItemParams(params, item, ItemMethod::kUpdate)) return {};
  // The picture address comes from the item itself; an empty pic_url leaves it out of the request.
  AddParam(params, u"pic_url", item.pic_url);
  return FinishQuery(params, caller);
}

// Needs its own builder because it sends num besides num_iid; the count is written as decimal text
// exactly as given.
tstring BuildItemUpdateListing(const TopCaller& caller, tstring_view numIid, int32_t num) {
  TopParams params = StartRequest(caller, u"taobao.item.update.listing", Session::kSend);
  AddParam(params, u"num_iid", numIid);
  AddParamInt(params, u"num", num);
  return FinishQuery(params, caller);
}

tstring BuildItemUpdateDelisting(const TopCaller& caller, tstring_view numIid) {
  return BuildNumIidOnly(caller, u"taobao.item.update.delisting", numIid);
}

tstring BuildItemRecommendAdd(const TopCaller& caller, tstring_view numIid) {
  return BuildNumIidOnly(caller, u"taobao.item.recommend.add", numIid);
}

tstring BuildItemRecommendDelete(const TopCaller& caller, tstring_view numIid) {
  return BuildNumIidOnly(caller, u"taobao.item.recommend.delete", numIid);
}

// ---- Item pictures, property pictures, SKUs ------------------------------------------------

MultipartForm BuildItemImgUpload(const TopCaller& caller, tstring_view numIid, tstring_view id,
                                 int32_t position, int32_t isMajor, const PictureFile& picture) {
  TopParams params = StartRequest(caller, u"taobao.item.img.upload", Session::kSend);
  AddParam(params, u"num_iid", numIid);
  AddParam(params, u"id", id);
  AddParamInt(params, u"position", position);
  AddTrueOrFalse(params, u"is_major", isMajor);
  // Signed before the form reads the set; "id" is kWhenSet, so a call without an id sends no id
  // part, while the other listed names are written even when absent.
  AddSignature(params, caller.appSecret);
  return FormFromParams(params,
                        {{u"app_key"},
                         {u"format"},
                         {u"id", kWhenSet},
                         {u"is_major"},
                         {u"method"},
                         {u"num_iid"},
                         {u"position"},
                         {u"session"},
                         {u"sign"},
                         {u"sign_method"},
                         {u"timestamp"},
                         {u"v"}},
                        DigestFileName(picture), picture);
}

// The address form of BuildItemImgUpload: the same values, but pic_path in place of the file
// bytes, sent as a query.
tstring BuildItemJointImg(const TopCaller& caller, tstring_view numIid, tstring_view id,
                          int32_t position, int32_t isMajor, tstring_view picPath) {
  TopParams params = StartRequest(caller, u"taobao.item.joint.img", Session::kSend);
  AddParam(params, u"id", id);
  AddParam(params, u"num_iid", numIid);
  AddParamInt(params, u"position", position);
  AddTrueOrFalse(params, u"is_major", isMajor);
  AddParam(params, u"pic_path", picPath);
  return FinishQuery(params, caller);
}

tstring BuildItemImgDelete(const TopCaller& caller, tstring_view id, tstring_view numIid) {
  TopParams params = StartRequest(caller, u"taobao.item.img.delete", Session::kSend);
  AddParam(params, u"id", id);
  AddParam(params, u"num_iid", numIid);
  return FinishQuery(params, caller);
}

// Uploads a property picture as a multipart form; properties is always written as a part, empty
// when absent.
MultipartForm BuildItemPropimgUpload(const TopCaller& caller, tstring_view numIid, tstring_view id,
                                     tstring_view properties, const PictureFile& picture) {
  TopParams params = StartRequest(caller, u"taobao.item.propimg.upload", Session::kSend);
  AddParam(params, u"id", id);
  AddParam(params, u"num_iid", numIid);
  AddParam(params, u"properties", properties);
  // Same signing and part rules as the item picture upload: "id" is sent only when set.
  AddSignature(params, caller.appSecret);
  return FormFromParams(params,
                        {{u"app_key"},
                         {u"format"},
                         {u"id", kWhenSet},
                         {u"num_iid"},
                         {u"method"},
                         {u"properties"},
                         {u"session"},
                         {u"sign"},
                         {u"sign_method"},
                         {u"timestamp"},
                         {u"v"}},
                        DigestFileName(picture), picture);
}

// Takes a picture-space path instead of bytes, like BuildItemJointImg, plus the properties text.
tstring BuildItemJointPropimg(const TopCaller& caller, tstring_view numIid, tstring_view id,
                              tstring_view properties, tstring_view picPath) {
  TopParams params = StartRequest(caller, u"taobao.item.joint.propimg", Session::kSend);
  AddParam(params, u"id", id);
  AddParam(params, u"num_iid", numIid);
  AddParam(params, u"properties", properties);
  AddParam(params, u"pic_path", picPath);
  return FinishQuery(params, caller);
}

// Same shape as BuildItemImgDelete, with the property picture method.
tstring BuildItemPropimgDelete(const TopCaller& caller, tstring_view id, tstring_view numIid) {
  TopParams params = StartRequest(caller, u"taobao.item.propimg.delete", Session::kSend);
  AddParam(params, u"id", id);
  AddParam(params, u"num_iid", numIid);
  return FinishQuery(params, caller);
}

// Add and update send the same parameters and differ only in the method name.
tstring BuildItemSkuAdd(const TopCaller& caller, tstring_view numIid, tstring_view properties,
                        tstring_view quantity, tstring_view price, tstring_view outerId) {
  return BuildSkuChange(caller, u"taobao.item.sku.add", numIid, properties, quantity, price,
                        outerId);
}

tstring BuildItemSkuUpdate(const TopCaller& caller, tstring_view numIid, tstring_view properties,
                           tstring_view quantity, tstring_view price, tstring_view outerId) {
  return BuildSkuChange(caller, u"taobao.item.sku.update", numIid, properties, quantity, price,
                        outerId);
}

// The delete passes price and quantity too, but never an outer id.
tstring BuildItemSkuDelete(const TopCaller& caller, tstring_view numIid, tstring_view properties,
                           tstring_view quantity, tstring_view price) {
  return BuildSkuChange(caller, u"taobao.item.sku.delete", numIid, properties, quantity, price,
                        std::nullopt);
}

}  // namespace pelmora
