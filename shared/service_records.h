#pragma once
// The records that cross the boundary between Velqor and the plug-in: the result records that the
// service operations hand out, and the request records that the caller fills in. Both deliverables
// compile these definitions with the same compiler and standard library, so a record allocated on
// one side has the same layout on the other.
//
// Records are plain: no virtual functions, no bases. Texts are wide strings and lists are standard
// doubly linked lists held by value, so the compiler's copy is the deep copy and the destructor
// frees every text and list. Field order is part of the interface; a field that no operation fills
// is named reservedN after its place in the record.
//
// Field types: text = tstring (empty when missing); number = uint32_t (0 when missing or empty);
// flag = uint8_t, 1 or 0; 32-bit request values = int32_t.
#include <cstdint>
#include <list>
#include <string>

#include "shared/tstring.h"

// ---------------------------------------------------------------------------------------------
// Result records
// ---------------------------------------------------------------------------------------------

// The full item (type names "CTOPItem" and "TaobaoGoodsItem").
struct CTOPItem {
  struct item_img {
    uint32_t id = 0;
    tstring url;
    uint32_t position = 0;
  };
  struct prop_img {
    uint32_t id = 0;
    tstring url;
    // The one property value the picture shows.
    tstring properties;
    uint32_t position = 0;
  };
  // Type names "CTOPItem::item_sku" and "TaobaoGoodsItem::item_sku".
  struct item_sku {
    tstring sku_id;
    // Property-id and value-id pairs, "pid:vid" joined by ";".
    tstring properties;
    tstring quantity;
    tstring price;
    tstring outer_id;
  };
  struct video {
    uint32_t id = 0;
    uint32_t video_id = 0;
    tstring url;
  };

  tstring detail_url;
  tstring num_iid;
  tstring title;
  tstring nick;
  tstring type;
  uint32_t cid = 0;
  tstring seller_cids;
  tstring props;
  tstring input_pids;
  tstring input_str;
  tstring desc;
  tstring pic_url;
  uint32_t num = 0;
  uint32_t valid_thru = 0;
  tstring list_time;
  tstring delist_time;
  tstring stuff_status;
  tstring location_state;
  tstring location_city;
  tstring price;
  tstring post_fee;
  tstring express_fee;
  tstring ems_fee;
  uint8_t has_discount = 0;
  tstring freight_payer;
  uint8_t has_invoice = 0;
  uint8_t has_warranty = 0;
  uint8_t has_showcase = 0;
  tstring modified;
  tstring increment;
  uint8_t auto_repost = 0;
  tstring approve_status;
  uint32_t postage_id = 0;
  uint32_t product_id = 0;
  uint32_t auction_point = 0;
  tstring property_alias;
  std::list<item_img> item_imgs;
  std::list<prop_img> prop_imgs;
  std::list<item_sku> skus;
  tstring outer_id;
  uint8_t is_virtual = 0;
  uint8_t is_taobao = 0;
  uint8_t is_ex = 0;
  std::list<video> videos;
  uint8_t is_3D = 0;
  uint32_t score = 0;
  uint32_t volume = 0;
  uint8_t one_station = 0;
  // When the marketplace made the item ("created", a time text of its clock), as its answers
  // give it; never sent. After the fields above, which keep their order.
  tstring created;
};

// The short item of list and search answers (list type names "list_CTOPItemReference" and
// "list_TaobaoGoodsItemReference"). The items download keeps the answer's "modified" in
// delist_time.
struct CTOPItemReference {
  tstring title;
  tstring nick;
  tstring pic_url;
  uint32_t cid = 0;
  tstring price;
  tstring type;
  tstring delist_time;
  tstring post_fee;
  uint32_t score = 0;
  uint32_t volume = 0;
  tstring location_state;
  tstring location_city;
  tstring num_iid;
};

// List type names "list_CResultCategorySearchItems" and "list_TaobaoSearchItemsResultCategory".
struct CResultCategorySearchItems {
  uint32_t category_id = 0;
  uint32_t count = 0;
};

// An item category or a shop category (list type names "list_CTOPItemCat" and
// "list_TaobaoItemCategory").
struct CTOPItemCat {
  uint32_t cid = 0;
  uint32_t parent_cid = 0;
  tstring name;
  uint8_t is_parent = 0;
  tstring status;
  uint32_t sort_order = 0;
};

// List type names "list_CTOPItemPropValue" and "list_TaobaoItemPropValue". Inside a CTOPItemProp
// only vid and name are filled.
struct CTOPItemPropValue {
  uint32_t cid = 0;
  uint32_t pid = 0;
  tstring prop_name;
  uint32_t vid = 0;
  tstring name;
  tstring name_alias;
  uint8_t is_parent = 0;
  tstring status;
  uint32_t sort_order = 0;
};

