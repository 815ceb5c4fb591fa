/*
 * Reads the trade answers: one full trade, the bought and sold trade lists, and the logistics
 * orders list. A full trade and a listed trade use different rule tables and also gather their
 * orders differently. The full trade starts from the first "order" and follows its siblings, while
 * a listed trade takes every child of "orders". The counted readers put the answer's first
 * "total_results" beside the list. Every reader leaves its output untouched when the root name is
 * wrong or a number overflows.
 */
#include "pelmora/answer_trades.h"

namespace pelmora {
namespace {

using Order = TOPTrades::order;

// "pic_path" and "pic_url" both name the order's picture; the later one in the answer wins.
const FieldRule<Order> kOrderRules[] = {
    {u"num_iid", &Order::num_iid},
    {u"num", &Order::num},
    {u"title", &Order::title},
    {u"price", &Order::price},
    {u"pic_path", &Order::pic_path},
    {u"pic_url", &Order::pic_path},
    {u"refund_status", &Order::refund_status},
    {u"oid", &Order::oid},
    {u"total_fee", &Order::total_fee},
    {u"payment", &Order::payment},
    {u"discount_fee", &Order::discount_fee},
    {u"adjust_fee", &Order::adjust_fee},
    {u"status", &Order::status},
    {u"buyer_rate", &Order::buyer_rate},
    {u"seller_rate", &Order::seller_rate},
    {u"seller_type", &Order::seller_type},
};

// The full trade's orders: the first "order" below "orders" and every element after it on its
// level, whatever its name.
void ReadFullInfoOrders(TOPTrades& trade, const AnswerNode& orders) {
  // FirstBelow may find the first "order" at any depth below "orders", and the walk then stays on
  // that order's own level. For children [x, order A, y], A and y are read as orders and x is
  // skipped. With no "order" nothing is added, and a second "orders" element appends its orders to
  // those already read.
  for (const AnswerNode* order = FirstBelow(orders, u"order"); order; order = order->nextSibling.get())
    trade.orders.push_back(ReadRecord(*order, kOrderRules));
}

// A listed trade's orders: every child of "orders".
void ReadListedOrders(TOPTrades& trade, const AnswerNode& orders) {
  // Every child becomes an order whatever its name, so a non-order element here still yields a
  // record holding whatever of its children the order rules match.
  AppendEveryChild(trade.orders, &orders, RecordReader(kOrderRules));
}

// Every named field of a trade; "sid" and "snapshot_url" have no field and are skipped.
const FieldRule<TOPTrades> kFullTradeRules[] = {
    {u"seller_nick", &TOPTrades::seller_nick},
    {u"buyer_nick", &TOPTrades::buyer_nick},
    {u"title", &TOPTrades::title},
    {u"type", &TOPTrades::type},
    {u"created", &TOPTrades::created},
    {u"tid", &TOPTrades::tid},
    {u"shipping_type", &TOPTrades::shipping_type},
    {u"alipay_no", &TOPTrades::alipay_no},
    {u"payment", &TOPTrades::payment},
    {u"discount_fee", &TOPTrades::discount_fee},
    {u"adjust_fee", &TOPTrades::adjust_fee},
    {u"status", &TOPTrades::status},
    {u"seller_rate", &TOPTrades::seller_rate},
    {u"buyer_rate", &TOPTrades::buyer_rate},
    {u"trade_memo", &TOPTrades::trade_memo},
    {u"pay_time", &TOPTrades::pay_time},
    {u"end_time", &TOPTrades::end_time},
    {u"modified", &TOPTrades::modified},
    {u"buyer_obtain_point_fee", &TOPTrades::buyer_obtain_point_fee},
    {u"point_fee", &TOPTrades::point_fee},
    {u"real_point_fee", &TOPTrades::real_point_fee},
    {u"total_fee", &TOPTrades::total_fee},
    {u"post_fee", &TOPTrades::post_fee},
    {u"buyer_alipay_no", &TOPTrades::buyer_alipay_no},
    {u"receiver_name", &TOPTrades::receiver_name},
    {u"receiver_state", &TOPTrades::receiver_state},
    {u"receiver_city", &TOPTrades::receiver_city},
    {u"receiver_district", &TOPTrades::receiver_district},
    {u"receiver_address", &TOPTrades::receiver_address},
    {u"receiver_zip", &TOPTrades::receiver_zip},
    {u"receiver_mobile", &TOPTrades::receiver_mobile},
    {u"receiver_phone", &TOPTrades::receiver_phone},
    {u"consign_time", &TOPTrades::consign_time},
    {u"buyer_email", &TOPTrades::buyer_email},
    {u"seller_alipay_no", &TOPTrades::seller_alipay_no},
    {u"seller_mobile", &TOPTrades::seller_mobile},
    {u"seller_phone", &TOPTrades::seller_phone},
    {u"seller_name", &TOPTrades::seller_name},
    {u"seller_email", &TOPTrades::seller_email},
    {u"available_confirm_fee", &TOPTrades::available_confirm_fee},
    {u"has_post_fee", &TOPTrades::has_post_fee},
    {u"received_payment", &TOPTrades::received_payment},
    {u"cod_fee", &TOPTrades::cod_fee},
    {u"cod_status", &TOPTrades::cod_status},
    {u"timeout_action_time", &TOPTrades::timeout_action_time},
    {u"orders", &ReadFullInfoOrders},
    {u"is_3D", &TOPTrades::is_3D},
};

// A trade of the bought and sold lists carries fewer fields: no alipay numbers, memo, receiver
// phone, e-mail or seller contact.
const FieldRule<TOPTrades> kListedTradeRules[] = {
    {u"seller_nick", &TOPTrades::seller_nick},
    {u"buyer_nick", &TOPTrades::buyer_nick},
    {u"title", &TOPTrades::title},
    {u"type", &TOPTrades::type},
    {u"created", &TOPTrades::created},
    {u"tid", &TOPTrades::tid},
    {u"shipping_type", &TOPTrades::shipping_type},
    {u"payment", &TOPTrades::payment},
    {u"discount_fee", &TOPTrades::discount_fee},
    {u"adjust_fee", &TOPTrades::adjust_fee},
    {u"status", &TOPTrades::status},
    {u"seller_rate", &TOPTrades::seller_rate},
    {u"buyer_rate", &TOPTrades::buyer_rate},
    {u"pay_time", &TOPTrades::pay_time},
    {u"end_time", &TOPTrades::end_time},
    {u"modified", &TOPTrades::modified},
    {u"buyer_obtain_point_fee", &TOPTrades::buyer_obtain_point_fee},
    {u"point_fee", &TOPTrades::point_fee},
    {u"real_point_fee", &TOPTrades::real_point_fee},
    {u"total_fee", &TOPTrades::total_fee},
    {u"post_fee", &TOPTrades::post_fee},
    {u"receiver_name", &TOPTrades::receiver_name},
    {u"receiver_state", &TOPTrades::receiver_state},
    {u"receiver_city", &TOPTrades::receiver_city},
    {u"receiver_district", &TOPTrades::receiver_district},
    {u"receiver_address", &TOPTrades::receiver_address},
    {u"receiver_zip", &TOPTrades::receiver_zip},
    {u"receiver_mobile", &TOPTrades::receiver_mobile},
    {u"consign_time", &TOPTrades::consign_time},
    {u"received_payment", &TOPTrades::received_payment},
    {u"cod_fee", &TOPTrades::cod_fee},
    {u"cod_status", &TOPTrades::cod_status},
    {u"orders", &ReadListedOrders},
};

// Only these fifteen names are read from a "shipping"; any other child is skipped.
const FieldRule<Shipping> kShippingRules[] = {
    {u"tid", &Shipping::tid},
    {u"seller_nick", &Shipping::seller_nick},
    {u"buyer_nick", &Shipping::buyer_nick},
    {u"delivery_start", &Shipping::delivery_start},
    {u"delivery_end", &Shipping::delivery_end},
    {u"out_sid", &Shipping::out_sid},
    {u"item_title", &Shipping::item_title},
    {u"receiver_name", &Shipping::receiver_name},
    {u"status", &Shipping::status},
    {u"type", &Shipping::type},
    {u"freight_payer", &Shipping::freight_payer},
    {u"seller_confirm", &Shipping::seller_confirm},
    {u"company_name", &Shipping::company_name},
    {u"created", &Shipping::created},
    {u"modified", &Shipping::modified},
};

}  // namespace

ResultCode ReadTradeFullInfoAnswer(const AnswerNode* root, std::unique_ptr<TOPTrades>& trade) {
  // The first "trade" anywhere in the answer is read with the full rules. Without one, the answer
  // gives rc::kServiceError and `trade` is left as it was.
  return ReadRecordAnswer(root, u"trade_fullinfo_get_response", u"trade", RecordReader(kFullTradeRules), trade);
}

ResultCode ReadTradesBoughtAnswer(const AnswerNode* root, CountedList<TOPTrades>& out) {
  // Only children named "trade" of the first "trades" are read, using the listed rules. The list
  // exists even when "trades" is missing, and its total comes from "total_results", not from the
  // number of entries read.
  return ReadCountedNamedChildrenAnswer(root, u"trades_bought_get_response", u"trades", u"trade",
                                        RecordReader(kListedTradeRules), out);
}

ResultCode ReadTradesSoldAnswer(const AnswerNode* root, CountedList<TOPTrades>& out) {
  // Differs from the bought reader only in the root name it accepts.
  return ReadCountedNamedChildrenAnswer(root, u"trades_sold_get_response", u"trades", u"trade",
                                        RecordReader(kListedTradeRules), out);
}

ResultCode ReadLogisticsOrdersAnswer(const AnswerNode* root, CountedList<Shipping>& out) {
  // Shippings are the "shipping" children of "shippings"; a missing "shippings" gives an empty
  // list beside the count.
  return ReadCountedNamedChildrenAnswer(root, u"logistics_orders_get_response", u"shippings", u"shipping",
                                        RecordReader(kShippingRules), out);
}

}  // namespace pelmora
