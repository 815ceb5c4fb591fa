#pragma once
// Emptying a list of item references, as the downloads and the collect command do once they are
// through with it. An entry owns its texts and the record fetched for it, so the list's own
// clearing frees everything; the local record an entry replaces belongs to the account and stays.
#include <concepts>

#include "velqor/link/goods_item.h"

template <typename List>
  requires std::same_as<typename List::value_type, tag_GoodsItem>
void FreeGoodsItems(List& list) {
  list.clear();
}