// A property of a category (list type names "list_CTOPItemProp" and "list_TaobaoItemProp").
struct CTOPItemProp {
  uint32_t pid = 0;
  uint32_t parent_pid = 0;
  uint32_t parent_vid = 0;
  tstring name;
  uint8_t is_key_prop = 0;
  uint8_t is_sale_prop = 0;
  uint8_t is_color_prop = 0;
  uint8_t is_enum_prop = 0;
  uint8_t is_input_prop = 0;
  uint8_t is_item_prop = 0;
  uint8_t must = 0;
  uint8_t multi = 0;
  std::list<CTOPItemPropValue> prop_values;
  tstring child_template;
  tstring status;
  uint32_t sort_order = 0;
  uint8_t is_allow_alias = 0;
};

// A product (type name "ProductItem"); every field is a text, cid included.
struct ProductItem {
  struct product_img {
    tstring id;
    tstring url;
    tstring position;
  };
  struct product_prop_img {
    tstring id;
    tstring props;
    tstring url;
    tstring position;
  };

  tstring product_id;
  tstring outer_id;
  tstring tsc;
  tstring cid;
  tstring cat_name;
  tstring props;
  tstring props_str;
  tstring name;
  tstring binds;
  tstring binds_str;
  tstring sale_props;
  tstring sale_props_str;
  tstring price;
  tstring desc;
  tstring pic_url;
  std::list<product_img> product_imgs;
  std::list<product_prop_img> product_prop_imgs;
  tstring created;
  tstring modified;
};

// List type name "list_TOPArea".
struct TOPArea {
  tstring id;
  tstring type;
  tstring name;
  tstring parent_id;
  tstring zip;
};

// A delivery address (list type name "list_TOPShippingAddress").
struct TOPShippingAddress {
  tstring address_id;
  tstring receiver_name;
  tstring mobile;
  tstring reserved4;
  tstring reserved5;
  tstring location_city;
  tstring location_district;
  tstring location_zip;
  tstring location_address;
  tstring is_default;
};

// A member (list type name "list_TOPUserInfo").
struct TOPUserInfo {
  uint32_t buyer_credit_good_num = 0;
  uint32_t buyer_credit_level = 0;
  uint32_t buyer_credit_score = 0;
  uint32_t buyer_credit_total_num = 0;
  uint32_t seller_credit_good_num = 0;
  uint32_t seller_credit_level = 0;
  uint32_t seller_credit_score = 0;
  uint32_t seller_credit_total_num = 0;
  tstring created;
  tstring last_visit;
  tstring location_city;
  tstring location_state;
  tstring nick;
  tstring user_id;
};

// A logistics order (list type name "list_Shipping").
struct Shipping {
  tstring tid;
  tstring seller_nick;
  tstring buyer_nick;
  tstring delivery_start;
  tstring delivery_end;
  tstring out_sid;
  tstring item_title;
  tstring receiver_name;
  tstring status;
  tstring type;
  tstring freight_payer;
  tstring seller_confirm;
  tstring company_name;
  tstring created;
  tstring modified;
};

// A trade (type names "TOPTrades" and "list_TOPTrades"): forty-seven texts, its orders, one more
// text.
struct TOPTrades {
  // One order of a trade: twenty-eight texts, of which fifteen are filled.
  struct order {
    tstring num_iid;
    tstring reserved2;
    tstring reserved3;
    tstring reserved4;
    tstring num;
    tstring title;
    tstring price;
    // From "pic_path" or "pic_url", whichever comes later in the answer.
    tstring pic_path;
    tstring reserved9;
    tstring reserved10;
    tstring reserved11;
    tstring reserved12;
    tstring refund_status;
    tstring oid;
    tstring reserved15;
    tstring reserved16;
    tstring total_fee;
    tstring payment;
    tstring discount_fee;
    tstring adjust_fee;
    tstring status;
    tstring reserved22;
    tstring reserved23;
    tstring reserved24;
    tstring buyer_rate;
    tstring seller_rate;
    tstring reserved27;
    tstring seller_type;
  };

