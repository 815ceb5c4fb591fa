/*
 * Keeps a goods record's five encoded list fields and their parsed chains in step, and derives
 * picture ids and property pairs from them. Each list is described by a ListSlot (text member,
 * chain member, parsed and changed bits, parse and format functions); VisitSlot picks the slot for
 * a field id, and the templates Parsed, Flush, Append and Remove work through it. A chain is
 * parsed from its text on first access, edits set its changed bit, and a flush or
 * CurrentGoodsListText turns a newer chain back into text. One chains object serves all five
 * lists, so replacing one text resets only that list, and the object is dropped once no list is
 * parsed. The rest reads 32-character local picture ids and merges SKU property pairs into
 * `props`.
 */
#include "velqor/store/goods_lists.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/format.h"
#include "platform/ini_file.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_list_text.h"

namespace {

// Where one list lives in the record and how its text is read and written.
template <typename Chain>
struct ListSlot {
  // The record member holding the list's encoded text; it is valid while the changed bit is clear.
  CSharedText tag_TbGoods::*text;
  Chain tag_GoodsChains::*chain;
  // Set once the chain holds the parse of the text; cleared when the text is replaced.
  uint32_t parsedBit;
  // Set by every edit made through this file; while it is set together with the parsed bit, the
  // text is stale.
  uint32_t changedBit;
  // Each format function writes without the export flag, so the text keeps the goods file's form.
  Chain (*parse)(tstring_view);
  tstring (*format)(const Chain&);
};

constexpr ListSlot<GoodsImgList> kItemImgs{
    &tag_TbGoods::item_imgs, &tag_GoodsChains::itemImgs, kGoodsItemImgsParsed, kGoodsItemImgsChanged,
    &ParseItemImgs, [](const GoodsImgList& chain) { return FormatItemImgs(chain, false); }};
constexpr ListSlot<GoodsPropImgList> kPropImgs{
    &tag_TbGoods::prop_imgs, &tag_GoodsChains::propImgs, kGoodsPropImgsParsed, kGoodsPropImgsChanged,
    &ParsePropImgs, [](const GoodsPropImgList& chain) { return FormatPropImgs(chain, false); }};
constexpr ListSlot<GoodsVideoList> kVideos{&tag_TbGoods::videos,  &tag_GoodsChains::videos, kGoodsVideosParsed,
                                           kGoodsVideosChanged,   &ParseVideos,             &FormatVideos};
constexpr ListSlot<GoodsSkuList> kSkus{
    &tag_TbGoods::skus, &tag_GoodsChains::skus, kGoodsSkusParsed, kGoodsSkusChanged,
    &ParseSkus,         [](const GoodsSkuList& chain) { return FormatSkus(chain, false); }};
// The main picture is encoded like the item pictures.
constexpr ListSlot<GoodsImgList> kMainPic{
    &tag_TbGoods::pic_url, &tag_GoodsChains::mainPics, kGoodsMainPicParsed, kGoodsMainPicChanged,
    &ParseItemImgs, [](const GoodsImgList& chain) { return FormatItemImgs(chain, false); }};

// Returns false, without calling `visit`, for any field id other than the five list fields.
template <typename Visit>
bool VisitSlot(int fieldId, Visit&& visit) {
  switch (fieldId) {
    case kFieldItemImgs: visit(kItemImgs); return true;
    case kFieldPropImgs: visit(kPropImgs); return true;
    case kFieldVideos: visit(kVideos); return true;
    case kFieldSkus: visit(kSkus); return true;
    case kFieldPicUrl: visit(kMainPic); return true;
    default: return false;
  }
}

// ReplaceGoodsListText drops the whole chains object only when none of these bits is left.
constexpr uint32_t kParsedBits =
    kGoodsItemImgsParsed | kGoodsPropImgsParsed | kGoodsVideosParsed | kGoodsSkusParsed | kGoodsMainPicParsed;

template <typename Chain>
Chain& Parsed(tag_TbGoods& record, const ListSlot<Chain>& slot) {
  Chain& chain = record.chains.Get().*slot.chain;
  // Parses only once: later calls return the chain as edited, even if the text is assigned
  // directly in the meantime.
  if (!(record.flags & slot.parsedBit)) {
    chain = slot.parse(record.*slot.text);
    record.flags |= slot.parsedBit;
  }
  return chain;
}

// Only a parsed chain is newer than its text; without one the text stands.
template <typename Chain>
bool ChainIsNewer(const tag_TbGoods& record, const ListSlot<Chain>& slot) {
  // Find is checked as well, so a chains object that has been dropped never counts as newer and is
  // never read.
  return (record.flags & slot.changedBit) && (record.flags & slot.parsedBit) && record.chains.Find();
}

// The parsed chain; only while its parsed bit is set.
template <typename Chain>
const Chain& ParsedChain(const tag_TbGoods& record, const ListSlot<Chain>& slot) {
  return record.chains.Find()->*slot.chain;
}

template <typename Chain>
void Flush(tag_TbGoods& record, const ListSlot<Chain>& slot) {
  // The changed bit is cleared even when nothing was written, because without a parsed chain the
  // text is already current.
  if (ChainIsNewer(record, slot)) record.*slot.text = slot.format(ParsedChain(record, slot));
  record.flags &= ~slot.changedBit;
}

// An entry the list's text cannot carry is refused: it would come back as another entry.
template <typename Chain, typename Node>
bool Append(tag_TbGoods& record, const ListSlot<Chain>& slot, Node node) {
  // The check comes before Parsed, so a refused entry neither parses the list nor sets any bit.
  if (!FitsListText(node)) return false;
  Parsed(record, slot).push_back(std::move(node));
  record.flags |= slot.changedBit;
  return true;
}

template <typename Chain, typename Node>
bool Remove(tag_TbGoods& record, const ListSlot<Chain>& slot, const Node* node) {
  Chain& chain = Parsed(record, slot);
  // Entries are matched by address, not by value, so only the caller's own entry is removed even
  // when equal entries exist.
  const auto found = std::find_if(chain.begin(), chain.end(), [&](const Node& entry) { return &entry == node; });
  if (found == chain.end()) return false;
  chain.erase(found);
  record.flags |= slot.changedBit;
  return true;
}

template <typename Chain, typename Match>
std::optional<typename Chain::value_type> Take(Chain& chain, Match&& match) {
  const auto found = std::find_if(chain.begin(), chain.end(), match);
  if (found == chain.end()) return std::nullopt;
  // The entry is moved out before erase, which destroys the element in the chain.
  typename Chain::value_type node = std::move(*found);
  chain.erase(found);
  return node;
}

}  // namespace

