/*
 * Gives id-based and key-based access to the goods record's fields through one table, kFields.
 * Each row holds a key, a kind and a pointer to the member of that kind, at index id minus 90.
 * FieldOf turns an id into a row. GetGoodsField reads through the member pointer, and
 * SetGoodsField handles the fields that carry side effects before doing a plain typed write.
 * FindGoodsFieldId turns keys into ids through a hash map built once from the same table.
 */
#include "velqor/store/goods_fields.h"

#include <array>
#include <unordered_map>

#include "platform/ini_file.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/ini.h"
#include "velqor/foundation/numbers.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"

namespace {

// kNone marks the empty rows for ids 92 to 99, which FieldOf treats as no field.
enum class Kind { kNone, kNumber, kFlag, kText };

// One row of the field table: the key and the member that holds the value.
struct FieldDef {
  const char16_t* key = nullptr;
  Kind kind = Kind::kNone;
  // Only the pointer that matches the row's kind is set. The other two stay null.
  int32_t tag_TbGoods::*number = nullptr;
  bool tag_TbGoods::*flag = nullptr;
  CSharedText tag_TbGoods::*text = nullptr;
};

constexpr FieldDef Number(const char16_t* key, int32_t tag_TbGoods::*member) {
  return FieldDef{key, Kind::kNumber, member, nullptr, nullptr};
}
constexpr FieldDef Flag(const char16_t* key, bool tag_TbGoods::*member) {
  return FieldDef{key, Kind::kFlag, nullptr, member, nullptr};
}
constexpr FieldDef Text(const char16_t* key, CSharedText tag_TbGoods::*member) {
  return FieldDef{key, Kind::kText, nullptr, nullptr, member};
}

// Indexed by field id − 90; ids 92 to 99 are empty rows.
constexpr std::array<FieldDef, kLastGoodsField - kFirstGoodsField + 1> kFields = {
    Number(u"s_flags", &tag_TbGoods::s_flags),
    Text(nullptr, &tag_TbGoods::owner),
    FieldDef{}, FieldDef{}, FieldDef{}, FieldDef{}, FieldDef{}, FieldDef{}, FieldDef{}, FieldDef{},
    Text(u"num_iid", &tag_TbGoods::num_iid),
    Number(u"cid", &tag_TbGoods::cid),
    Flag(u"has_discount", &tag_TbGoods::has_discount),
    Flag(u"has_invoice", &tag_TbGoods::has_invoice),
    Flag(u"has_warranty", &tag_TbGoods::has_warranty),
    Flag(u"has_showcase", &tag_TbGoods::has_showcase),
    Flag(u"auto_repost", &tag_TbGoods::auto_repost),
    Flag(u"is_virtual", &tag_TbGoods::is_virtual),
    Flag(u"is_taobao", &tag_TbGoods::is_taobao),
    Flag(u"is_ex", &tag_TbGoods::is_ex),
    Flag(u"is_3d", &tag_TbGoods::is_3d),
    Flag(u"one_station", &tag_TbGoods::one_station),
    Number(u"postage_id", &tag_TbGoods::postage_id),
    Number(u"product_id", &tag_TbGoods::product_id),
    Number(u"auction_point", &tag_TbGoods::auction_point),
    Number(u"num", &tag_TbGoods::num),
    Number(u"valid_thru", &tag_TbGoods::valid_thru),
    Text(u"iid", &tag_TbGoods::iid),
    Text(u"title", &tag_TbGoods::title),
    Text(u"type", &tag_TbGoods::type),
    Text(u"seller_cids", &tag_TbGoods::seller_cids),
    Text(u"props", &tag_TbGoods::props),
    Text(u"input_pids", &tag_TbGoods::input_pids),
    Text(u"input_str", &tag_TbGoods::input_str),
    Text(u"desc", &tag_TbGoods::desc),
    Text(u"pic_url", &tag_TbGoods::pic_url),
    Text(u"list_time", &tag_TbGoods::list_time),
    Text(u"delist_time", &tag_TbGoods::delist_time),
    Text(u"stuff_status", &tag_TbGoods::stuff_status),
    Text(u"location_0_state", &tag_TbGoods::location_0_state),
    Text(u"location_0_city", &tag_TbGoods::location_0_city),
    Text(u"price", &tag_TbGoods::price),
    Text(u"post_fee", &tag_TbGoods::post_fee),
    Text(u"express_fee", &tag_TbGoods::express_fee),
    Text(u"ems_fee", &tag_TbGoods::ems_fee),
    Text(u"freight_payer", &tag_TbGoods::freight_payer),
    Text(u"modified", &tag_TbGoods::modified),
    Text(u"increment", &tag_TbGoods::increment),
    Text(u"approve_status", &tag_TbGoods::approve_status),
    Text(u"property_alias", &tag_TbGoods::property_alias),
    Text(u"skus", &tag_TbGoods::skus),
    Text(u"videos", &tag_TbGoods::videos),
    Text(u"prop_imgs", &tag_TbGoods::prop_imgs),
    Text(u"item_imgs", &tag_TbGoods::item_imgs),
    Text(u"outer_id", &tag_TbGoods::outer_id),
    Text(u"failed_reason", &tag_TbGoods::failed_reason),
    Number(u"flagtaobao", &tag_TbGoods::uploadState),
};

// For example, id 95 gives index 5, an empty row, so null. Id 147 is out of range, so null. Id 91
// gives the owner's text row.
const FieldDef* FieldOf(int id) {
  if (id < kFirstGoodsField || id > kLastGoodsField) return nullptr;
  const FieldDef& field = kFields[static_cast<size_t>(id - kFirstGoodsField)];
  return field.kind == Kind::kNone ? nullptr : &field;
}

// The five list texts are pic_url (125) and ids 140 to 143: skus, videos, prop_imgs and item_imgs.
bool IsListField(int id) {
  return id == kFieldPicUrl || (id >= kFieldSkus && id <= kFieldItemImgs);
}

// A new num_iid moves the record's files first; a refused move keeps the old id. The marketplace's
// id of an item is the record's whatever the disk says: a move the disk would not take is left to
// the record's next save.
bool SetNumIid(tstring_view text, tag_TbGoods& record) {
  // A record without an id yet, or one given the same id in another letter case, takes the text
  // without any file move.
  if (!record.num_iid.empty() && !platform::EqualsNoCaseAscii(record.num_iid, text)) {
    switch (RenameGoodsFiles(record, text)) {
      case GoodsFilesMove::kRefused:
        return false;
      case GoodsFilesMove::kNotWritten:
        // filedId keeps the name the files still carry. It is set only if empty, so a second
        // failed move keeps the first name on disk.
        if (record.filedId.empty()) record.filedId = record.num_iid;
        StampGoods(record);
        break;
      case GoodsFilesMove::kMoved:
        break;
    }
  }
  record.num_iid = CSharedText::Own(text);  // each record's own
  // The numeric form is kept in step with the text.
  record.numIidNumber = ParseDecimal64(text);
  return true;
}

}  // namespace

