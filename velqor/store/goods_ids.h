#pragma once
// New local goods ids, and a record copied as a new local item.
#include <cstdint>
#include <memory>

#include "shared/tstring.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_record.h"

// The current account, as these operations reach it; the goods store implements it.
class IGoodsAccount {
 public:
  virtual tstring Name() = 0;
  // True when a record of the account has this num_iid number. Searched under the account's
  // goods lock, taken for this call only.
  virtual bool HasGoodsNumber(int64_t id) = 0;
  // Counts a new record into the account's counters and shows them.
  virtual void CountNewGoods(const tag_TbGoods& record) = 0;
  // Appends the record to the goods list with its files saved and adds its row to the list view;
  // returns the record, now the account's.
  virtual tag_TbGoods* AddGoods(std::unique_ptr<tag_TbGoods> record) = 0;

 protected:
  ~IGoodsAccount() = default;
};

// The smallest id from `now` (the program clock) on that no record of the account uses and that
// this process has not handed out before, so two records made at once never share an id (without
// an account only the second holds). Do not call with a goods lock held.
int64_t NewGoodsId(int64_t now, IGoodsAccount* account);

// A new local item from an existing one, appended to the account (the source, whose description
// is loaded into it, is one no other thread changes: a copy the store made, CopyUserGoods): the source's description
// loaded and copied, the title "新建：<title>", a new id, not on the marketplace, upload state 1,
// stamped `now`; counted, its goods and description files written, and its pictures entered in
// the picture index under the new id so they stay while either record uses them. The owner stays
// the source's, or becomes the account's when there is none. Returns the appended record; null
// without an account or when no copy can be made.
tag_TbGoods* CreateGoodsCopy(tag_TbGoods& source, int64_t now, const tag_PageLvColumnSet& keys,
                             IGoodsAccount* account);
