#pragma once
// A downloaded marketplace item made into a goods record: its fields and lists copied, its
// pictures fetched into the picture store, and what sets the own shop's goods apart from goods
// collected from other sellers.
#include "shared/abort_handle.h"
#include "shared/service_records.h"
#include "velqor/store/accounts.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/picture_store.h"

struct DownloadedGoodsOptions {
  // The own shop's item: the marketplace's picture, SKU and video ids and addresses are kept.
  // Collected goods keep none of them, so that an upload creates them anew in the own shop.
  bool own = false;
  // Also the SKUs, the property pictures and the property aliases.
  bool saleProperties = false;
};

// Copies the item into the record: every field the item carries (texts only when not empty;
// the description always, marked loaded and changed), the SKUs and property aliases when asked,
// then the pictures. Each picture (the main one, the item pictures, with sale properties the
// property pictures, each video's picture) is downloaded into the picture store under the
// record's id text and added with its local picture id. True when every picture was had; at the
// first that could not be (a failed or stopped transfer) the rest are left out, its address goes
// into `failedPicture` (when given), and the record lacks pictures the item has: it must not
// replace a stored one.
bool ItemToGoods(tag_TbGoods& record, const CTOPItem& item, const DownloadedGoodsOptions& options,
                 CPictureStore& pictures, AbortHandle stop, tstring* failedPicture = nullptr);

// The own shop's goods: on the marketplace, in upload state 5 when they came from the in-stock
// listing, else 4.
void MarkOwnGoods(tag_TbGoods& record, bool stock);

// Goods collected from another seller become the account's local goods: its province and city
// (when it has them), no shop categories, no postage template, the fees 20, 10 and 30, in stock.
// The upload state stays as it is.
void MarkCollectedGoods(tag_TbGoods& record, const tag_TbUser* account);
