// The trade answers (one trade in full, the bought and sold lists) and the logistics orders.
#include <gtest/gtest.h>

#include <string>

#include "pelmora/answer_trades.h"
#include "platform/codepage.h"
#include "test_answer_support.h"

namespace pelmora {
namespace {

using answer_test::Tree;
using answer_test::Wrap;

// Ties an element name to the TOPTrades text member it must land in, through a pointer to member,
// so one table drives both the XML that TradeElement writes and the checks in ExpectTradeFields.
struct TradeField {
  const char* name;
  // Read back as trade.*(f.member); every entry names a tstring member, so a single comparison
  // serves all of them.
  tstring TOPTrades::*member;
  // Whether a trade of the bought and sold lists carries it too.
  bool listed;
};

// Every named text of a trade.
const TradeField kTradeFields[] = {
    {"seller_nick", &TOPTrades::seller_nick, true},
    {"buyer_nick", &TOPTrades::buyer_nick, true},
    {"title", &TOPTrades::title, true},
    {"type", &TOPTrades::type, true},
    {"created", &TOPTrades::created, true},
    {"tid", &TOPTrades::tid, true},
    {"shipping_type", &TOPTrades::shipping_type, true},
    {"alipay_no", &TOPTrades::alipay_no, false},
    {"payment", &TOPTrades::payment, true},
    {"discount_fee", &TOPTrades::discount_fee, true},
    {"adjust_fee", &TOPTrades::adjust_fee, true},
    {"status", &TOPTrades::status, true},
    {"seller_rate", &TOPTrades::seller_rate, true},
    {"buyer_rate", &TOPTrades::buyer_rate, true},
    {"trade_memo", &TOPTrades::trade_memo, false},
    {"pay_time", &TOPTrades::pay_time, true},
    {"end_time", &TOPTrades::end_time, true},
    {"modified", &TOPTrades::modified, true},
    {"buyer_obtain_point_fee", &TOPTrades::buyer_obtain_point_fee, true},
    {"point_fee", &TOPTrades::point_fee, true},
    {"real_point_fee", &TOPTrades::real_point_fee, true},
    {"total_fee", &TOPTrades::total_fee, true},
    {"post_fee", &TOPTrades::post_fee, true},
    {"buyer_alipay_no", &TOPTrades::buyer_alipay_no, false},
    {"receiver_name", &TOPTrades::receiver_name, true},
    {"receiver_state", &TOPTrades::receiver_state, true},
    {"receiver_city", &TOPTrades::receiver_city, true},
    {"receiver_district", &TOPTrades::receiver_district, true},
    {"receiver_address", &TOPTrades::receiver_address, true},
    {"receiver_zip", &TOPTrades::receiver_zip, true},
    {"receiver_mobile", &TOPTrades::receiver_mobile, true},
    {"receiver_phone", &TOPTrades::receiver_phone, false},
    {"consign_time", &TOPTrades::consign_time, true},
    {"buyer_email", &TOPTrades::buyer_email, false},
    {"seller_alipay_no", &TOPTrades::seller_alipay_no, false},
    {"seller_mobile", &TOPTrades::seller_mobile, false},
    {"seller_phone", &TOPTrades::seller_phone, false},
    {"seller_name", &TOPTrades::seller_name, false},
    {"seller_email", &TOPTrades::seller_email, false},
    {"available_confirm_fee", &TOPTrades::available_confirm_fee, false},
    {"has_post_fee", &TOPTrades::has_post_fee, false},
    {"received_payment", &TOPTrades::received_payment, true},
    {"cod_fee", &TOPTrades::cod_fee, true},
    {"cod_status", &TOPTrades::cod_status, true},
    {"timeout_action_time", &TOPTrades::timeout_action_time, false},
    {"is_3D", &TOPTrades::is_3D, false},
};

// A trade element whose every field holds "v_" and its own name, with the two elements no field
// takes ("sid", "snapshot_url") among them.
std::string TradeElement(const std::string& orders) {
  // The two field-less elements come first, so the reader has to step past unknown children before
  // it reaches the named ones; ExpectTradeFields then checks that neither value turned up
  // anywhere.
  std::string xml = "<trade><sid>s_sid</sid><snapshot_url>http://snapshot.example/1</snapshot_url>";
  // Each value is "v_" followed by the element's own name, e.g. "<tid>v_tid</tid>", so a value
  // stored in the wrong member fails under that member's name instead of matching by chance.
  for (const TradeField& f : kTradeFields) xml += std::string("<") + f.name + ">v_" + f.name + "</" + f.name + ">";
  // The orders go last inside the trade, after every named field.
  return xml + orders + "</trade>";
}

// The UTF-16 form of the value TradeElement wrote for this entry, e.g. u"v_payment" for "payment".
tstring Expected(const TradeField& f) { return platform::Utf8ToUtf16(std::string("v_") + f.name); }

// listedOnly selects what the list readers promise: fields not marked listed must come back empty
// even though the XML held them.
void ExpectTradeFields(const TOPTrades& trade, bool listedOnly) {
  for (const TradeField& f : kTradeFields) {
    // Example: with listedOnly true, "alipay_no" (listed false) expects an empty text while "tid"
    // (listed true) expects u"v_tid"; with listedOnly false every entry expects its own value.
    const bool filled = !listedOnly || f.listed;
    EXPECT_EQ(trade.*(f.member), filled ? Expected(f) : tstring()) << f.name;
  }
  // The unnamed texts stay empty: "sid" and "snapshot_url" go nowhere.
  EXPECT_EQ(trade.reserved7, u"");
  EXPECT_EQ(trade.reserved36, u"");
}

// Two orders: the first carries every order field plus "sku_id", with pic_path before pic_url; the
// second holds only pic_url, pic_path and oid, in the reverse order, so together they show which
// picture element wins.
const char kOrders[] =
    "<orders><order><num_iid>16280093715</num_iid><num>2</num><title>连衣裙</title><price>129.00</price>"
    "<pic_path>/path.jpg</pic_path><pic_url>http://url.jpg</pic_url><refund_status>NO_REFUND</refund_status>"
    "<oid>9001</oid><total_fee>258.00</total_fee><payment>248.00</payment><discount_fee>10.00</discount_fee>"
    "<adjust_fee>0.00</adjust_fee><status>WAIT_SELLER_SEND_GOODS</status><buyer_rate>false</buyer_rate>"
    "<seller_rate>false</seller_rate><seller_type>C</seller_type><sku_id>31</sku_id></order>"
    "<order><pic_url>http://url2.jpg</pic_url><pic_path>/path2.jpg</pic_path><oid>9002</oid></order></orders>";

void ExpectOrders(const TOPTrades& trade) {
  // An ASSERT here returns from ExpectOrders only; the calling test goes on with its later checks.
  ASSERT_EQ(trade.orders.size(), 2u);
  const TOPTrades::order& first = trade.orders.front();
  EXPECT_EQ(first.num_iid, u"16280093715");
  EXPECT_EQ(first.num, u"2");
  EXPECT_EQ(first.title, u"连衣裙");
  EXPECT_EQ(first.price, u"129.00");
  EXPECT_EQ(first.pic_path, u"http://url.jpg");  // the later of pic_path and pic_url
  EXPECT_EQ(first.refund_status, u"NO_REFUND");
  EXPECT_EQ(first.oid, u"9001");
  EXPECT_EQ(first.total_fee, u"258.00");
  EXPECT_EQ(first.payment, u"248.00");
  EXPECT_EQ(first.discount_fee, u"10.00");
  EXPECT_EQ(first.adjust_fee, u"0.00");
  EXPECT_EQ(first.status, u"WAIT_SELLER_SEND_GOODS");
  EXPECT_EQ(first.buyer_rate, u"false");
  EXPECT_EQ(first.seller_rate, u"false");
  EXPECT_EQ(first.seller_type, u"C");
  EXPECT_EQ(first.reserved2, u"");  // "sku_id" has no field
  const TOPTrades::order& second = trade.orders.back();
  // Here pic_url comes first and pic_path last, so pic_path keeps "/path2.jpg": the member takes
  // whichever of the two elements is read last.
  EXPECT_EQ(second.pic_path, u"/path2.jpg");
  EXPECT_EQ(second.oid, u"9002");
  EXPECT_EQ(second.num_iid, u"");  // a fresh order each time
}

// The full reader on one answer that holds every named field, the two field-less elements and both
// orders.
TEST(TradeFullInfoAnswer, ReadsEveryNamedFieldAndSkipsSidAndSnapshot) {
  const auto tree = Tree(Wrap("trade_fullinfo_get_response", TradeElement(kOrders)));
  std::unique_ptr<TOPTrades> trade;
  // The reader takes the tree's root and fills the unique_ptr with the record it built.
  ASSERT_EQ(ReadTradeFullInfoAnswer(tree.get(), trade), rc::kOk);
  ASSERT_NE(trade, nullptr);
  ExpectTradeFields(*trade, false);
  ExpectOrders(*trade);
}

// Orders are gathered from the first "order" child onwards: the "note" before it is skipped, while
// the "extra" after it is taken as an order although its name differs.
TEST(TradeFullInfoAnswer, OrdersStartAtTheFirstOrderAndTakeEverythingAfterIt) {
  const auto tree = Tree(Wrap("trade_fullinfo_get_response",
                              "<trade><tid>1</tid><orders><note><oid>skipped</oid></note>"
                              "<order><oid>A</oid></order><extra><oid>B</oid></extra></orders></trade>"));
  std::unique_ptr<TOPTrades> trade;
  ASSERT_EQ(ReadTradeFullInfoAnswer(tree.get(), trade), rc::kOk);
  // Two, not three: "A" from the order and "B" from the extra element; the "skipped" oid under
  // note never becomes an order.
  ASSERT_EQ(trade->orders.size(), 2u);
  EXPECT_EQ(trade->orders.front().oid, u"A");
  EXPECT_EQ(trade->orders.back().oid, u"B");
}

// The response holds "trades" and no "trade" element.
TEST(TradeFullInfoAnswer, AnAnswerWithoutTradeIsAServiceErrorWithoutRecord) {
  const auto tree = Tree(Wrap("trade_fullinfo_get_response", "<trades/>"));
  std::unique_ptr<TOPTrades> trade;
  EXPECT_EQ(ReadTradeFullInfoAnswer(tree.get(), trade), rc::kServiceError);
  // On the error path the out pointer stays null, so no half-read record reaches the caller.
  EXPECT_EQ(trade, nullptr);
}

TEST(TradesListAnswer, ListedTradesCarryTheirFewerFieldsAndEveryChildOfOrders) {
  // Both list readers run over the same body, once for each root element.
  for (const char* root : {"trades_bought_get_response", "trades_sold_get_response"}) {
    // Inside "trades" a non-trade sibling sits between the two trades and must not become a
    // record; the second trade's orders start with a note, followed by an empty order.
    const auto tree = Tree(Wrap(root, "<total_results>12</total_results><trades>" + TradeElement(kOrders) +
                                          "<other><tid>x</tid></other>" +
                                          TradeElement("<orders><note><oid>N</oid></note><order/></orders>") +
                                          "</trades>"));
    CountedList<TOPTrades> out;
    // The root name picks the reader, so each reader gets the answer shaped for it.
    const ResultCode code = std::string(root) == "trades_bought_get_response" ? ReadTradesBoughtAnswer(tree.get(), out)
                                                                             : ReadTradesSoldAnswer(tree.get(), out);
    ASSERT_EQ(code, rc::kOk) << root;
    // total comes from total_results, not from the number of trades read: 12 here against 2
    // records.
    EXPECT_EQ(out.total, 12) << root;
    ASSERT_NE(out.list, nullptr);
    ASSERT_EQ(out.list->size(), 2u) << root;
    ExpectTradeFields(out.list->front(), true);
    ExpectOrders(out.list->front());
    // Unlike the full trade, every child of "orders" is an order, the one before "order" too.
    ASSERT_EQ(out.list->back().orders.size(), 2u);
    // The note's oid "N" shows that the list reader took the child before "order" as an order too.
    EXPECT_EQ(out.list->back().orders.front().oid, u"N");
  }
}

TEST(TradesListAnswer, NoTradesGivesAnEmptyListAndTheCount) {
  const auto tree = Tree(Wrap("trades_sold_get_response", "<total_results>0</total_results>"));
  CountedList<TOPTrades> out;
  // Preset, so the check shows the reader overwrote the count with total_results.
  out.total = 77;
  ASSERT_EQ(ReadTradesSoldAnswer(tree.get(), out), rc::kOk);
  EXPECT_EQ(out.total, 0);
  // Even with no trades, the reader hands out an allocated, empty list.
  ASSERT_NE(out.list, nullptr);
  EXPECT_TRUE(out.list->empty());
}

TEST(LogisticsOrdersAnswer, ReadsShippingChildrenOfShippings) {
  const char* names[] = {"tid",          "seller_nick",   "buyer_nick",   "delivery_start", "delivery_end",
                         "out_sid",      "item_title",    "receiver_name", "status",        "type",
                         "freight_payer", "seller_confirm", "company_name", "created",       "modified"};
  // Parallel to names: members[i] is where the value of names[i] must land.
  tstring Shipping::*members[] = {&Shipping::tid,          &Shipping::seller_nick,   &Shipping::buyer_nick,
                                  &Shipping::delivery_start, &Shipping::delivery_end, &Shipping::out_sid,
                                  &Shipping::item_title,   &Shipping::receiver_name, &Shipping::status,
                                  &Shipping::type,         &Shipping::freight_payer, &Shipping::seller_confirm,
                                  &Shipping::company_name, &Shipping::created,       &Shipping::modified};
  std::string shipping = "<shipping>";
  for (const char* n : names) shipping += std::string("<") + n + ">v_" + n + "</" + n + ">";
  shipping += "</shipping>";
  // The first shipping fills every field, a "trade" sibling follows and must be skipped, and the
  // last shipping carries only a tid.
  const auto tree = Tree(Wrap("logistics_orders_get_response", "<total_results>31</total_results><shippings>" +
                                                                   shipping + "<trade><tid>x</tid></trade>" +
                                                                   "<shipping><tid>2</tid></shipping></shippings>"));
  CountedList<Shipping> out;
  ASSERT_EQ(ReadLogisticsOrdersAnswer(tree.get(), out), rc::kOk);
  // The count comes from total_results, 31 here, while only two records are read.
  EXPECT_EQ(out.total, 31);
  ASSERT_NE(out.list, nullptr);
  ASSERT_EQ(out.list->size(), 2u);
  for (size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(out.list->front().*members[i], platform::Utf8ToUtf16(std::string("v_") + names[i])) << names[i];
  EXPECT_EQ(out.list->back().tid, u"2");
  // The second shipping starts from an empty record instead of inheriting the first one's
  // seller_nick.
  EXPECT_EQ(out.list->back().seller_nick, u"");
}

}  // namespace
}  // namespace pelmora
