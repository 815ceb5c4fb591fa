#pragma once
// Readers of the shop answers: a seller's shop and the shop window's free places.
#include "pelmora/answer_reading.h"
#include "shared/service_records.h"

namespace pelmora {

// "shop_get_response": the children of "shop"; 0x81010102 when there is no "shop".
ResultCode ReadShopAnswer(const AnswerNode* root, std::unique_ptr<TaobaoShop>& shop);

// "shop_remainshowcase_get_response": when a "shop" exists, the number of the first
// "remain_count" of the answer; otherwise 0x81010102 and `count` untouched.
ResultCode ReadRemainShowcaseAnswer(const AnswerNode* root, int32_t& count);

}  // namespace pelmora
