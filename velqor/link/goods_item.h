#pragma once
// An item reference as a listing or a search returns it: enough to show it, to decide whether it
// is fetched, and to fetch it. A downloader pairs it with the local record it replaces and the
// record fetched for it.
#include <cstdint>
#include <memory>

#include "shared/tstring.h"
#include "velqor/store/goods_record.h"

struct tag_GoodsItem {
  int64_t numIid = 0;       // parsed from numIidText
  int32_t num = 0;          // item count
  tstring nick;
  tstring title;
  tstring numIidText;
  tstring delistTime;       // as the marketplace gives it
  int32_t volume = 0;       // sales volume
  tstring price;
  int32_t onSale = 0;       // 1 when the reference came from an on-sale listing
  tstring created;          // when the marketplace made the item, as its fetched answer gave it
  tag_TbGoods* replaces = nullptr;         // the local record this item replaces; not owned
  std::unique_ptr<tag_TbGoods> fetched;    // the record fetched for it
};
