#include "velqor/store/goods_ids.h"

#include <mutex>
#include <set>

#include "platform/format.h"
#include "velqor/store/goods_lists.h"

namespace {

std::mutex idMutex;
// Ids handed out and not yet behind the clock: a record made from one may not be in its
// account's list yet when the next id is asked for.
std::set<int64_t> handedOut;

}  // namespace

int64_t NewGoodsId(int64_t now, IGoodsAccount* account) {
  std::lock_guard<std::mutex> lock(idMutex);
  handedOut.erase(handedOut.begin(), handedOut.lower_bound(now));
  int64_t id = now;
  while (handedOut.count(id) != 0 || (account && account->HasGoodsNumber(id))) ++id;
  handedOut.insert(id);
  return id;
}

tag_TbGoods* CreateGoodsCopy(tag_TbGoods& source, int64_t now, const tag_PageLvColumnSet& keys,
                             IGoodsAccount* account) {
  if (!account) return nullptr;
  GetGoodsDesc(source);
  std::unique_ptr<tag_TbGoods> copy = CopyGoods(source);
  if (!copy) return nullptr;
  copy->title = platform::Format(u"新建：%s", source.title);
  copy->numIidNumber = NewGoodsId(now, account);
  copy->num_iid = platform::Format(u"%lld", copy->numIidNumber);
  copy->filedId.clear();  // the source's files are not the copy's
  copy->s_flags &= ~(kGoodsOnMarketplace | kGoodsAddSent);  // a new item, never sent
  copy->changeStamp = now;
  copy->uploadState = 1;
  account->CountNewGoods(*copy);
  if (copy->owner.empty()) copy->owner = account->Name();
  SaveGoods(*copy, keys);
  SaveGoodsDesc(*copy);
  // The pictures are shared with the source: the index must know the copy uses them too, or
  // deleting the source would delete them.
  if (IGoodsFilesHost* host = GoodsFilesHost())
    for (const tstring& id : GetGoodsPicIds(*copy)) host->AddPictureGoods(copy->num_iid, id);
  return account->AddGoods(std::move(copy));
}
