#pragma once
// Readers of the place answers: the marketplace's areas and the seller's delivery addresses.
#include "pelmora/answer_reading.h"
#include "shared/service_records.h"

namespace pelmora {

// "areas_get_response": always a list, of every child of "areas".
ResultCode ReadAreasAnswer(const AnswerNode* root, AnswerList<TOPArea>& areas);

// "shipping_addresses_get_response": always a list, of the "shipping_address" children of
// "shipping_addresss" (sic: the service's own spelling).
ResultCode ReadShippingAddressesAnswer(const AnswerNode* root, AnswerList<TOPShippingAddress>& addresses);

}  // namespace pelmora
