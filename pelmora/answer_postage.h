#pragma once
// Readers of the postage template answers: one template and the seller's templates.
#include "pelmora/answer_reading.h"
#include "shared/service_records.h"

namespace pelmora {

// "postage_get_response": the children of "postage"; 0x81010102 when there is no "postage".
ResultCode ReadPostageAnswer(const AnswerNode* root, std::unique_ptr<TOPPostage>& postage);

// "postages_get_response": always a list, of the "postage" children of "postages".
ResultCode ReadPostagesAnswer(const AnswerNode* root, AnswerList<TOPPostage>& postages);

}  // namespace pelmora
