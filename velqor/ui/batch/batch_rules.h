#pragma once
// What each batch adjustment does to one goods record, without widgets. The batch jobs
// (batch_jobs.h) walk the selected records of the store and call one of these per record; the
// records are the store's own, changed in place.
#include <cstdint>
#include <optional>

#include "shared/tstring.h"
#include "velqor/store/goods_record.h"
#include "velqor/ui/batch/batch_money.h"

struct tag_TbUser;

// `title` = prefix + title + suffix.
void ApplyTitleFix(tag_TbGoods& record, tstring_view prefix, tstring_view suffix);
// Every occurrence of `find` in `title` replaced.
void ApplyTitleReplace(tag_TbGoods& record, tstring_view find, tstring_view replacement);

struct PriceChange {
  BatchOperation operation = BatchOperation::kAdd;
  DecimalOperand operand;
};
// The price and every SKU's price changed alike (SKU list written back as text).
void ApplyPrice(tag_TbGoods& record, const PriceChange& change);

struct AmountChange {
  BatchOperation operation = BatchOperation::kAdd;
  int32_t operand = 0;
};
// `num` alone; SKU quantities stay. Goods whose SKUs carry quantities are counted by them and
// keep their `num` (CSkuQuantityRule): false for those.
bool ApplyAmount(tag_TbGoods& record, const AmountChange& change);

struct PostageFees {
  tstring post;
  tstring express;
  tstring ems;
};
// The buyer pays the given fees; no postage template.
void ApplyPostage(tag_TbGoods& record, const PostageFees& fees);
void ClearShopDirs(tag_TbGoods& record);
// On sale from `listTime` (local time), counted so in `account` (SetApproveStatusCounted).
void ApplyListTime(tag_TbGoods& record, int64_t listTime, tag_TbUser* account);

// The description replaced, and marked loaded and changed.
void ApplyDescription(tag_TbGoods& record, tstring_view html);
// The description (read from its file first) with `find` replaced, or with the prefix and suffix
// around it. A description that cannot be read is left alone: nothing is written over a text
// that was not seen. True when the record was changed.
bool ApplyDescReplace(tag_TbGoods& record, tstring_view find, tstring_view replacement);
bool ApplyDescFix(tag_TbGoods& record, tstring_view prefix, tstring_view suffix);

// The upload state a record takes when the batch dialog is left after a change, so that it is
// uploaded again: 3 gives 1, 8 gives 6 (failures forgotten), 4 and 5 give 6; others stay (none).
std::optional<int32_t> StateAfterBatch(int32_t state);
