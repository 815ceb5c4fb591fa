#pragma once
// Readers of the trade answers: one trade in full, the bought and sold trade lists, and the
// logistics orders.
#include "pelmora/answer_reading.h"
#include "shared/service_records.h"

namespace pelmora {

// "trade_fullinfo_get_response": the children of "trade" with every named field and its orders;
// 0x81010102 when there is no "trade".
ResultCode ReadTradeFullInfoAnswer(const AnswerNode* root, std::unique_ptr<TOPTrades>& trade);

// "trades_bought_get_response" and "trades_sold_get_response": the count and always a list, of
// the "trade" children of "trades", each with the fields a trade list carries.
ResultCode ReadTradesBoughtAnswer(const AnswerNode* root, CountedList<TOPTrades>& out);
ResultCode ReadTradesSoldAnswer(const AnswerNode* root, CountedList<TOPTrades>& out);

// "logistics_orders_get_response": the count and always a list, of the "shipping" children of
// "shippings".
ResultCode ReadLogisticsOrdersAnswer(const AnswerNode* root, CountedList<Shipping>& out);

}  // namespace pelmora