  tstring seller_nick;
  tstring buyer_nick;
  tstring title;
  tstring type;
  tstring created;
  tstring tid;
  tstring reserved7;
  tstring shipping_type;
  tstring alipay_no;
  tstring payment;
  tstring discount_fee;
  tstring adjust_fee;
  tstring status;
  tstring seller_rate;
  tstring buyer_rate;
  tstring trade_memo;
  tstring pay_time;
  tstring end_time;
  tstring modified;
  tstring buyer_obtain_point_fee;
  tstring point_fee;
  tstring real_point_fee;
  tstring total_fee;
  tstring post_fee;
  tstring buyer_alipay_no;
  tstring receiver_name;
  tstring receiver_state;
  tstring receiver_city;
  tstring receiver_district;
  tstring receiver_address;
  tstring receiver_zip;
  tstring receiver_mobile;
  tstring receiver_phone;
  tstring consign_time;
  tstring buyer_email;
  tstring reserved36;
  tstring seller_alipay_no;
  tstring seller_mobile;
  tstring seller_phone;
  tstring seller_name;
  tstring seller_email;
  tstring available_confirm_fee;
  tstring has_post_fee;
  tstring received_payment;
  tstring cod_fee;
  tstring cod_status;
  tstring timeout_action_time;
  std::list<order> orders;
  tstring is_3D;
};

// A postage template (type names "TOPPostage" and "list_TOPPostage").
struct TOPPostage {
  struct postage_mode {
    tstring id;
    tstring type;
    tstring dests;
    tstring price;
    tstring increase;
  };

  tstring postage_id;
  tstring name;
  tstring memo;
  tstring reserved4;
  tstring reserved5;
  tstring post_price;
  tstring post_increase;
  tstring express_price;
  tstring express_increase;
  tstring ems_price;
  tstring ems_increase;
  std::list<postage_mode> postage_modes;
};

// A picture of the picture space (list type name "list_TaobaoPicture").
struct TaobaoPicture {
  tstring picture_id;
  tstring picture_category_id;
  tstring picture_path;
  tstring title;
  uint32_t sizes = 0;
  tstring reserved6;
  tstring pixel;
  tstring status;
  tstring created;
  tstring modified;
  // 1 when the answer's "deleted" reads "undeleted".
  uint8_t in_use = 0;
};

// A shop category of a seller (list type name "list_TOPSellerCat").
struct TOPSellerCat {
  uint32_t cid = 0;
  uint32_t parent_cid = 0;
  tstring name;
  tstring pic_url;
  uint32_t sort_order = 0;
};

// The logged-in member (type name "TOPUserSelf").
struct TOPUserSelf {
  tstring user_id;
  tstring nick;
  tstring sex;
  uint32_t buyer_credit_good_num = 0;
  uint32_t buyer_credit_level = 0;
  uint32_t buyer_credit_score = 0;
  uint32_t buyer_credit_total_num = 0;
  uint32_t seller_credit_good_num = 0;
  uint32_t seller_credit_level = 0;
  uint32_t seller_credit_score = 0;
  uint32_t seller_credit_total_num = 0;
  tstring created;
  tstring last_visit;
  tstring location_city;
  tstring location_state;
  tstring birthday;
  tstring type;
  uint8_t has_more_pic = 0;
  uint32_t item_img_num = 0;
  uint32_t item_img_size = 0;
  uint32_t prop_img_num = 0;
  uint32_t prop_img_size = 0;
  tstring auto_repost;
  tstring promoted_type;
  tstring status;
  tstring alipay_bind;
  uint8_t consumer_protection = 0;
  tstring alipay_account;
  tstring alipay_no;
};

// A shop (type name "TaobaoShop").
struct TaobaoShop {
  tstring sid;
  tstring cid;
  tstring nick;
  tstring title;
  tstring desc;
  tstring bulletin;
  // From "pic_path" or "pic_url", whichever comes later in the answer.
  tstring pic_path;
  tstring created;
  tstring modified;
  uint32_t item_score = 0;
  uint32_t service_score = 0;
  uint32_t delivery_score = 0;
  uint32_t remain_count = 0;
};

// A category of the picture space (list type name "list_TaobaoPictureCategory").
struct TaobaoPictureCategory {
  tstring picture_category_id;
  tstring picture_category_name;
  uint32_t position = 0;
  tstring type;
  uint32_t total = 0;
  tstring created;
  tstring modified;
};

// The outcome of the web buy and checkout flows (type name "TaobaoWebBuyResult").
struct TaobaoWebBuyResult {
  std::list<tstring> trade_ids;
  tstring pay_account_no;
};

// One entry of a web search result page (list type names "list_CTaobaoItemOfLimitPromotion" and
// "list_ItemOfLimitPromotion").
struct CTaobaoItemOfLimitPromotion {
  tstring item_id;
  tstring title;
  tstring pic_url;
  tstring auction_id;
  tstring user_id;
  tstring info_text;
  tstring info_detail;
  tstring link_text;
  tstring link_url;
  tstring attr_text;
  tstring attr_direct_text;
};

