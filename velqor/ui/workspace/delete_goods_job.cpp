#include "velqor/ui/workspace/delete_goods_job.h"

#include <algorithm>

#include "velqor/store/goods_store.h"
#include "velqor/ui/workspace/goods_list_feed.h"

void DeleteGoodsOfList(CGoodsStore& store, tag_TbUser* account, tag_TbGoods* record, CGoodsListFeed& feed) {
  // A record that is no longer the account's has nothing left to show. Its address is only
  // compared: the store finds it in the list, or not, under its lock.
  if (!store.RemoveGoods(account, record, true)) feed.RemoveGoodsRow(record);
}

void CDeleteGoodsJob::Run(IWait& wait, platform::Event& stop) {
  const int count = static_cast<int>(records_.size());
  wait.SetRange(0, count, true);
  // The bar moves in steps of half a percent: each report is a call to the window.
  const int step = std::max(1, count / 200);
  for (int i = 0; i < count; ++i) {
    if (stop.IsSet()) return;
    DeleteGoodsOfList(store_, account_, records_[size_t(i)], feed_);
    if ((i + 1) % step == 0 || i + 1 == count) wait.SetPos(i + 1);
  }
}
