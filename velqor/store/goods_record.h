#pragma once
// tag_TbGoods: one item ("goods") of an account's local store. Every marketplace field is kept as
// text or number (the field table is in goods_fields.h, reached by id or key), plus five encoded
// lists (goods_lists.h), the description, and the bookkeeping of the store and the upload queue.
//
// A record has no lock of its own. Records in an account's goods list are shared by the
// user-interface thread, the manager thread and jobs; editors work on copies (CopyGoods) and hand
// the result back to the store.
#include <cstdint>
#include <memory>

#include "shared/tstring.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/shared_text.h"
#include "velqor/store/goods_list_nodes.h"

// Bits of tag_TbGoods::flags.
inline constexpr uint32_t kGoodsDescLoaded = 0x1;        // `desc` holds the description (maybe none)
inline constexpr uint32_t kGoodsDescChanged = 0x2;       // `desc` is to be written to its file
inline constexpr uint32_t kGoodsItemImgsParsed = 0x10;
inline constexpr uint32_t kGoodsPropImgsParsed = 0x20;
inline constexpr uint32_t kGoodsVideosParsed = 0x40;
inline constexpr uint32_t kGoodsSkusParsed = 0x80;
inline constexpr uint32_t kGoodsItemImgsChanged = 0x100;  // the chain is newer than its text
inline constexpr uint32_t kGoodsPropImgsChanged = 0x200;
inline constexpr uint32_t kGoodsVideosChanged = 0x400;
inline constexpr uint32_t kGoodsSkusChanged = 0x800;
inline constexpr uint32_t kGoodsMainPicParsed = 0x1000;
inline constexpr uint32_t kGoodsMainPicChanged = 0x10000;

// Bits of tag_TbGoods::s_flags: the item exists on the marketplace; an add of the item may be there
// and its answer is unknown (the program stopped or died, the connection broke): the next upload
// looks for the item it may have made before it adds (new_item_way.h). Other bits are kept as read.
inline constexpr int32_t kGoodsOnMarketplace = 0x1;
inline constexpr int32_t kGoodsAddSent = 0x2;

// Members are named after the goods file's keys where they hold a field. A store holds many of
// these: the texts are shared ones (CSharedText: one pointer each, the texts that goods have in
// common kept once), and the parsed lists are made only when a list is first needed.
struct tag_TbGoods {
  // The program clock at the record's last change in this run; 0 for a record just read. A
  // stamped record's goods file is written soon after the change and again at exit. Never stored.
  int64_t changeStamp = 0;
  // Changed since its files were last written whole (StampGoods sets it, a save that wrote the
  // files clears it): the timed save and the end of a job write such records, and a record whose
  // write failed keeps it, so a later save tries again. Never stored.
  bool unsaved = false;
  // Names the record's last stamp in this run, drawn from one counter for all records: a write of a
  // snapshot taken at another serial does not make the record saved. Never stored.
  uint32_t changeSerial = 0;
  int32_t uploadState = 0;  // `flagtaobao`: 0 none, 1 to 8 the upload states
  uint32_t flags = 0;       // kGoods* bits above
  int32_t s_flags = 0;
  int64_t numIidNumber = 0;  // `num_iid` read as a number
  SystemTime listTime;       // `list_time` parsed
  SystemTime delistTime;     // `delist_time` parsed

  // The parsed lists (goods_lists.h); each valid only while its parsed bit is set.
  CGoodsChains chains;

  CSharedText owner;         // the name of the account that holds the record; empty for none
  // The num_iid its files still have on disk, when the record took another id since and the move
  // of its files could not be made then (the disk refused the write): its next save moves them.
  // Empty while the files are under `num_iid`. Never stored.
  CSharedText filedId;
  int64_t modifiedTime = 0;  // `modified` read as local time, seconds since 1970
  CSharedText failed_reason;  // the error text of the last failed upload
  int32_t cid = 0;

  bool has_discount = false;
  bool has_invoice = false;
  bool has_warranty = false;
  bool has_showcase = false;
  bool auto_repost = false;
  bool is_virtual = false;
  bool is_taobao = false;
  bool is_ex = false;
  bool is_3d = false;
  bool one_station = false;

  int32_t postage_id = 0;
  int32_t product_id = 0;
  int32_t auction_point = 0;
  int32_t num = 0;
  int32_t valid_thru = 0;

  CSharedText iid;
  CSharedText num_iid;  // decimal digits: the marketplace's item id, or a local one before upload
  CSharedText title;
  CSharedText type;
  CSharedText seller_cids;
  CSharedText props;
  CSharedText input_pids;
  CSharedText input_str;
  CSharedText desc;     // valid only while kGoodsDescLoaded is set (GetGoodsDesc)
  CSharedText pic_url;  // the encoded lists: valid while their changed bit is clear
  CSharedText list_time;
  CSharedText delist_time;
  CSharedText stuff_status;
  CSharedText location_0_state;
  CSharedText location_0_city;
  CSharedText price;
  CSharedText post_fee;
  CSharedText express_fee;
  CSharedText ems_fee;
  CSharedText freight_payer;
  CSharedText modified;
  CSharedText increment;
  CSharedText approve_status;
  CSharedText property_alias;
  CSharedText outer_id;
  CSharedText skus;
  CSharedText videos;
  CSharedText prop_imgs;
  CSharedText item_imgs;
};

// Marks the record changed now: the change stamp becomes the program clock and the record is
// unsaved until its files are written (GoodsMayBeUnsaved then holds until a timed save ran).
void StampGoods(tag_TbGoods& record);
// True when a record may have been stamped since the last call of TakeUnsavedHint.
bool GoodsMayBeUnsaved();
// Reads and clears that hint; a save that leaves records unsaved sets it again (SetUnsavedHint).
bool TakeUnsavedHint();
void SetUnsavedHint();

// A copy to edit or to store anew: every field, the owner and the stamp; no `failed_reason`, no
// parsed chains (changed lists are written into the copy's texts, the source is not touched), and
// `modifiedTime` 0. The copy holds the description, marked loaded and changed, when the source
// holds one; otherwise it reads it from the file on first use.
std::unique_ptr<tag_TbGoods> CopyGoods(const tag_TbGoods& record);
// A copy that stands for the record as it is (the upload's copy, a copy for another thread): as
// CopyGoods, but `failed_reason`, `modifiedTime` and the description's marks stay the record's.
std::unique_ptr<tag_TbGoods> CopyGoodsAsIs(const tag_TbGoods& record);