// One item of a shop in the cart, its texts as the cart page shows them.
struct tag_CartItem {
  tstring cart_id;
  tstring item_url;
  tstring pic_url;
  tstring title;
  tstring discount;
  tstring price;
  tstring quantity;
  tstring total;
};

// One shop of the cart with its items. The order key comes from the order confirmation's
// "orderInfoString"; the fares are those of the postage options "1", "2" and "7" on the
// confirmation page (yuan with two decimals), empty when the page offers none.
struct tag_CartShop {
  tstring shop_name;
  tstring shop_url;
  tstring seller_name;
  tstring seller_url;
  tstring order_key;
  tstring fare_1;
  tstring fare_2;
  tstring fare_7;
  tstring reserved9;  // nothing fills it
  std::list<tag_CartItem> items;
};

// What a caller reads through the cart checkout context ("pay_cart"): the pointer that
// CartOrderBegin hands out, and that CartOrder passes to its callback, points at this record.
// The rest of the context belongs to the plug-in.
struct COrderContextView {
  std::list<tag_CartShop> shops;
  tstring grand_total;
  // The check-code picture's bytes and their count, set only while CartOrder's callback runs.
  const char* check_code_picture = nullptr;
  int32_t check_code_picture_size = 0;
};

// ---------------------------------------------------------------------------------------------
// Request records: filled and owned by the caller. An empty text leaves its parameter out.
// ---------------------------------------------------------------------------------------------

struct tag_ItemGetQuery {
  tstring fields;   // required
  tstring nick;     // not sent
  tstring num_iid;  // required
};

struct tag_ItemsQuery {
  tstring fields;  // required
  tstring q;
  tstring nicks;
  int32_t cid = 0;
  tstring props;
  int32_t product_id = 0;
  tstring start_price;
  tstring end_price;
  int32_t page_no = 0;
  int32_t page_size = 0;
  tstring order_by;
  uint8_t ww_status = 0;
  uint8_t post_free = 0;
  tstring location_state;
  tstring location_city;
  uint8_t is_3D = 0;
  int32_t start_score = 0;
  int32_t end_score = 0;
  int32_t start_volume = 0;
  int32_t end_volume = 0;
  uint8_t one_station = 0;
  uint8_t is_cod = 0;
  uint8_t is_mall = 0;
  uint8_t is_prepay = 0;
  uint8_t genuine_security = 0;
  int32_t promoted_service = 0;
  tstring stuff_status;
};

struct tag_ItemCatsQuery {
  tstring fields;
  tstring parent_cid;
  tstring cids;
  tstring datetime;
};

// The six is_* values are tri-state: 0 not sent, 1 "true", any other value "false".
struct tag_ItemPropsQuery {
  tstring fields;
  int32_t cid = 0;  // required
  int32_t pid = 0;
  int32_t parent_pid = 0;
  int32_t is_key_prop = 0;
  int32_t is_sale_prop = 0;
  int32_t is_color_prop = 0;
  int32_t is_enum_prop = 0;
  int32_t is_input_prop = 0;
  int32_t is_item_prop = 0;
  tstring datetime;
};

struct tag_PropValuesQuery {
  tstring fields;   // required
  int32_t cid = 0;  // required
  tstring pvs;
  tstring datetime;
};

// A non-empty product_id is sent instead of cid and props.
struct tag_ProductQuery {
  tstring fields;
  tstring product_id;
  tstring cid;
  tstring props;
};

struct tag_ItemsDownloadQuery {
  tstring approve_status;  // required
  tstring cid;
  tstring seller_cids;
  tstring start_date;
  tstring end_date;
  tstring q;
  int32_t page_no = 0;
  int32_t page_size = 0;
};

struct tag_ItemsOnsaleQuery {
  tstring fields;
  tstring q;
  tstring cid;
  tstring seller_cids;
  int32_t page_no = 0;
  int32_t page_size = 0;
  uint8_t has_showcase = 0;  // sent as "true" when 1
  tstring order_by;
  tstring start_modified;
  tstring end_modified;
};

struct tag_ItemsInventoryQuery {
  tstring fields;
  tstring q;
  tstring banner;
  tstring cid;
  tstring seller_cids;
  int32_t page_no = 0;
  int32_t page_size = 0;
  tstring order_by;
  uint8_t has_showcase = 0;  // sent as "true" when 1
  tstring start_modified;
  tstring end_modified;
};