// Each accessor parses on first use and sets the parsed bit, so after that call the record is
// changed.
GoodsImgList& GoodsItemImgs(tag_TbGoods& record) { return Parsed(record, kItemImgs); }
GoodsPropImgList& GoodsPropImgs(tag_TbGoods& record) { return Parsed(record, kPropImgs); }
GoodsVideoList& GoodsVideos(tag_TbGoods& record) { return Parsed(record, kVideos); }
GoodsSkuList& GoodsSkus(tag_TbGoods& record) { return Parsed(record, kSkus); }
GoodsImgList& GoodsMainPics(tag_TbGoods& record) { return Parsed(record, kMainPic); }

void FlushItemImgs(tag_TbGoods& record) { Flush(record, kItemImgs); }
void FlushPropImgs(tag_TbGoods& record) { Flush(record, kPropImgs); }
void FlushVideos(tag_TbGoods& record) { Flush(record, kVideos); }
void FlushSkus(tag_TbGoods& record) { Flush(record, kSkus); }
void FlushPicUrl(tag_TbGoods& record) { Flush(record, kMainPic); }

void FlushGoodsList(tag_TbGoods& record, int fieldId) {
  VisitSlot(fieldId, [&](const auto& slot) { Flush(record, slot); });
}

CSharedText CurrentGoodsListText(const tag_TbGoods& record, int fieldId) {
  CSharedText text;
  VisitSlot(fieldId, [&](const auto& slot) {
    // For an unknown field id, `text` stays a default CSharedText.
    text = ChainIsNewer(record, slot) ? CSharedText(slot.format(ParsedChain(record, slot))) : record.*slot.text;
  });
  return text;
}

bool GoodsListTextIs(const tag_TbGoods& record, int fieldId, const CSharedText& text) {
  bool same = false;
  VisitSlot(fieldId, [&](const auto& slot) {
    // Comparing data pointers tells whether the copy is shared. A newer chain gives false, because
    // the text would be formatted again.
    same = !ChainIsNewer(record, slot) && (record.*slot.text).data() == text.data();
  });
  return same;
}

