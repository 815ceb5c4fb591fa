// Every request builder, decoded back into its fields and compared with a table per method:
// which parameters go out, their defaults and clamps, and which missing values stop the request.
#include <functional>

#include "pelmora/top_builders.h"
#include "tests/top/test_top_request_support.h"

namespace {

using namespace pelmora;
using toptest::DecodeQuery;
using toptest::Fields;

// Fixed caller: the test looks for its app key and session in the query, and the secret shows up
// only through the expected sign.
const TopCaller kBuilderCaller{u"test-app-key", u"test-app-secret", u"member-session"};

// One table row per builder call: a name for test output, the call itself, the method name
// expected, whether the session must be sent, and the method's own parameters.
struct BuilderCase {
  const char* name;
  std::function<tstring(const TopCaller&)> build;
  const char* method;
  bool sendsSession;
  Fields params;  // the method's own parameters, exactly
};

// gtest finds this overload when printing a parameter, so a failing row is shown by its name
// rather than as raw bytes.
void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }

class TopBuilders : public ::testing::TestWithParam<BuilderCase> {};

// Decodes the built query, checks the parameters every request carries, then strips them. What is
// left must equal the row's params exactly, so any extra or missing parameter of the method fails
// the row.
TEST_P(TopBuilders, SendExactlyTheTableParameters) {
  const BuilderCase& c = GetParam();
  const tstring query = c.build(kBuilderCaller);
  // Builders refuse a request by returning an empty query (see TopBuildersRequired), so every
  // table row must build something.
  ASSERT_FALSE(query.empty());
  Fields fields = DecodeQuery(query);

  EXPECT_EQ(fields["method"], c.method);
  EXPECT_EQ(fields["app_key"], "test-app-key");
  EXPECT_EQ(fields["format"], "xml");
  EXPECT_EQ(fields["sign_method"], "md5");
  EXPECT_EQ(fields["v"], "2.0");
  // The test fixes only the length: 19 characters, the length of a value such as "2012-03-01
  // 10:00:00".
  EXPECT_EQ(fields["timestamp"].size(), 19u);
  // ExpectedSign recomputes the sign from the decoded fields and the app secret; the builder's
  // sign must match it for every row.
  EXPECT_EQ(fields["sign"], toptest::ExpectedSign(fields, "test-app-secret"));
  if (c.sendsSession) {
    EXPECT_EQ(fields["session"], "member-session");
  } else {
    EXPECT_EQ(fields.count("session"), 0u);
  }
  // session is erased even for rows that do not send it, so the comparison below never depends on
  // sendsSession.
  for (const char* common :
       {"method", "app_key", "format", "sign_method", "v", "timestamp", "sign", "session"}) {
    fields.erase(common);
  }
  EXPECT_EQ(fields, c.params);
}

// ---- records used by the table -------------------------------------------------------------

tag_ItemsQuery RichItemsQuery() {
  // Sets every search filter, so a single query covers the builder's rules. kRichItemsFields is
  // what must come out: page_size 500 is sent as 200, end_score 40 is dropped because it is below
  // start_score 50, and post_free 2 is dropped.
  tag_ItemsQuery q;
  q.fields = u"num_iid,title";
  q.q = u"连衣裙 夏";
  q.nicks = u"测试卖家";
  q.cid = 16;
  q.props = u"20000:3275069";
  q.product_id = 77;
  q.start_price = u"10";
  q.end_price = u"200";
  q.page_no = 3;
  q.page_size = 500;  // above the largest page
  q.order_by = u"price:asc";
  q.ww_status = 1;
  q.post_free = 2;  // a flag counts only as 1
  q.location_state = u"浙江";
  q.location_city = u"杭州";
  q.is_3D = 1;
  q.start_score = 50;
  q.end_score = 40;  // below start_score: left out
  q.start_volume = 5;
  q.end_volume = 5;  // equal: sent
  q.one_station = 1;
  q.is_cod = 1;
  q.is_mall = 1;
  q.is_prepay = 1;
  // Neither is_prepay nor promoted_service is among the expected fields, although both are set
  // here.
  q.genuine_security = 1;  // takes the place of is_prepay and promoted_service
  q.promoted_service = 4;
  q.stuff_status = u"new";
  return q;
}

// Expected parameters for the rich query under both items.search and items.get. Flags set to 1 are
// sent as "true", location fields take dotted names, and post_free, end_score, is_prepay and
// promoted_service are absent.
const Fields kRichItemsFields = {
    {"fields", "num_iid,title"},
    {"q", "连衣裙 夏"},
    {"nicks", "测试卖家"},
    {"cid", "16"},
    {"props", "20000:3275069"},
    {"product_id", "77"},
    {"start_price", "10"},
    {"end_price", "200"},
    {"page_no", "3"},
    {"page_size", "200"},
    {"order_by", "price:asc"},
    {"ww_status", "true"},
    {"location.state", "浙江"},
    {"location.city", "杭州"},
    {"is_3D", "true"},
    {"start_score", "50"},
    {"start_volume", "5"},
    {"end_volume", "5"},
    {"one_station", "true"},
    {"is_cod", "true"},
    {"is_mall", "true"},
    {"genuine_security", "true"},
    {"stuff_status", "new"},
};