// A non-empty tid is sent instead of the other filters.
struct tag_LogisticsQuery {
  tstring fields;
  tstring tid;
  tstring buyer_nick;
  tstring status;
  tstring seller_confirm;
  tstring receiver_name;
  tstring start_created;
  tstring end_created;
  tstring freight_payer;
  tstring type;
  int32_t page_no = 0;
  int32_t page_size = 0;
};

struct tag_TradesBoughtQuery {
  tstring fields;
  tstring start_created;
  tstring end_created;
  tstring reserved4;  // not sent
  tstring status;
  tstring seller_nick;
  tstring type;
  int32_t page_no = 0;
  int32_t page_size = 0;
};

struct tag_TradesSoldQuery {
  tstring fields;
  tstring start_created;
  tstring end_created;
  tstring status;
  tstring buyer_nick;
  tstring type;
  tstring reserved7;  // not sent
  tstring tag;
  int32_t page_no = 0;
  int32_t page_size = 0;
};

struct tag_PictureQuery {
  tstring picture_id;
  tstring picture_category_id;
  tstring modified_time;
  tstring title;
  tstring order_by;
  int32_t page_no = 0;
  int32_t page_size = 0;
  tstring start_date;
  tstring end_date;
};

// Asks the user to read a check-code picture. Arguments: always 0; the picture's bytes as the
// server sent them and their count; the code buffer and its size in wide characters; the caller's
// user data. The callback writes the typed code, zero-terminated, into the buffer and returns
// 0 (try again with the code), 1 (fetch a new picture and ask again) or any other value, which
// ends the operation with that value as its result.
using CheckCodeCallback = int32_t (*)(int32_t reserved, const char* picture, int32_t pictureLength,
                                      char16_t* code, int32_t codeSize, void* userData);

struct tag_LoginRequest {
  tstring user_name;
  tstring password;
  int32_t reserved3 = 0;  // not read; callers set 0
  tstring check_code;     // read only by the login with a typed code
  CheckCodeCallback callback = nullptr;
  void* user_data = nullptr;
};

struct tag_WebSearchQuery {
  tstring q;
  tstring ex_q;
  tstring cat;
  tstring loc;
  tstring sort;
  uint8_t uniq = 0;       // 1 adds "uniq" = "true"
  int32_t page = 0;       // from 1
  int32_t page_size = 0;  // negative asks for the total count only
};

// The buy-now request. Most texts are values of the marketplace's order form, named after the
// form field they fill.
struct tag_BuyNowRequest {
  tstring reserved1;  // not read by the buy-now flow
  tstring item_num_id;
  tstring shipping_option;  // "_fma.b._0.sh" and "_shipping_option"
  tstring address_id;       // empty or "0": a new address
  tstring form_de;          // "_fma.b._0.de"
  tstring form_deli;        // "_fma.b._0.deli"
  tstring reserved7;        // not read by the buy-now flow
  tstring n_prov;
  tstring n_city;
  tstring n_area;      // also "_fma.b._0.di"
  tstring post_code;   // "_fma.b._0.po"
  tstring form_d;      // "_fma.b._0.d"
  tstring reserved13;  // not read by the buy-now flow
  int32_t quantity = 0;
  tstring sku_id;  // required when the item is sold by SKU
  CheckCodeCallback callback = nullptr;
  void* user_data = nullptr;
};

struct tag_OrderChoice;

// Asks the caller for the checkout choices. Arguments: always 0; the cart checkout context
// (released as "pay_cart"), through which the callback reads the check-code picture and the shops;
// the number 64; the caller's choice record, which the callback fills; the number 56; the caller's
// user data. Returns 0 (go on), 1 (ask again) or any other value (cancel).
using OrderChoiceCallback = int32_t (*)(int32_t reserved, void* orderContext, int32_t codeSize,
                                        tag_OrderChoice* choice, int32_t choiceSize,
                                        void* userData);

struct tag_CartOrderRequest {
  tstring address_id;  // "0" or empty: a new address
  tstring receiver_name;
  tstring receiver_mobile;
  tstring reserved4;  // not read by the checkout flow
  tstring n_prov;     // also the page address's "divisionCode"
  tstring n_city;
  tstring n_area;  // also the form's "divisionCode"
  tstring post_code;
  tstring street_address;
  tstring reserved10;  // not read by the checkout flow
  OrderChoiceCallback callback = nullptr;
  void* user_data = nullptr;
};

struct tag_OrderChoice {
  // The choice for one shop of the checkout.
  struct shop_choice {
    tstring shop_key;        // the shop's order key
    tstring postage_option;  // e.g. "1", "2" or "7"
    tstring memo;
  };

  tstring check_code;  // empty when none was asked for
  std::list<shop_choice> shops;
};
