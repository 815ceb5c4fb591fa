#include "velqor/store/upload_merge.h"

#include <algorithm>
#include <list>

#include "platform/ini_file.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"

namespace {

// An entry of the replacement that is as the upload took it gets the entry the upload ended
// with (the same picture, property picture, SKU or video by `key`), or goes when the upload
// dropped it. Entries the replacement changed or added stay as they are.
template <typename Entry, typename Key>
bool TakeLearned(std::list<Entry>& current, const std::list<Entry>& before, const std::list<Entry>& after, Key key) {
  bool changed = false;
  for (auto it = current.begin(); it != current.end();) {
    if (std::find(before.begin(), before.end(), *it) == before.end()) {
      ++it;
      continue;
    }
    const auto learned = std::find_if(after.begin(), after.end(), [&](const Entry& e) { return key(e) == key(*it); });
    changed = true;
    if (learned == after.end()) {
      it = current.erase(it);
      continue;
    }
    *it = *learned;
    ++it;
  }
  return changed;
}

// The lists are parsed from copies: reading a list of `before` or `after` must not change them.
template <typename List>
List ListOf(const tag_TbGoods& record, List& (*parse)(tag_TbGoods&)) {
  tag_TbGoods copy = record;
  return parse(copy);
}

template <typename Value>
void TakeIfUnchanged(Value& current, const Value& before, const Value& after) {
  if (current == before) current = after;
}

int32_t ChangedStateOfNew(int32_t state) {
  switch (state) {
    case 1: return 6;
    case 2: return 7;
    case 3: return 8;
    default: return state;
  }
}

}  // namespace

void MergeUploadInto(tag_TbGoods& current, const tag_TbGoods& before, const tag_TbGoods& after) {
  const bool sameItem = platform::EqualsNoCaseAscii(current.num_iid, before.num_iid);
  if (sameItem) {
    current.num_iid = after.num_iid;
    current.numIidNumber = after.numIidNumber;
    current.filedId = after.filedId;
    const bool created = (after.s_flags & kGoodsOnMarketplace) && !(before.s_flags & kGoodsOnMarketplace);
    if (created) {
      current.s_flags |= kGoodsOnMarketplace;
      current.uploadState = ChangedStateOfNew(current.uploadState);
    }
  }

  if (current.list_time == before.list_time) SetGoodsField(kFieldListTime, after.list_time, current);
  if (current.delist_time == before.delist_time) SetGoodsField(kFieldDelistTime, after.delist_time, current);
  TakeIfUnchanged(current.postage_id, before.postage_id, after.postage_id);
  TakeIfUnchanged(current.seller_cids, before.seller_cids, after.seller_cids);

  const auto pictureKey = [](const tag_GoodsImg& p) { return p.localId.empty() ? u"@" + p.url : p.localId; };
  const auto propPictureKey = [](const tag_GoodsPropImg& p) { return p.properties + u"|" + p.localId; };
  const auto skuKey = [](const tag_GoodsSku& s) { return s.properties; };
  const auto videoKey = [](const tag_GoodsVideo& v) { return v.localId + u"|" + v.url; };
  if (TakeLearned(GoodsItemImgs(current), ListOf(before, &GoodsItemImgs), ListOf(after, &GoodsItemImgs), pictureKey))
    current.flags |= kGoodsItemImgsChanged;
  if (TakeLearned(GoodsPropImgs(current), ListOf(before, &GoodsPropImgs), ListOf(after, &GoodsPropImgs),
                  propPictureKey))
    current.flags |= kGoodsPropImgsChanged;
  if (TakeLearned(GoodsSkus(current), ListOf(before, &GoodsSkus), ListOf(after, &GoodsSkus), skuKey))
    current.flags |= kGoodsSkusChanged;
  if (TakeLearned(GoodsVideos(current), ListOf(before, &GoodsVideos), ListOf(after, &GoodsVideos), videoKey))
    current.flags |= kGoodsVideosChanged;
}