// Without genuine_security, is_prepay and promoted_service are both sent. Negative numbers show
// unsigned handling: page_size -1 is capped to 200, and cid -1 is sent as 4294967295, which is
// 2^32 − 1. end_score 9 is sent while start_score keeps its default.
tag_ItemsQuery PrepayItemsQuery() {
  tag_ItemsQuery q;
  q.fields = u"num_iid";
  q.is_prepay = 1;
  q.promoted_service = 3;
  q.page_size = -1;  // compared unsigned: above the largest page
  q.cid = -1;        // sent as its unsigned value
  q.end_score = 9;
  return q;
}

// Item with nearly every field set. kFullItemCommon holds what item.add and item.update both send,
// and each row adds what differs: type, valid_thru, pic_url, the SKU lists or num_iid.
CTOPItem FullItem() {
  CTOPItem item;
  item.num_iid = u"1500";
  item.approve_status = u"onsale";
  item.props = u"20000:3275069;1627207:28320";
  item.title = u"夏季新款 连衣裙";
  item.desc = u"<p>纯棉面料，舒适透气。</p>";
  item.location_state = u"浙江";
  item.location_city = u"杭州";
  item.freight_payer = u"seller";
  item.seller_cids = u",12,13,";
  item.list_time = u"2012-03-01 10:00:00";
  item.property_alias = u"1627207:28320:大红";
  item.input_pids = u"20000";
  item.input_str = u"自有品牌";
  item.outer_id = u"SKU-001";
  item.stuff_status = u"new";
  item.type = u"fixed";
  item.cid = 50010850;
  item.num = 30;
  item.postage_id = 0;
  item.auction_point = 5;
  item.valid_thru = 0;
  // Prices are cut to two decimals, not rounded and not padded: "129.999" goes out as "129.99",
  // "15.005" as "15.00", "10.5" stays "10.5", and the empty ems_fee is not sent.
  item.price = u"129.999";
  item.post_fee = u"10.5";
  item.express_fee = u"15.005";
  item.ems_fee = u"";
  item.increment = u"1.00";
  item.has_invoice = 1;
  item.has_warranty = 0;
  // has_warranty 0 and has_discount 2 are both sent as "false", unlike the search flags, which are
  // dropped.
  item.has_discount = 2;  // only 1 counts as set
  item.auto_repost = 1;
  item.has_showcase = 0;
  item.pic_url = u"http://img01.taobao.localhost/bao/uploaded/i1/a.jpg";
  // Two SKUs. item.add joins each column with a comma after every entry, so the empty outer id of
  // the second SKU yields "A1,,". item.update sends no SKU lists.
  item.skus = {{u"", u"1627207:28320;20509:28314", u"10", u"129.00", u"A1"},
               {u"", u"1627207:28341;20509:28314", u"20", u"139.00", u""}};
  return item;
}

// num_iid, type, valid_thru, pic_url and the SKU lists are not here, because item.add and
// item.update treat them differently; ems_fee is missing because it is empty.
const Fields kFullItemCommon = {
    {"approve_status", "onsale"},
    {"props", "20000:3275069;1627207:28320"},
    {"title", "夏季新款 连衣裙"},
    {"desc", "<p>纯棉面料，舒适透气。</p>"},
    {"location.state", "浙江"},
    {"location.city", "杭州"},
    {"freight_payer", "seller"},
    {"seller_cids", ",12,13,"},
    {"list_time", "2012-03-01 10:00:00"},
    {"property_alias", "1627207:28320:大红"},
    {"input_pids", "20000"},
    {"input_str", "自有品牌"},
    {"outer_id", "SKU-001"},
    {"stuff_status", "new"},
    {"cid", "50010850"},
    {"num", "30"},
    {"postage_id", "0"},
    {"auction_point", "5"},
    {"price", "129.99"},
    {"post_fee", "10.5"},
    {"express_fee", "15.00"},
    {"increment", "1.00"},
    {"has_invoice", "true"},
    {"has_warranty", "false"},
    {"has_discount", "false"},
    {"auto_repost", "true"},
    {"has_showcase", "false"},
};

// Copies base and sets each pair from more on the copy, replacing names already present, so shared
// expectations can be extended per row.
Fields With(Fields base, const Fields& more) {
  for (const auto& [name, value] : more) base[name] = value;
  return base;
}

// Expected verbatim as the fields value of trade.fullinfo.get; it is compared as one string, so
// order and commas matter.
constexpr char kTradeFieldsParameter[] =
    "seller_nick,buyer_nick,title,type,created,sid,tid,seller_rate,buyer_rate,status,payment,"
    "discount_fee,adjust_fee,post_fee,total_fee,pay_time,end_time,modified,consign_time,"
    "buyer_obtain_point_fee,point_fee,real_point_fee,received_payment,commission_fee,buyer_memo,"
    "seller_memo,alipay_no,buyer_message,pic_path,num_iid,num,price,buyer_alipay_no,receiver_name,"
    "receiver_state,receiver_city,receiver_district,receiver_address,receiver_zip,receiver_mobile,"
    "receiver_phone,buyer_email,seller_alipay_no,seller_mobile,seller_phone,seller_name,"
    "seller_email,available_confirm_fee,has_post_fee,timeout_action_time,snapshot_url,cod_fee,"
    "cod_status,shipping_type,trade_memo,is_3D,orders";