bool ReplaceGoodsListText(tag_TbGoods& record, int fieldId, CSharedText text) {
  return VisitSlot(fieldId, [&](const auto& slot) {
    record.*slot.text = std::move(text);
    // With the parsed bit cleared, the next Parsed call reads the new text. Clearing the changed
    // bit stops a stale chain from overwriting that text.
    record.flags &= ~(slot.parsedBit | slot.changedBit);
    // A record without parsed lists holds none.
    if (!(record.flags & kParsedBits)) record.chains.Drop();
    else if (record.chains.Find()) (record.chains.Get().*slot.chain).clear();
  });
}

bool AddGoodsItemImg(tag_TbGoods& record, tstring_view localId, int64_t id, int32_t position, tstring_view url) {
  return Append(record, kItemImgs, tag_GoodsImg{id, position, tstring(localId), tstring(url)});
}

bool AddGoodsPropImg(tag_TbGoods& record, tstring_view url, int64_t id, int32_t position, tstring_view localId,
                     tstring_view properties) {
  return Append(record, kPropImgs, tag_GoodsPropImg{id, position, tstring(url), tstring(properties), tstring(localId)});
}

bool AddGoodsVideo(tag_TbGoods& record, tstring_view localId, int64_t recordId, int64_t videoId, tstring_view url) {
  return Append(record, kVideos, tag_GoodsVideo{recordId, videoId, tstring(url), tstring(localId)});
}

bool AddGoodsSku(tag_TbGoods& record, tstring_view price, int32_t quantity, tstring_view outerId,
                 tstring_view properties, int64_t skuId) {
  return Append(record, kSkus, tag_GoodsSku{skuId, quantity, tstring(price), tstring(outerId), tstring(properties)});
}

bool SetGoodsMainPic(tag_TbGoods& record, tstring_view localId, tstring_view url) {
  // The main picture carries id 0 and position 0.
  tag_GoodsImg main{0, 0, tstring(localId), tstring(url)};
  // The fit is checked before the clear, so a refused picture leaves the old list in place; Append
  // checks again and sets the changed bit.
  if (!FitsListText(main)) return false;
  Parsed(record, kMainPic).clear();
  return Append(record, kMainPic, std::move(main));
}

bool RemoveGoodsItemImg(tag_TbGoods& record, const tag_GoodsImg* node) { return Remove(record, kItemImgs, node); }
bool RemoveGoodsSku(tag_TbGoods& record, const tag_GoodsSku* node) { return Remove(record, kSkus, node); }
bool RemoveGoodsPropImg(tag_TbGoods& record, const tag_GoodsPropImg* node) { return Remove(record, kPropImgs, node); }

std::optional<tag_GoodsPropImg> TakePropImgByProps(tstring_view properties, GoodsPropImgList& chain) {
  return Take(chain,
              [&](const tag_GoodsPropImg& node) { return platform::EqualsNoCaseAscii(node.properties, properties); });
}

std::optional<tag_GoodsImg> TakeItemImgByPosition(int32_t position, GoodsImgList& chain) {
  return Take(chain, [&](const tag_GoodsImg& node) { return node.position == position; });
}

namespace {

// Only local ids of exactly this many characters belong to the picture index; shorter or longer
// ones are skipped.
constexpr size_t kLocalPictureIdLength = 32;

std::vector<tstring> PicIdsOf(const GoodsImgList& items, const GoodsPropImgList& properties) {
  std::vector<tstring> ids;
  for (const tag_GoodsImg& node : items)
    if (node.localId.size() == kLocalPictureIdLength) ids.push_back(node.localId);
  for (const tag_GoodsPropImg& node : properties)
    if (node.localId.size() == kLocalPictureIdLength) ids.push_back(node.localId);
  return ids;
}

}  // namespace

std::vector<tstring> GetGoodsPicIds(tag_TbGoods& record) {
  // Both getters parse the two lists into the record and set their parsed bits, unlike
  // PeekGoodsPicIds.
  return PicIdsOf(GoodsItemImgs(record), GoodsPropImgs(record));
}

std::vector<tstring> PeekGoodsPicIds(const tag_TbGoods& record) {
  const CSharedText itemImgs = CurrentGoodsListText(record, kFieldItemImgs);
  const CSharedText propImgs = CurrentGoodsListText(record, kFieldPropImgs);
  std::vector<tstring_view> found;
  AppendGoodsPicIds(itemImgs, propImgs, found);
  return std::vector<tstring>(found.begin(), found.end());
}

