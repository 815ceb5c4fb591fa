#pragma once
// Finding the item that an add which got no answer may have made. The add went out (the record
// carries kGoodsAddSent) but the program stopped, died or lost the connection before the answer:
// the marketplace may hold the item or not. Before it adds again, the upload looks among the
// shop's items (on sale and in stock) for one that the add made: an item with exactly the title,
// category, price and seller's code that the add sent (kept on disk when it went,
// add_sent_values.h, since the seller may have changed the record since) or that an add of the
// record as it is now sends (through the gateway or the publish form), that no other record of
// the account names. Of several such items the newest (the highest id) is taken: the add was the
// record's last one. A download of the shop that meets such an item hands it to the record the
// same way (UnansweredAddOf).
#include <span>
#include <vector>

#include "shared/service_records.h"
#include "velqor/store/accounts.h"
#include "velqor/store/goods_record.h"

// What the look compares of an add through the gateway, which sends the record's own values; and
// of a shop's item as a downloaded record holds it.
CTOPItem AddedItemValues(const tag_TbGoods& goods);
// Whether the shop's item shows what an add sent (`sent`, the request): the same title, category,
// price (as an amount: "99" and "99.00" are one price) and seller's code (both empty counts as the
// same).
bool MayBeAddedItem(const CTOPItem& sent, const CTOPItem& item);
// What an unanswered add of the record may have sent: the values kept when it went (when they read
// whole), the record's own (the gateway), and what the publish form sends from the new-item
// template (when there is one). Empty when the record could not be copied for the form.
std::vector<CTOPItem> MayHaveSent(const tag_TbGoods& goods, const tag_TbGoods* newItemTemplate);
// Whether the shop's item shows any of them.
bool MayBeAddedItem(std::span<const CTOPItem> sent, const CTOPItem& item);
// The record of the account with an unanswered add (its mark on, not on the marketplace) that may
// have made the shop's item `item` (MayHaveSent, MayBeAddedItem): the first one listed; null when
// none. The pointer is only a hint: the account may lose the record once the lock is let go.
tag_TbGoods* UnansweredAddOf(tag_TbUser& account, const CTOPItem& item, const tag_TbGoods* newItemTemplate);