int FindGoodsFieldId(tstring_view key) {
  // Every row of every goods file is looked up here while the store loads: by hash, not by a
  // walk over the table.
  static const auto* const ids = [] {
    // Built on the first call only. Rows without a key, meaning the owner and the empty rows, are
    // left out, so those ids cannot be found by key.
    auto* map = new std::unordered_map<tstring_view, int, platform::NoCaseAsciiHash, platform::NoCaseAsciiEqual>();
    for (size_t i = 0; i < kFields.size(); ++i)
      if (kFields[i].key) map->emplace(kFields[i].key, kFirstGoodsField + static_cast<int>(i));
    return map;
  }();
  const auto found = ids->find(key);
  // 0 can serve as "unknown" because no field id is below 90.
  return found == ids->end() ? 0 : found->second;
}

bool GetGoodsField(int id, tag_TbGoods& record, tag_GoodsValue& value) {
  const FieldDef* field = FieldOf(id);
  if (!field) return false;
  switch (field->kind) {
    case Kind::kNumber:
      value.kind = tag_GoodsValue::kNumber;
      value.number = record.*field->number;
      return true;
    case Kind::kFlag:
      value.kind = tag_GoodsValue::kFlag;
      value.flag = record.*field->flag;
      return true;
    case Kind::kText:
      // List texts are brought up to date from their parsed chains before being read. The
      // description is read from its own file when it is not loaded yet.
      if (IsListField(id)) FlushGoodsList(record, id);
      if (id == kFieldDesc) GetGoodsDesc(record);
      value.kind = tag_GoodsValue::kText;
      value.text = record.*field->text;
      return true;
    case Kind::kNone:
      break;
  }
  return false;
}

bool SetGoodsField(int id, tstring_view text, tag_TbGoods& record) {
  const FieldDef* field = FieldOf(id);
  // The owner is read only, and ids with no row are refused before any special case runs.
  if (!field || id == kFieldOwner) return false;
  switch (id) {
    case kFieldNumIid:
      return SetNumIid(text, record);
    case kFieldDesc:
      record.desc = text;
      // Only the loaded bit is set, not the changed bit, so SaveGoodsDesc does not write it back.
      record.flags |= kGoodsDescLoaded;
      return true;
    case kFieldListTime:
      record.list_time = text;
      // The text and its parsed date are set together so they never disagree.
      record.listTime = ParseDateTime(text);
      return true;
    case kFieldDelistTime:
      record.delist_time = text;
      record.delistTime = ParseDateTime(text);
      return true;
    case kFieldOuterId:
      // The seller's code of the item: as a rule each record's own, like its id.
      record.outer_id = CSharedText::Own(text);
      return true;
    case kFieldModified:
      record.modified = text;
      record.modifiedTime = ParseDateTimeToTime(text);
      return true;
    default:
      break;
  }
  // List fields have the text kind, so they must be caught here. Otherwise the generic text write
  // would leave the parsed chain standing.
  if (IsListField(id)) return ReplaceGoodsListText(record, id, text);
  switch (field->kind) {
    case Kind::kNumber:
      record.*field->number = TextToInt(text);
      return true;
    case Kind::kFlag:
      // ParseTrueFalse gives a number, and any nonzero result counts as true.
      record.*field->flag = ParseTrueFalse(text) != 0;
      return true;
    case Kind::kText:
      record.*field->text = text;
      return true;
    case Kind::kNone:
      break;
  }
  return false;
}
