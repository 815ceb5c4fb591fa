/*
 * The per-record rules that batch jobs apply to a goods record: title and description edits,
 * price, quantity, postage, shop folders, listing time and the upload state a change leads to.
 * Each rule changes fields and flags in place; description and SKU edits go through the store's
 * helpers so that the change flags tell what must be written.
 */
#include "velqor/ui/batch/batch_rules.h"

#include "velqor/foundation/text_fields.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/editor/sku_quantity_rule.h"

void ApplyTitleFix(tag_TbGoods& record, tstring_view prefix, tstring_view suffix) {
  record.title = tstring(prefix) + record.title + tstring(suffix);
}

void ApplyTitleReplace(tag_TbGoods& record, tstring_view find, tstring_view replacement) {
  record.title = ReplaceAll(record.title, find, replacement);
}

void ApplyPrice(tag_TbGoods& record, const PriceChange& change) {
  // The record's own price changes even when it has no SKUs.
  record.price = ApplyPriceOperation(record.price, change.operation, change.operand);
  // Read before GoodsSkus, which parses the list when needed, to tell whether it was parsed only
  // for this change.
  const bool wasParsed = record.flags & kGoodsSkusParsed;
  GoodsSkuList& skus = GoodsSkus(record);
  if (skus.empty()) return;
  for (tag_GoodsSku& sku : skus) sku.price = ApplyPriceOperation(sku.price, change.operation, change.operand);
  // Without this flag the changed SKU prices would not count as a change.
  record.flags |= kGoodsSkusChanged;
  FlushSkus(record);
  if (!wasParsed) {
    // The list was parsed only for this change: its text now holds it, the chain goes again.
    const tstring text = record.skus;
    // The text is copied first because the call is passed the record along with the text.
    ReplaceGoodsListText(record, kFieldSkus, text);
  }
}

bool ApplyAmount(tag_TbGoods& record, const AmountChange& change) {
  // The bool is the SKU rule's: false when the record's SKUs kept their quantity, which AmountJob
  // counts.
  return CSkuQuantityRule::ApplyBatchQuantity(record,
                                              ApplyAmountOperation(record.num, change.operation, change.operand));
}

void ApplyPostage(tag_TbGoods& record, const PostageFees& fees) {
  // With the template cleared, the three fees set here are the ones that apply, paid by the buyer.
  record.postage_id = 0;
  record.post_fee = fees.post;
  record.express_fee = fees.express;
  record.ems_fee = fees.ems;
  record.freight_payer = u"buyer";
}

void ClearShopDirs(tag_TbGoods& record) { record.seller_cids.clear(); }

void ApplyListTime(tag_TbGoods& record, int64_t listTime, tag_TbUser* account) {
  SetGoodsField(kFieldListTime, FormatTime(listTime), record);
  // A timed record goes on sale; the account's counters follow through SetApproveStatusCounted.
  SetApproveStatusCounted(record, u"onsale", account);
}

void ApplyDescription(tag_TbGoods& record, tstring_view html) {
  record.desc = html;
  // Marking it loaded keeps the new text from being replaced by a later read from the file.
  record.flags |= kGoodsDescLoaded | kGoodsDescChanged;
}

namespace {

// The description as read from its file; nothing when it could not be read.
const CSharedText* ReadableDesc(tag_TbGoods& record) {
  // The description is fetched before the flag is tested, because fetching is what loads it.
  const CSharedText& desc = GetGoodsDesc(record);
  return (record.flags & kGoodsDescLoaded) ? &desc : nullptr;
}

}  // namespace

bool ApplyDescReplace(tag_TbGoods& record, tstring_view find, tstring_view replacement) {
  const CSharedText* desc = ReadableDesc(record);
  // An unreadable description is left alone rather than replaced by an edit of empty text.
  if (!desc) return false;
  ApplyDescription(record, ReplaceAll(*desc, find, replacement));
  return true;
}

bool ApplyDescFix(tag_TbGoods& record, tstring_view prefix, tstring_view suffix) {
  const CSharedText* desc = ReadableDesc(record);
  if (!desc) return false;
  ApplyDescription(record, tstring(prefix) + *desc + tstring(suffix));
  return true;
}

std::optional<int32_t> StateAfterBatch(int32_t state) {
  // Failed new records become new again; failed changed, in-step and in-stock records become
  // changed; new, changed and any other state do not move.
  switch (state) {
    case kUploadNewFailed: return kUploadNew;
    case kUploadChangedFailed:
    case kUploadInStep:
    case kUploadInStock: return kUploadChanged;
    default: return std::nullopt;
  }
}
