/*
 * Carries into a replacement record what an upload learned, and a created item's ids into a record
 * saved from an older copy. Each list kind (pictures, property pictures, SKUs, videos) is parsed
 * from copies of the given records, its entries are matched by a key lambda, and a change to
 * `current`'s list sets that kind's changed flag in `current.flags`. Single fields follow one
 * rule: `current` takes `after`'s value only where it still equals `before`'s. In MergeUploadInto,
 * ids are taken only while `current` still names the item the upload started from.
 */
#include "velqor/store/upload_merge.h"

#include <algorithm>
#include <list>

#include "platform/ini_file.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/new_item_way.h"
#include "velqor/store/upload_states.h"

namespace {

// An entry of the replacement that is as the upload took it gets the entry the upload ended
// with (the same picture, property picture, SKU or video by `key`), or goes when the upload
// dropped it. Entries the replacement changed or added stay as they are.
template <typename Entry, typename Key>
bool TakeLearned(std::list<Entry>& current, const std::list<Entry>& before, const std::list<Entry>& after, Key key) {
  // An entry of `current` counts as untouched when it equals an entry of `before`, and it is
  // matched in `after` by key, first match. For example, with current {A, B2}, before {A, B, C}
  // and after {A'}, A becomes A', B2 stays and nothing else changes. The result is true whenever
  // an untouched entry was found, even when A' equals A.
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

// Entries of `current` that the marketplace does not know yet (`unknown`) take the marketplace's
// id and address from the entry of `listed` with the same key, when that one went up (`upped`);
// the others stay as they are.
template <typename Entry, typename Key, typename Unknown, typename Upped, typename Take>
bool TakeIdsByKey(std::list<Entry>& current, const std::list<Entry>& listed, Key key, Unknown unknown, Upped upped,
                  Take take) {
  // Entries already equal to the listed one are skipped, so the result is true only when something
  // was copied.
  bool changed = false;
  for (Entry& entry : current) {
    if (!unknown(entry)) continue;
    const auto same = std::find_if(listed.begin(), listed.end(), [&](const Entry& e) { return key(e) == key(entry); });
    if (same == listed.end() || !upped(*same) || *same == entry) continue;
    take(entry, *same);
    changed = true;
  }
  return changed;
}

// The lists are parsed from copies: reading a list of `before` or `after` must not change them.
template <typename List>
List ListOf(const tag_TbGoods& record, List& (*parse)(tag_TbGoods&)) {
  // The parse functions take a non-const record, so a copy keeps the source records as they were.
  tag_TbGoods copy = record;
  return parse(copy);
}

template <typename Value>
void TakeIfUnchanged(Value& current, const Value& before, const Value& after) {
  // Equality alone decides, so a value the replacement set back to the old one also takes the
  // upload's.
  if (current == before) current = after;
}

}  // namespace

namespace {

// A picture without a local id is keyed by its address with "@" before it.
const auto kPictureKey = [](const tag_GoodsImg& p) { return p.localId.empty() ? u"@" + p.url : p.localId; };
// Property pictures are keyed by their property pairs and local id, SKUs by their property pairs,
// and videos by local id and address together.
const auto kPropPictureKey = [](const tag_GoodsPropImg& p) { return p.properties + u"|" + p.localId; };
const auto kSkuKey = [](const tag_GoodsSku& s) { return s.properties; };
const auto kVideoKey = [](const tag_GoodsVideo& v) { return v.localId + u"|" + v.url; };

}  // namespace

void MergeCreatedItemInto(tag_TbGoods& current, const tag_TbGoods& listed) {
  NameItem(current, listed.num_iid, listed.filedId);

  // A picture's id alone does not tell: the marketplace lists the main picture without one.
  const auto pictureUnknown = [](const tag_GoodsImg& p) { return p.id == 0; };
  // A listed main picture counts as uploaded once it has an address, since its id may be 0.
  const auto pictureUpped = [](const tag_GoodsImg& p) { return !p.url.empty(); };
  const auto takePicture = [](tag_GoodsImg& to, const tag_GoodsImg& from) {
    to.id = from.id;
    to.url = from.url;
  };
  if (TakeIdsByKey(GoodsItemImgs(current), ListOf(listed, &GoodsItemImgs), kPictureKey, pictureUnknown, pictureUpped,
                   takePicture))
    current.flags |= kGoodsItemImgsChanged;
  const auto propUnknown = [](const tag_GoodsPropImg& p) { return p.id == 0; };
  // A property picture counts as uploaded only with both an id and an address.
  const auto propUpped = [](const tag_GoodsPropImg& p) { return p.id != 0 && !p.url.empty(); };
  const auto takeProp = [](tag_GoodsPropImg& to, const tag_GoodsPropImg& from) {
    to.id = from.id;
    to.url = from.url;
  };
  if (TakeIdsByKey(GoodsPropImgs(current), ListOf(listed, &GoodsPropImgs), kPropPictureKey, propUnknown, propUpped,
                   takeProp))
    current.flags |= kGoodsPropImgsChanged;
  const auto skuUnknown = [](const tag_GoodsSku& s) { return s.skuId == 0; };
  const auto skuUpped = [](const tag_GoodsSku& s) { return s.skuId != 0; };
  const auto takeSku = [](tag_GoodsSku& to, const tag_GoodsSku& from) { to.skuId = from.skuId; };
  if (TakeIdsByKey(GoodsSkus(current), ListOf(listed, &GoodsSkus), kSkuKey, skuUnknown, skuUpped, takeSku))
    current.flags |= kGoodsSkusChanged;
  const auto videoUnknown = [](const tag_GoodsVideo& v) { return v.recordId == 0; };
  const auto videoUpped = [](const tag_GoodsVideo& v) { return v.recordId != 0; };
  const auto takeVideo = [](tag_GoodsVideo& to, const tag_GoodsVideo& from) {
    to.recordId = from.recordId;
    to.videoId = from.videoId;
  };
  if (TakeIdsByKey(GoodsVideos(current), ListOf(listed, &GoodsVideos), kVideoKey, videoUnknown, videoUpped, takeVideo))
    current.flags |= kGoodsVideosChanged;
}

void MergeUploadInto(tag_TbGoods& current, const tag_TbGoods& before, const tag_TbGoods& after) {
  // The item id is compared ignoring ASCII case, and ids are taken only when `current` still names
  // the upload's starting item.
  const bool sameItem = platform::EqualsNoCaseAscii(current.num_iid, before.num_iid);
  if (sameItem) {
    current.num_iid = after.num_iid;
    current.numIidNumber = after.numIidNumber;
    current.filedId = after.filedId;
    // The upload created the item only when `after` is on the marketplace and `before` was not.
    // TakeMarketplaceItem then turns the record into a change of that item.
    const bool created = (after.s_flags & kGoodsOnMarketplace) && !(before.s_flags & kGoodsOnMarketplace);
    if (created) TakeMarketplaceItem(current);
  }
  // Being on the marketplace clears the add-sent mark; otherwise the mark is only ever added from
  // `after`, never cleared here.
  if (current.s_flags & kGoodsOnMarketplace) current.s_flags &= ~kGoodsAddSent;
  else if (after.s_flags & kGoodsAddSent) current.s_flags |= kGoodsAddSent;

  // The times go through SetGoodsField instead of plain assignment.
  if (current.list_time == before.list_time) SetGoodsField(kFieldListTime, after.list_time, current);
  if (current.delist_time == before.delist_time) SetGoodsField(kFieldDelistTime, after.delist_time, current);
  TakeIfUnchanged(current.postage_id, before.postage_id, after.postage_id);
  TakeIfUnchanged(current.seller_cids, before.seller_cids, after.seller_cids);
  TakeIfUnchanged(current.approve_status, before.approve_status, after.approve_status);

  if (TakeLearned(GoodsItemImgs(current), ListOf(before, &GoodsItemImgs), ListOf(after, &GoodsItemImgs), kPictureKey))
    current.flags |= kGoodsItemImgsChanged;
  if (TakeLearned(GoodsPropImgs(current), ListOf(before, &GoodsPropImgs), ListOf(after, &GoodsPropImgs),
                  kPropPictureKey))
    current.flags |= kGoodsPropImgsChanged;
  if (TakeLearned(GoodsSkus(current), ListOf(before, &GoodsSkus), ListOf(after, &GoodsSkus), kSkuKey))
    current.flags |= kGoodsSkusChanged;
  if (TakeLearned(GoodsVideos(current), ListOf(before, &GoodsVideos), ListOf(after, &GoodsVideos), kVideoKey))
    current.flags |= kGoodsVideosChanged;
}

void TakeListingStateSetMeanwhile(tag_TbGoods& uploaded, const tag_TbGoods& before, const tag_TbGoods& current) {
  // The copy takes the new state only when `current` changed it since `before` and the upload left
  // it unchanged.
  if (current.approve_status == before.approve_status || uploaded.approve_status != before.approve_status) return;
  uploaded.approve_status = current.approve_status;
  // At most one of "onsale" and "instock" matches, and any other status text leaves uploadState
  // unchanged.
  for (const bool onSale : {true, false})
    if (platform::EqualsNoCaseAscii(current.approve_status, onSale ? u"onsale" : u"instock"))
      uploaded.uploadState = StateForShopListing(uploaded.uploadState, onSale);
}
