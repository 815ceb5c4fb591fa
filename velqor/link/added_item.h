#pragma once
// The look for the item an add that got no answer may have made. The add went out (the record
// carries kGoodsAddSent) but the program stopped, died or lost the connection before the answer:
// the marketplace may hold the item or not. Before it adds again, the upload looks among the
// shop's items on sale and in stock for those titled as the add sent, and the store's rule
// (new_item_way.h, AddedItemCandidates) says which of them can be the add's. A download of the
// shop hands an item to such a record by the same rule (CGoodsDownloader).
#include "velqor/store/add_sent_values.h"
#include "velqor/store/goods_record.h"

// What the unanswered add of the record sent, and when: the values kept when it went, when they
// read whole. Otherwise (a record marked before they were kept, or their file damaged) what an add
// of the record sends now, by the path the settings choose (the publish form fills the new-item
// template's values where the template does not take the record's), at a time not known.
AddSentValues LostAddOf(const tag_TbGoods& goods, const tag_TbGoods* newItemTemplate);
