#pragma once
// A goods record's five lists as chains. Each list is parsed from its text on first use (its
// parsed bit is then set), changed through the chain (its changed bit is then set), and written
// back into its text when the text is needed: reading the field, saving, copying.
//
//   item_imgs  chains.itemImgs  kGoodsItemImgsParsed  kGoodsItemImgsChanged
//   prop_imgs  chains.propImgs  kGoodsPropImgsParsed  kGoodsPropImgsChanged
//   videos     chains.videos    kGoodsVideosParsed    kGoodsVideosChanged
//   skus       chains.skus      kGoodsSkusParsed      kGoodsSkusChanged
//   pic_url    chains.mainPics  kGoodsMainPicParsed   kGoodsMainPicChanged
//
// A caller that changes entries of a chain in place sets the list's changed bit itself.
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/store/goods_list_nodes.h"
#include "velqor/store/goods_record.h"

// The record's chains, parsed from the texts when needed.
GoodsImgList& GoodsItemImgs(tag_TbGoods& record);
GoodsPropImgList& GoodsPropImgs(tag_TbGoods& record);
GoodsVideoList& GoodsVideos(tag_TbGoods& record);
GoodsSkuList& GoodsSkus(tag_TbGoods& record);
GoodsImgList& GoodsMainPics(tag_TbGoods& record);

// When the list's changed bit is set: its text becomes the chain's encoding (without the export
// flag) and the bit is cleared.
void FlushItemImgs(tag_TbGoods& record);
void FlushPropImgs(tag_TbGoods& record);
void FlushVideos(tag_TbGoods& record);
void FlushSkus(tag_TbGoods& record);
void FlushPicUrl(tag_TbGoods& record);

// The same, for the list of a field id (125, 140 to 143); other ids do nothing.
void FlushGoodsList(tag_TbGoods& record, int fieldId);
// The text of a list field as a flush would leave it, without changing the record (the record's
// own text, shared, when its chain holds no newer changes).
CSharedText CurrentGoodsListText(const tag_TbGoods& record, int fieldId);
// Whether that text is still `text` itself (the same shared copy, not merely equal), looked at
// without copying it.
bool GoodsListTextIs(const tag_TbGoods& record, int fieldId, const CSharedText& text);
// Replaces a list field's text (125, 140 to 143); a parsed chain is dropped with its changes, so
// the chain is read from the new text on next use. False for other ids.
bool ReplaceGoodsListText(tag_TbGoods& record, int fieldId, CSharedText text);

// Append an entry to the list (parsed first when needed) and set its changed bit. An entry that
// the list's text cannot carry (FitsListText, goods_list_text.h) is refused: false, nothing
// changed. Whoever changes the texts of an entry in place keeps them within the same rule, or
// the entry is left out when the list is written.
bool AddGoodsItemImg(tag_TbGoods& record, tstring_view localId, int64_t id, int32_t position, tstring_view url);
bool AddGoodsPropImg(tag_TbGoods& record, tstring_view url, int64_t id, int32_t position, tstring_view localId,
                     tstring_view properties);
bool AddGoodsVideo(tag_TbGoods& record, tstring_view localId, int64_t recordId, int64_t videoId, tstring_view url);
bool AddGoodsSku(tag_TbGoods& record, tstring_view price, int32_t quantity, tstring_view outerId,
                 tstring_view properties, int64_t skuId);
// The main-picture list becomes one entry with the local id and the address (ids and position
// 0); its changed bit is set. Refused (false, the list as it was) for an entry its text cannot
// carry.
bool SetGoodsMainPic(tag_TbGoods& record, tstring_view localId, tstring_view url);

// Remove the entry (by address) from the record's list, parsed first when needed, and set the
// list's changed bit so the text follows. False, with nothing changed, when the entry is not in
// the list. The entry is freed: the caller's pointer is no longer valid.
bool RemoveGoodsItemImg(tag_TbGoods& record, const tag_GoodsImg* node);
bool RemoveGoodsSku(tag_TbGoods& record, const tag_GoodsSku* node);
bool RemoveGoodsPropImg(tag_TbGoods& record, const tag_GoodsPropImg* node);

// Take out and return the first entry of a chain with those properties (letter case not
// counting) or at that position; nothing when there is none. The chain's record bits are the
// caller's to keep right.
std::optional<tag_GoodsPropImg> TakePropImgByProps(tstring_view properties, GoodsPropImgList& chain);
std::optional<tag_GoodsImg> TakeItemImgByPosition(int32_t position, GoodsImgList& chain);

// The local picture ids of the item pictures and then of the property pictures, in list order,
// each of exactly 32 characters (the ids the picture index holds for the record).
std::vector<tstring> GetGoodsPicIds(tag_TbGoods& record);
// The same ids, read from the record as it stands without parsing its lists into it: a walk over
// every record of the store leaves them as it found them.
std::vector<tstring> PeekGoodsPicIds(const tag_TbGoods& record);
// The same ids from the two list texts as the record would hold them (CurrentGoodsListText),
// without copying them: appended to `ids` as parts of the texts, valid while the texts are held.
void AppendGoodsPicIds(tstring_view itemImgs, tstring_view propImgs, std::vector<tstring_view>& ids);

// The distinct "pid:vid" pairs of all SKUs, each as "%d:%d;" in the order first met; pairs of two
// zeros are left out. Empty without pairs.
tstring CollectSkuProps(const GoodsSkuList& chain);
// `props` with the SKUs' pairs (CollectSkuProps) after it, joined by ";" unless `props` already
// ends with one; every pair held once, in the order first met: pairs `props` already holds are
// not added again, and a pair repeated in `props` is kept at its first place only. `props` as it
// is when that adds and drops nothing; the pairs alone when `props` is empty.
tstring GetPropsWithSkus(tag_TbGoods& record);
