/*
 * Keeps an upload's progress on the caller's record alone: the add is always allowed and marked
 * before it is sent, and the answered id is taken afterwards.
 */
#include "velqor/link/upload_progress.h"

#include "velqor/store/goods_fields.h"
#include "velqor/store/upload_states.h"

bool CRecordOnlyProgress::BeforeAdd(tag_TbGoods& goods, const CTOPItem& /*sent*/, tstring& /*reason*/) {
  goods.s_flags |= kGoodsAddSent;
  return true;
}

bool CRecordOnlyProgress::ItemCreated(tag_TbGoods& goods, tstring_view numIid) {
  // A record that refuses the id is not taken onto the marketplace.
  if (!SetGoodsField(kFieldNumIid, numIid, goods)) return false;
  TakeMarketplaceItem(goods);
  return true;
}