// Field list for user.get. users.get sends a shorter fixed list that uses a plain "location"
// instead of the dotted location names.
constexpr char kUserFields[] =
    "user_id,nick,sex,buyer_credit,seller_credit,location.city,location.state,location.country,"
    "created,last_visit,type,has_more_pic,item_img_num,item_img_size,prop_img_num,prop_img_size,"
    "auto_repost,promoted_type,status,alipay_bind,consumer_protection,alipay_account,alipay_no";
// Fixed field list that both SKU reading builders send, whatever the caller asks for.
constexpr char kSkuFields[] =
    "sku_id,num_iid,properties,quantity,price,outer_id,created,modified,status";
// Postage mode fields, appended to both postage lists; only postage.get's list also asks for memo.
constexpr char kModeFields[] =
    "postage_mode.id,postage_mode.type,postage_mode.dests,postage_mode.price,postage_mode.increase";

// ---- the table -----------------------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Reading, TopBuilders,
    ::testing::Values(
        BuilderCase{"ItemGet",
                    [](const TopCaller& c) {
                      // The middle value never appears among the expected parameters; only fields
                      // and num_iid go out, and the session is sent.
                      return BuildItemGet(c, {u"num_iid,title", u"不发送", u"1500"});
                    },
                    "taobao.item.get",
                    true,
                    {{"num_iid", "1500"}, {"fields", "num_iid,title"}}},
        BuilderCase{"ItemsSearchRich",
                    [](const TopCaller& c) { return BuildItemsSearch(c, RichItemsQuery()); },
                    "taobao.items.search", false, kRichItemsFields},
        BuilderCase{"ItemsGetSameRules",
                    [](const TopCaller& c) { return BuildItemsGet(c, RichItemsQuery()); },
                    "taobao.items.get", false, kRichItemsFields},
        BuilderCase{"ItemsSearchPrepay",
                    [](const TopCaller& c) { return BuildItemsSearch(c, PrepayItemsQuery()); },
                    "taobao.items.search",
                    false,
                    {{"fields", "num_iid"},
                     {"is_prepay", "true"},
                     {"promoted_service", "3"},
                     {"page_size", "200"},
                     {"cid", "4294967295"},
                     {"end_score", "9"}}},
        BuilderCase{"ItemsListGet",
                    [](const TopCaller& c) { return BuildItemsListGet(c, u"title", u"1,2"); },
                    "taobao.items.list.get",
                    false,
                    {{"fields", "title"}, {"iids", "1,2"}}},
        BuilderCase{"ItemsDownload",
                    [](const TopCaller& c) {
                      // Positional values; the empty strings and the trailing 0 send nothing, and
                      // page_no 2 is sent.
                      tag_ItemsDownloadQuery q{u"onsale", u"16", u"", u"2012-01-01",
                                               u"",       u"裙", 2,   0};
                      return BuildItemsDownload(c, q);
                    },
                    "taobao.items.download",
                    true,
                    {{"approve_status", "onsale"},
                     {"cid", "16"},
                     {"start_date", "2012-01-01"},
                     {"q", "裙"},
                     {"page_no", "2"}}},
        BuilderCase{"ItemsOnsaleGet",
                    [](const TopCaller& c) {
                      // page_no -1 is left out, while page_size 40 and has_showcase 1 (sent as
                      // "true") go out.
                      tag_ItemsOnsaleQuery q;
                      q.fields = u"num_iid";
                      q.q = u"T恤";
                      q.seller_cids = u"12";
                      q.page_no = -1;
                      q.page_size = 40;
                      q.has_showcase = 1;
                      q.order_by = u"list_time:desc";
                      q.end_modified = u"2012-03-01 00:00:00";
                      return BuildItemsOnsaleGet(c, q);
                    },
                    "taobao.items.onsale.get",
                    true,
                    {{"fields", "num_iid"},
                     {"q", "T恤"},
                     {"seller_cids", "12"},
                     {"page_size", "40"},
                     {"has_showcase", "true"},
                     {"order_by", "list_time:desc"},
                     {"end_modified", "2012-03-01 00:00:00"}}},
        BuilderCase{"ItemsInventoryGet",
                    [](const TopCaller& c) {
                      // Here page_no 1 is sent, unlike picture.get, and has_showcase 2 is left
                      // out; cid is a string field in this query.
                      tag_ItemsInventoryQuery q;
                      q.fields = u"num_iid";
                      q.banner = u"for_shelved";
                      q.cid = u"16";
                      q.page_no = 1;
                      q.has_showcase = 2;  // not set
                      q.start_modified = u"2012-01-01 00:00:00";
                      return BuildItemsInventoryGet(c, q);
                    },
                    "taobao.items.inventory.get",
                    true,
                    {{"fields", "num_iid"},
                     {"banner", "for_shelved"},
                     {"cid", "16"},
                     {"page_no", "1"},
                     {"start_modified", "2012-01-01 00:00:00"}}},
        BuilderCase{
            "ItemcatsGet",
            [](const TopCaller& c) {
              // parent_cid "0" is a non-empty string and is sent; the empty third value is not.
              return BuildItemcatsGet(c, {u"cid,name", u"0", u"", u"2012-01-01 00:00:00"});
            },
            "taobao.itemcats.get",
            false,
            {{"fields", "cid,name"}, {"parent_cid", "0"}, {"datetime", "2012-01-01 00:00:00"}}},
        BuilderCase{"ItempropsGet",
                    [](const TopCaller& c) {
                      // Every property flag is sent: 1 as "true", and both 2 and -1 as "false".
                      tag_ItemPropsQuery q;
                      q.cid = 50010850;
                      q.parent_pid = 20000;
                      q.is_key_prop = 1;
                      q.is_sale_prop = 2;
                      q.is_color_prop = -1;
                      q.is_item_prop = 1;
                      return BuildItempropsGet(c, q);
                    },
                    "taobao.itemprops.get",
                    false,
                    {{"cid", "50010850"},
                     {"parent_pid", "20000"},
                     {"is_key_prop", "true"},
                     {"is_sale_prop", "false"},
                     {"is_color_prop", "false"},
                     {"is_item_prop", "true"}}},
        BuilderCase{
            "ItempropvaluesGet",
            [](const TopCaller& c) {
              // Numeric cid 16 is sent, and the empty last value is left out.
              return BuildItempropvaluesGet(c, {u"cid,pid,vid", 16, u"20000:1;20000:2", u""});
            },
            "taobao.itempropvalues.get",
            false,
            {{"fields", "cid,pid,vid"}, {"cid", "16"}, {"pvs", "20000:1;20000:2"}}},
        BuilderCase{"ProductGetById",
                    [](const TopCaller& c) {
                      // When product_id is given, cid and props are not sent, even though both are
                      // set.
                      return BuildProductGet(c, {u"name", u"88", u"16", u"1:2"});
                    },
                    "taobao.product.get",
                    false,
                    {{"fields", "name"}, {"product_id", "88"}}},
        BuilderCase{"ProductGetByCategory",
                    [](const TopCaller& c) {
                      // Without fields or product_id, the request goes by cid and props, and the
                      // empty values send nothing.
                      return BuildProductGet(c, {u"", u"", u"16", u"1:2"});
                    },
                    "taobao.product.get",
                    false,
                    {{"cid", "16"}, {"props", "1:2"}}},
        BuilderCase{"ItemSkuGet",
                    [](const TopCaller& c) { return BuildItemSkuGet(c, u"300", u"1500"); },
                    "taobao.item.sku.get",
                    false,
                    {{"fields", kSkuFields}, {"sku_id", "300"}, {"num_iid", "1500"}}},
        BuilderCase{"ItemSkusGet",
                    [](const TopCaller& c) { return BuildItemSkusGet(c, u"1,2", u"测试卖家"); },
                    "taobao.item.skus.get",
                    false,
                    {{"fields", kSkuFields}, {"num_iids", "1,2"}, {"nick", "测试卖家"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Builders whose own parameters are fixed or few. TimeGet and ShopRemainshowcaseGet send none, and
// only some rows of this set send the session.
INSTANTIATE_TEST_SUITE_P(
    ShopAndMembers, TopBuilders,
    ::testing::Values(
        BuilderCase{"TimeGet",
                    [](const TopCaller& c) { return BuildTimeGet(c); },
                    "taobao.time.get",
                    false,
                    {}},
        BuilderCase{"AreasGet",
                    [](const TopCaller& c) { return BuildAreasGet(c); },
                    "taobao.areas.get",
                    false,
                    {{"fields", "id,type,name,parent_id,zip"}}},
        BuilderCase{"ShopcatsListGet",
                    [](const TopCaller& c) { return BuildShopcatsListGet(c); },
                    "taobao.shopcats.list.get",
                    false,
                    {{"fields", "cid,parent_cid,name,is_parent"}}},
        BuilderCase{"SellercatsListGet",
                    [](const TopCaller& c) { return BuildSellercatsListGet(c, u"测试卖家"); },
                    "taobao.sellercats.list.get",
                    false,
                    {{"nick", "测试卖家"}}},
        BuilderCase{"ShopGet",
                    [](const TopCaller& c) { return BuildShopGet(c, u"测试卖家"); },
                    "taobao.shop.get",
                    false,
                    {{"fields",
                      "sid,cid,title,nick,desc,bulletin,pic_path,created,modified,shop_score,"
                      "remain_count"},
                     {"nick", "测试卖家"}}},
        BuilderCase{"ShopRemainshowcaseGet",
                    [](const TopCaller& c) { return BuildShopRemainshowcaseGet(c); },
                    "taobao.shop.remainshowcase.get",
                    true,
                    {}},
        BuilderCase{
            "UsersGet",
            [](const TopCaller& c) { return BuildUsersGet(c, u"甲,乙"); },
            "taobao.users.get",
            false,
            {{"fields", "user_id,nick,sex,buyer_credit,seller_credit,location,created,last_visit"},
             {"nicks", "甲,乙"}}},
        BuilderCase{"UsersGetWithoutNicks",
                    [](const TopCaller& c) { return BuildUsersGet(c, u""); },
                    "taobao.users.get",
                    false,
                    {{"fields",
                      "user_id,nick,sex,buyer_credit,seller_credit,location,created,last_visit"}}},
        BuilderCase{"UserGet",
                    [](const TopCaller& c) { return BuildUserGet(c, u"测试卖家"); },
                    "taobao.user.get",
                    true,
                    {{"fields", kUserFields}, {"nick", "测试卖家"}}},
        BuilderCase{"ShippingAddressesGet",
                    [](const TopCaller& c) { return BuildShippingAddressesGet(c); },
                    "taobao.shipping.addresses.get",
                    true,
                    {{"fields",
                      "address_id,receiver_name,phone,mobile,is_default,location.address,"
                      "location.zip,location.city,location.district"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Trade, logistics, postage and picture builders, with their paging rules and the fields they
// drop.
INSTANTIATE_TEST_SUITE_P(
    TradesAndPictures, TopBuilders,
    ::testing::Values(
        BuilderCase{"TradeFullinfoGet",
                    [](const TopCaller& c) { return BuildTradeFullinfoGet(c, u"9001"); },
                    "taobao.trade.fullinfo.get",
                    true,
                    {{"fields", kTradeFieldsParameter}, {"tid", "9001"}}},
        BuilderCase{"TradesBoughtGet",
                    [](const TopCaller& c) {
                      // Reserved fields are never sent, and page_no 0 and page_size -5 are both
                      // left out.
                      tag_TradesBoughtQuery q;
                      q.fields = u"tid";
                      q.start_created = u"2012-01-01 00:00:00";
                      q.reserved4 = u"not sent";
                      q.status = u"WAIT_BUYER_PAY";
                      q.seller_nick = u"卖家";
                      q.page_no = 0;
                      q.page_size = -5;
                      return BuildTradesBoughtGet(c, q);
                    },
                    "taobao.trades.bought.get",
                    true,
                    {{"fields", "tid"},
                     {"start_created", "2012-01-01 00:00:00"},
                     {"status", "WAIT_BUYER_PAY"},
                     {"seller_nick", "卖家"}}},
        BuilderCase{"TradesSoldGet",
                    [](const TopCaller& c) {
                      // With positive values, page_no 2 and page_size 50 are both sent; reserved7
                      // is not.
                      tag_TradesSoldQuery q;
                      q.fields = u"tid";
                      q.end_created = u"2012-02-01 00:00:00";
                      q.buyer_nick = u"买家";
                      q.type = u"fixed";
                      q.reserved7 = u"not sent";
                      q.tag = u"time_card";
                      q.page_no = 2;
                      q.page_size = 50;
                      return BuildTradesSoldGet(c, q);
                    },
                    "taobao.trades.sold.get",
                    true,
                    {{"fields", "tid"},
                     {"end_created", "2012-02-01 00:00:00"},
                     {"buyer_nick", "买家"},
                     {"type", "fixed"},
                     {"tag", "time_card"},
                     {"page_no", "2"},
                     {"page_size", "50"}}},
        BuilderCase{"LogisticsOrdersGetByTrade",
                    [](const TopCaller& c) {
                      // When tid is set, it replaces the filters: buyer_nick and page_no are left
                      // out.
                      tag_LogisticsQuery q;
                      q.fields = u"tid,out_sid";
                      q.tid = u"9001";
                      q.buyer_nick = u"买家";
                      q.page_no = 2;
                      return BuildLogisticsOrdersGet(c, q);
                    },
                    "taobao.logistics.orders.get",
                    true,
                    {{"fields", "tid,out_sid"}, {"tid", "9001"}}},
        BuilderCase{"LogisticsOrdersGetByFilters",
                    [](const TopCaller& c) {
                      // Without tid, every filter and both paging values are sent. fields is empty
                      // here and is simply left out rather than refused.
                      tag_LogisticsQuery q;
                      q.buyer_nick = u"买家";
                      q.status = u"CREATED";
                      q.seller_confirm = u"yes";
                      q.receiver_name = u"张三";
                      q.start_created = u"2012-01-01";
                      q.end_created = u"2012-02-01";
                      q.freight_payer = u"buyer";
                      q.type = u"post";
                      q.page_no = 1;
                      q.page_size = 20;
                      return BuildLogisticsOrdersGet(c, q);
                    },
                    "taobao.logistics.orders.get",
                    true,
                    {{"buyer_nick", "买家"},
                     {"status", "CREATED"},
                     {"seller_confirm", "yes"},
                     {"receiver_name", "张三"},
                     {"start_created", "2012-01-01"},
                     {"end_created", "2012-02-01"},
                     {"freight_payer", "buyer"},
                     {"type", "post"},
                     {"page_no", "1"},
                     {"page_size", "20"}}},
        BuilderCase{"PostageGet",
                    [](const TopCaller& c) { return BuildPostageGet(c, u"77", u"测试卖家"); },
                    "taobao.postage.get",
                    false,
                    {{"fields", std::string("postage_id,name,memo,post_price,post_increase,"
                                            "express_price,express_increase,ems_price,"
                                            "ems_increase,") +
                                    kModeFields},
                     {"postage_id", "77"},
                     {"nick", "测试卖家"}}},
        BuilderCase{"PostagesGet",
                    [](const TopCaller& c) { return BuildPostagesGet(c); },
                    "taobao.postages.get",
                    true,
                    {{"fields", std::string("postage_id,name,post_price,post_increase,"
                                            "express_price,express_increase,ems_price,"
                                            "ems_increase,") +
                                    kModeFields}}},
        BuilderCase{"PictureGetFirstPage",
                    [](const TopCaller& c) {
                      // picture.get sends a fixed field list. Page 1 is the default and is left
                      // out, and page_size 150 is capped to 100.
                      tag_PictureQuery q;
                      q.picture_category_id = u"5";
                      q.title = u"主图";
                      q.page_no = 1;  // the default page: not sent
                      q.page_size = 150;
                      q.end_date = u"2012-03-01";
                      return BuildPictureGet(c, q);
                    },
                    "taobao.picture.get",
                    true,
                    {{"fields",
                      "picture_id,picture_category_id,picture_path,sizes,pixel,status,deleted,"
                      "created,modified"},
                     {"picture_category_id", "5"},
                     {"title", "主图"},
                     {"page_size", "100"},
                     {"end_date", "2012-03-01"}}},
        BuilderCase{"PictureGetLaterPage",
                    [](const TopCaller& c) {
                      // Page 2 is sent, and page_size 100, being the cap itself, goes out
                      // unchanged.
                      tag_PictureQuery q;
                      q.picture_id = u"42";
                      q.modified_time = u"2012-01-01";
                      q.order_by = u"time:desc";
                      q.start_date = u"2011-01-01";
                      q.page_no = 2;
                      q.page_size = 100;
                      return BuildPictureGet(c, q);
                    },
                    "taobao.picture.get",
                    true,
                    {{"fields",
                      "picture_id,picture_category_id,picture_path,sizes,pixel,status,deleted,"
                      "created,modified"},
                     {"picture_id", "42"},
                     {"modified_time", "2012-01-01"},
                     {"order_by", "time:desc"},
                     {"start_date", "2011-01-01"},
                     {"page_no", "2"},
                     {"page_size", "100"}}},
        BuilderCase{"PictureCategoryGet",
                    [](const TopCaller& c) { return BuildPictureCategoryGet(c, u"5"); },
                    "taobao.picture.category.get",
                    true,
                    {{"fields",
                      "picture_category_id,picture_category_name,position,type,total,created,"
                      "modified"},
                     {"picture_category_id", "5"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Write builders. Each needs the session, and item.add and item.update share FullItem's expected
// fields through With.
INSTANTIATE_TEST_SUITE_P(
    SavingItems, TopBuilders,
    ::testing::Values(
        BuilderCase{"ItemAddForm",
                    [](const TopCaller& c) {
                      // item.add sends the pic_url argument rather than item.pic_url. valid_thru 0
                      // becomes "7", and type is sent.
                      return BuildItemAdd(c, FullItem(), u"http://img01.taobao.localhost/x.jpg");
                    },
                    "taobao.item.add", true,
                    With(kFullItemCommon,
                         {{"type", "fixed"},
                          {"valid_thru", "7"},
                          {"sku_properties", "1627207:28320;20509:28314,1627207:28341;20509:28314,"},
                          {"sku_quantities", "10,20,"},
                          {"sku_prices", "129.00,139.00,"},
                          {"sku_outer_ids", "A1,,"},
                          {"pic_url", "http://img01.taobao.localhost/x.jpg"}})},
        BuilderCase{"ItemAddFourteenDaysNoSkusNoPicture",
                    [](const TopCaller& c) {
                      CTOPItem item = FullItem();
                      // 14 is kept as given. With no SKUs and an empty picture argument, the SKU
                      // lists and pic_url are not sent.
                      item.valid_thru = 14;
                      item.skus.clear();
                      return BuildItemAdd(c, item, u"");
                    },
                    "taobao.item.add", true,
                    With(kFullItemCommon, {{"type", "fixed"}, {"valid_thru", "14"}})},
        BuilderCase{"ItemAddOtherValidThruIsSeven",
                    [](const TopCaller& c) {
                      CTOPItem item = FullItem();
                      // 21 is sent as "7", like 0 above, so item.add sends only 7 or 14.
                      item.valid_thru = 21;
                      item.skus.clear();
                      return BuildItemAdd(c, item, u"");
                    },
                    "taobao.item.add", true,
                    With(kFullItemCommon, {{"type", "fixed"}, {"valid_thru", "7"}})},
        BuilderCase{"ItemUpdate",
                    [](const TopCaller& c) {
                      // item.update sends valid_thru 21 as given and pic_url from the item. Unlike
                      // item.add, it sends num_iid but neither type nor SKU lists.
                      CTOPItem item = FullItem();
                      item.valid_thru = 21;
                      return BuildItemUpdate(c, item);
                    },
                    "taobao.item.update", true,
                    With(kFullItemCommon,
                         {{"num_iid", "1500"},
                          {"valid_thru", "21"},
                          {"pic_url", "http://img01.taobao.localhost/bao/uploaded/i1/a.jpg"}})},
        BuilderCase{"ItemUpdateSendsZeroNumbers",
                    [](const TopCaller& c) {
                      // Only num_iid is set. Numbers and flags are still sent at their zero
                      // values, while empty strings send nothing.
                      CTOPItem item;
                      item.num_iid = u"1500";
                      return BuildItemUpdate(c, item);
                    },
                    "taobao.item.update", true,
                    {{"num_iid", "1500"},
                     {"cid", "0"},
                     {"num", "0"},
                     {"postage_id", "0"},
                     {"auction_point", "0"},
                     {"valid_thru", "0"},
                     {"has_invoice", "false"},
                     {"has_warranty", "false"},
                     {"has_discount", "false"},
                     {"auto_repost", "false"},
                     {"has_showcase", "false"}}},
        BuilderCase{"ItemUpdateListing",
                    [](const TopCaller& c) { return BuildItemUpdateListing(c, u"1500", 0); },
                    "taobao.item.update.listing", true, {{"num_iid", "1500"}, {"num", "0"}}},
        BuilderCase{"ItemUpdateDelisting",
                    [](const TopCaller& c) { return BuildItemUpdateDelisting(c, u"1500"); },
                    "taobao.item.update.delisting", true, {{"num_iid", "1500"}}},
        BuilderCase{"ItemRecommendAdd",
                    [](const TopCaller& c) { return BuildItemRecommendAdd(c, u"1500"); },
                    "taobao.item.recommend.add", true, {{"num_iid", "1500"}}},
        BuilderCase{"ItemRecommendDelete",
                    [](const TopCaller& c) { return BuildItemRecommendDelete(c, u"1500"); },
                    "taobao.item.recommend.delete", true, {{"num_iid", "1500"}}},
        BuilderCase{"ItemJointImg",
                    [](const TopCaller& c) {
                      // An empty id is left out, position -1 is sent as given, and is_major 1 goes
                      // out as "true".
                      return BuildItemJointImg(c, u"1500", u"", -1, 1, u"i1/T1abc.jpg");
                    },
                    "taobao.item.joint.img", true,
                    {{"num_iid", "1500"},
                     {"position", "-1"},
                     {"is_major", "true"},
                     {"pic_path", "i1/T1abc.jpg"}}},
        BuilderCase{"ItemJointImgWithId",
                    [](const TopCaller& c) {
                      // With id "31", the id is sent, and is_major 2 goes out as "false".
                      return BuildItemJointImg(c, u"1500", u"31", 2, 2, u"i1/T1abc.jpg");
                    },
                    "taobao.item.joint.img", true,
                    {{"num_iid", "1500"},
                     {"id", "31"},
                     {"position", "2"},
                     {"is_major", "false"},
                     {"pic_path", "i1/T1abc.jpg"}}},
        BuilderCase{"ItemImgDelete",
                    [](const TopCaller& c) { return BuildItemImgDelete(c, u"31", u"1500"); },
                    "taobao.item.img.delete", true, {{"id", "31"}, {"num_iid", "1500"}}},
        BuilderCase{"ItemJointPropimg",
                    [](const TopCaller& c) {
                      // An empty id is left out, as with item.joint.img.
                      return BuildItemJointPropimg(c, u"1500", u"", u"1627207:28320", u"i2/p.jpg");
                    },
                    "taobao.item.joint.propimg", true,
                    {{"num_iid", "1500"}, {"properties", "1627207:28320"}, {"pic_path", "i2/p.jpg"}}},
        BuilderCase{"ItemPropimgDelete",
                    [](const TopCaller& c) { return BuildItemPropimgDelete(c, u"32", u"1500"); },
                    "taobao.item.propimg.delete", true, {{"id", "32"}, {"num_iid", "1500"}}},
        BuilderCase{"ItemSkuAddSendsPriceAsGiven",
                    [](const TopCaller& c) {
                      // SKU prices go out as given ("99.999"), unlike item prices, which are cut
                      // to two decimals.
                      return BuildItemSkuAdd(c, u"1500", u"1627207:28320", u"5", u"99.999", u"X");
                    },
                    "taobao.item.sku.add", true,
                    {{"num_iid", "1500"},
                     {"properties", "1627207:28320"},
                     {"quantity", "5"},
                     {"price", "99.999"},
                     {"outer_id", "X"}}},
        BuilderCase{"ItemSkuUpdate",
                    [](const TopCaller& c) {
                      // The empty outer_id is left out.
                      return BuildItemSkuUpdate(c, u"1500", u"1627207:28320", u"6", u"88", u"");
                    },
                    "taobao.item.sku.update", true,
                    {{"num_iid", "1500"},
                     {"properties", "1627207:28320"},
                     {"quantity", "6"},
                     {"price", "88"}}},
        BuilderCase{"ItemSkuDelete",
                    [](const TopCaller& c) {
                      // Quantity and price are sent alongside the properties when deleting.
                      return BuildItemSkuDelete(c, u"1500", u"1627207:28320", u"6", u"88");
                    },
                    "taobao.item.sku.delete", true,
                    {{"num_iid", "1500"},
                     {"properties", "1627207:28320"},
                     {"quantity", "6"},
                     {"price", "88"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- required values -------------------------------------------------------------------------

CTOPItem Without(void (*strip)(CTOPItem&)) {
  // Returns FullItem with one field removed by strip, so each item.add or item.update case lacks
  // exactly one value.
  CTOPItem item = FullItem();
  strip(item);
  return item;
}

// Each case leaves out one value its builder needs, and the builder must give an empty query
// instead of a request. For item.get, postage.get and itempropvalues.get, each of two values is
// needed on its own, and a numeric 0 (cid, num) counts as missing.
TEST(TopBuildersRequired, GiveAnEmptyQueryWhenARequiredValueIsMissing) {
  const struct {
    const char* what;
    std::function<tstring()> build;
  } cases[] = {
      {"item.get without num_iid",
       [] {
         return BuildItemGet(kBuilderCaller, {u"title", u"", u""});
       }},
      {"item.get without fields",
       [] {
         return BuildItemGet(kBuilderCaller, {u"", u"", u"1500"});
       }},
      {"items.search without fields", [] { return BuildItemsSearch(kBuilderCaller, tag_ItemsQuery{}); }},
      {"items.get without fields", [] { return BuildItemsGet(kBuilderCaller, tag_ItemsQuery{}); }},
      {"itemprops.get without cid",
       [] { return BuildItempropsGet(kBuilderCaller, tag_ItemPropsQuery{}); }},
      {"itempropvalues.get without fields",
       [] {
         return BuildItempropvaluesGet(kBuilderCaller, {u"", 16, u"", u""});
       }},
      {"itempropvalues.get without cid",
       [] {
         return BuildItempropvaluesGet(kBuilderCaller, {u"cid", 0, u"", u""});
       }},
      {"trade.fullinfo.get without tid", [] { return BuildTradeFullinfoGet(kBuilderCaller, u""); }},
      {"postage.get without id", [] { return BuildPostageGet(kBuilderCaller, u"", u"nick"); }},
      {"postage.get without nick", [] { return BuildPostageGet(kBuilderCaller, u"7", u""); }},
      {"sellercats.list.get without nick", [] { return BuildSellercatsListGet(kBuilderCaller, u""); }},
      {"items.download without approve_status",
       [] { return BuildItemsDownload(kBuilderCaller, tag_ItemsDownloadQuery{}); }},
      {"item.update without num_iid",
       [] { return BuildItemUpdate(kBuilderCaller, Without([](CTOPItem& i) { i.num_iid.clear(); })); }},
      {"item.add without cid",
       [] { return BuildItemAdd(kBuilderCaller, Without([](CTOPItem& i) { i.cid = 0; }), u""); }},
      {"item.add without num",
       [] { return BuildItemAdd(kBuilderCaller, Without([](CTOPItem& i) { i.num = 0; }), u""); }},
      {"item.add without price",
       [] { return BuildItemAdd(kBuilderCaller, Without([](CTOPItem& i) { i.price.clear(); }), u""); }},
      {"item.add without type",
       [] { return BuildItemAdd(kBuilderCaller, Without([](CTOPItem& i) { i.type.clear(); }), u""); }},
      {"item.add without stuff_status",
       [] {
         return BuildItemAdd(kBuilderCaller, Without([](CTOPItem& i) { i.stuff_status.clear(); }), u"");
       }},
      {"item.add without title",
       [] { return BuildItemAdd(kBuilderCaller, Without([](CTOPItem& i) { i.title.clear(); }), u""); }},
      {"item.add without desc",
       [] { return BuildItemAdd(kBuilderCaller, Without([](CTOPItem& i) { i.desc.clear(); }), u""); }},
      {"item.add without location.state",
       [] {
         return BuildItemAdd(kBuilderCaller, Without([](CTOPItem& i) { i.location_state.clear(); }), u"");
       }},
      {"item.add without location.city",
       [] {
         return BuildItemAdd(kBuilderCaller, Without([](CTOPItem& i) { i.location_city.clear(); }), u"");
       }},
  };
  // An exact empty string is required, not merely a query without the missing parameter.
  for (const auto& c : cases) EXPECT_EQ(c.build(), u"") << c.what;
}

TEST(TopBuildersRequired, ItemAddNeedsNothingElse) {
  // approve_status, freight_payer and the rest are the item check's business, not the builder's.
  CTOPItem item;
  // These nine values are the ones whose absence the previous test shows item.add refusing;
  // setting only them must be enough to build.
  item.cid = 16;
  item.num = 1;
  item.price = u"1";
  item.type = u"fixed";
  item.stuff_status = u"new";
  item.title = u"t";
  item.desc = u"d";
  item.location_state = u"s";
  item.location_city = u"c";
  EXPECT_NE(BuildItemAdd(kBuilderCaller, item, u""), u"");
}

}  // namespace
