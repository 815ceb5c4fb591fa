#include "velqor/ui/workspace/delete_goods_job.h"

#include <algorithm>
#include <span>

#include "velqor/store/goods_store.h"
#include "velqor/ui/workspace/goods_list_feed.h"

void DeleteGoodsOfList(CGoodsStore& store, tag_TbUser* account, tag_TbGoods* record, CGoodsListFeed& feed) {
  // A record that is no longer the account's has nothing left to show. Its address is only
  // compared: the store finds it in the list, or not, under its lock.
  if (!store.RemoveGoods(account, record, true)) feed.RemoveGoodsRow(record);
}

void CDeleteGoodsJob::Run(IWait& wait, platform::Event& stop) {
  // A slice of records at a time: their files are deleted together, each folder flushed once for
  // the slice rather than once a file. The bar moves and a cancel is seen after each slice.
  constexpr size_t kSlice = 256;
  wait.SetRange(0, static_cast<int>(records_.size()), true);
  for (size_t start = 0; start < records_.size(); start += kSlice) {
    if (stop.IsSet()) return;
    const std::span<tag_TbGoods* const> slice =
        std::span<tag_TbGoods* const>(records_).subspan(start, std::min(kSlice, records_.size() - start));
    for (tag_TbGoods* gone : store_.RemoveManyGoods(account_, slice, true)) feed_.RemoveGoodsRow(gone);
    wait.SetPos(static_cast<int>(start + slice.size()));
  }
}