void AppendGoodsPicIds(tstring_view itemImgs, tstring_view propImgs, std::vector<tstring_view>& ids) {
  // `first` marks where this call's ids begin, so the length filter never removes ids the caller
  // already had in `ids`.
  const size_t first = ids.size();
  AppendItemImgLocalIds(itemImgs, ids);
  AppendPropImgLocalIds(propImgs, ids);
  // Only local ids of a picture id's length are the index's.
  ids.erase(std::remove_if(ids.begin() + static_cast<std::ptrdiff_t>(first), ids.end(),
                           [](tstring_view localId) { return localId.size() != kLocalPictureIdLength; }),
            ids.end());
}

namespace {

using PropPair = std::pair<int64_t, int64_t>;

// Calls `use` with each non-empty ";"-separated piece of a properties text.
template <typename Use>
void ForEachPropPiece(tstring_view text, Use use) {
  while (!text.empty()) {
    // A missing ";" makes find return npos, and taking the minimum turns that into the text's end,
    // so the last piece needs no closing ";".
    const size_t end = std::min(text.find(u';'), text.size());
    const tstring_view piece = text.substr(0, end);
    // Removing end + 1 skips the ";" as well. For "1:2;;3:4" the pieces are "1:2", "" (skipped)
    // and "3:4".
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!piece.empty()) use(piece);
  }
}

// A "pid:vid" piece as its two numbers; none for a piece without ":".
std::optional<PropPair> ParsePropPair(tstring_view piece) {
  const size_t colon = piece.find(u':');
  if (colon == tstring_view::npos) return std::nullopt;
  // Each side goes through ParseDecimal64, so "a:b" gives {0, 0}, which SkuPairs then drops, and
  // "01:2" equals "1:2".
  return PropPair{ParseDecimal64(piece.substr(0, colon)), ParseDecimal64(piece.substr(colon + 1))};
}

// The distinct pairs of all SKUs in the order first met, pairs of two zeros left out.
std::vector<PropPair> SkuPairs(const GoodsSkuList& chain) {
  std::vector<PropPair> pairs;
  for (const tag_GoodsSku& sku : chain) {
    ForEachPropPiece(sku.properties, [&](tstring_view piece) {
      const std::optional<PropPair> pair = ParsePropPair(piece);
      if (!pair || (pair->first == 0 && pair->second == 0)) return;
      // Distinctness is found by a linear search, which keeps the order in which pairs were first
      // met.
      if (std::find(pairs.begin(), pairs.end(), *pair) == pairs.end()) pairs.push_back(*pair);
    });
  }
  return pairs;
}

// For example, {20000, 3} gives "20000:3;", closed by ";" so that pairs can be appended one after
// another.
tstring PairText(const PropPair& pair) { return platform::Format(u"%lld:%lld;", pair.first, pair.second); }

}  // namespace

tstring CollectSkuProps(const GoodsSkuList& chain) {
  tstring text;
  for (const PropPair& pair : SkuPairs(chain)) text += PairText(pair);
  return text;
}

tstring GetPropsWithSkus(tag_TbGoods& record) {
  // A downloaded item's props already holds its SKUs' pairs: each pair goes in once, or every
  // edit-and-upload round trip would add another copy of them.
  std::vector<PropPair> seenPairs;
  // These views point into record.props, which is not changed during the walk.
  std::vector<tstring_view> seenOthers;  // pieces that are no pair, compared as text
  tstring kept;
  bool repeated = false;
  ForEachPropPiece(record.props, [&](tstring_view piece) {
    const std::optional<PropPair> pair = ParsePropPair(piece);
    const bool seen = pair ? std::find(seenPairs.begin(), seenPairs.end(), *pair) != seenPairs.end()
                           : std::find(seenOthers.begin(), seenOthers.end(), piece) != seenOthers.end();
    if (seen) {
      repeated = true;
      return;
    }
    if (pair) seenPairs.push_back(*pair);
    else seenOthers.push_back(piece);
    if (!kept.empty()) kept += u';';
    kept += piece;
  });
  tstring added;
  // GoodsSkus parses the SKU list into the record, which is why the record is not const.
  for (const PropPair& pair : SkuPairs(GoodsSkus(record))) {
    if (std::find(seenPairs.begin(), seenPairs.end(), pair) != seenPairs.end()) continue;
    seenPairs.push_back(pair);
    added += PairText(pair);
  }
  // When nothing was repeated or added, the original text is returned, including any empty pieces
  // it holds.
  if (!repeated && added.empty()) return record.props;
  if (kept.empty()) return added;
  if (added.empty()) return record.props.ends_with(u';') ? kept + u";" : kept;
  // For example, props "1:2;5:6;1:2" with SKU properties "1:2;3:4" gives "1:2;5:6;3:4;".
  return kept + u";" + added;
}
