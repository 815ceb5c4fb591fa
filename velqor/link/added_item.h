#pragma once
// Finding the item that an add which got no answer may have made. The add went out (the record
// carries kGoodsAddSent) but the program stopped, died or lost the connection before the answer:
// the marketplace may hold the item or not. Before it adds again, the upload looks among the
// shop's items (on sale and in stock) for one that the add made: an item with exactly the title,
// category, price and seller's code that an add of the record sends (through the gateway or the
// publish form, whichever the setting chose then), that no other record of the account names.
// Of several such items the newest (the highest id) is taken: the add was the record's last one.
#include "shared/service_records.h"
#include "velqor/store/goods_record.h"

// Whether the shop's item shows what an add sent (`sent`, the request): the same title, category,
// price (as an amount: "99" and "99.00" are one price) and seller's code (both empty counts as the
// same).
bool MayBeAddedItem(const CTOPItem& sent, const CTOPItem& item);
// The same for an add through the gateway, which sends the record's own values. The web publish
// form sends the new-item template's values where the template does not mark the record's.
bool MayBeAddedItem(const tag_TbGoods& goods, const CTOPItem& item);
