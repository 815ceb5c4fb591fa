/*
 * Reads the area list and the delivery addresses into lists of records; each address's "location"
 * child is flattened into four location_ fields.
 */
#include "pelmora/answer_places.h"

namespace pelmora {
namespace {

const FieldRule<TOPArea> kAreaRules[] = {
    {u"id", &TOPArea::id},
    {u"type", &TOPArea::type},
    {u"name", &TOPArea::name},
    {u"parent_id", &TOPArea::parent_id},
    {u"zip", &TOPArea::zip},
};

// Each part is the first match anywhere below "location", and a missing one becomes an empty text.
void ReadAddressLocation(TOPShippingAddress& address, const AnswerNode& location) {
  address.location_address = AnswerText(FirstBelow(location, u"address"));
  address.location_city = AnswerText(FirstBelow(location, u"city"));
  address.location_district = AnswerText(FirstBelow(location, u"district"));
  address.location_zip = AnswerText(FirstBelow(location, u"zip"));
}

const FieldRule<TOPShippingAddress> kAddressRules[] = {
    {u"address_id", &TOPShippingAddress::address_id},
    {u"receiver_name", &TOPShippingAddress::receiver_name},
    {u"mobile", &TOPShippingAddress::mobile},
    {u"is_default", &TOPShippingAddress::is_default},
    {u"location", &ReadAddressLocation},
};

}  // namespace

// Unlike the addresses, areas take every child of "areas" whatever its name, and a missing "areas"
// still gives an empty list rather than none.
ResultCode ReadAreasAnswer(const AnswerNode* root, AnswerList<TOPArea>& areas) {
  return ReadAnswer(root, u"areas_get_response", [&](const AnswerNode& answer) {
    auto list = std::make_unique<std::list<TOPArea>>();
    AppendEveryChild(*list, FirstInAnswer(answer, u"areas"), RecordReader(kAreaRules));
    areas = std::move(list);
    return rc::kOk;
  });
}

ResultCode ReadShippingAddressesAnswer(const AnswerNode* root, AnswerList<TOPShippingAddress>& addresses) {
  // The container name must match the answer letter for letter; any other spelling finds nothing
  // and yields an empty list.
  return ReadNamedChildrenAnswer(root, u"shipping_addresses_get_response", u"shipping_addresss", u"shipping_address",
                                 RecordReader(kAddressRules), addresses);
}

}  // namespace pelmora
