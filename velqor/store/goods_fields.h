#pragma once
// The goods record's fields by id (90 to 146) and by key, the way every other part of the program
// reads and sets them. Ids 92 to 99 name no field.
#include "shared/tstring.h"
#include "velqor/foundation/typed_value.h"
#include "velqor/store/goods_record.h"

enum GoodsFieldId : int {
  kFieldSFlags = 90,
  kFieldOwner = 91,  // read only
  kFieldNumIid = 100,
  kFieldCid = 101,
  kFieldHasDiscount = 102,
  kFieldHasInvoice = 103,
  kFieldHasWarranty = 104,
  kFieldHasShowcase = 105,
  kFieldAutoRepost = 106,
  kFieldIsVirtual = 107,
  kFieldIsTaobao = 108,
  kFieldIsEx = 109,
  kFieldIs3d = 110,
  kFieldOneStation = 111,
  kFieldPostageId = 112,
  kFieldProductId = 113,
  kFieldAuctionPoint = 114,
  kFieldNum = 115,
  kFieldValidThru = 116,
  kFieldIid = 117,
  kFieldTitle = 118,
  kFieldType = 119,
  kFieldSellerCids = 120,
  kFieldProps = 121,
  kFieldInputPids = 122,
  kFieldInputStr = 123,
  kFieldDesc = 124,
  kFieldPicUrl = 125,
  kFieldListTime = 126,
  kFieldDelistTime = 127,
  kFieldStuffStatus = 128,
  kFieldLocationState = 129,
  kFieldLocationCity = 130,
  kFieldPrice = 131,
  kFieldPostFee = 132,
  kFieldExpressFee = 133,
  kFieldEmsFee = 134,
  kFieldFreightPayer = 135,
  kFieldModified = 136,
  kFieldIncrement = 137,
  kFieldApproveStatus = 138,
  kFieldPropertyAlias = 139,
  kFieldSkus = 140,
  kFieldVideos = 141,
  kFieldPropImgs = 142,
  kFieldItemImgs = 143,
  kFieldOuterId = 144,
  kFieldFailedReason = 145,
  kFieldFlagTaobao = 146,
};

inline constexpr int kFirstGoodsField = kFieldSFlags;
inline constexpr int kLastGoodsField = kFieldFlagTaobao;

// The field id of a key ("num_iid", "has_showcase", ...), ignoring letter case; 0 for an unknown
// key. The owner (91) has no key.
int FindGoodsFieldId(tstring_view key);

// Fills `value` for ids 90, 91 and 100 to 146: 90, 101, 112 to 116 and 146 as numbers, 102 to 111
// as flags, the rest as text pointing into the record. A list text is brought up to date with its
// changed chain first, and `desc` is loaded from its file first. False, with `value` untouched,
// for any other id.
bool GetGoodsField(int id, tag_TbGoods& record, tag_GoodsValue& value);

// Sets one field from a text (an empty text clears a text field and gives 0 or false otherwise).
// Numbers are read as the C library's decimal conversion does; a flag is true for "true" in any
// letter case or a nonzero number.
//   num_iid: when the record already has another id (letter case not counting), its files are
//     moved to the new name first (RenameGoodsFiles); when that is refused (another record holds
//     the id, or it is no id) the id stays as it was and the result is false. A move the disk
//     would not take does not stop the record from taking the id: its files keep the old one
//     (`filedId`) and move at its next save.
//   desc: marks the description loaded, not changed (a caller that changes it sets both bits).
//   list_time, delist_time, modified: the parsed date (or seconds) follows the text.
//   the five list texts: a parsed chain is dropped, changes not yet written into the text with
//     it, so the new text stands.
// False for ids that name no settable field (91 to 99 and outside 90 to 146).
bool SetGoodsField(int id, tstring_view text, tag_TbGoods& record);
