/*
 * Builds the display texts of one goods row from a record. CurrentCellSource hands out a shared
 * lookup object holding the goods dictionary and the category names by id, rebuilt only when the
 * resource manager returns a different dictionary or category table. BuildGoodsRow asks
 * MakeCellText for each column's text, which either points at text the record or the lookups hold
 * or formats a new string. It then packs those texts with the title into one CGoodsRowTexts
 * buffer: a two-unit head, the 32-bit end of each part, then the texts back to back. Title and
 * Cell read that buffer by offset.
 */
#include "velqor/ui/workspace/goods_row_data.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/format.h"
#include "velqor/store/goods_fields.h"

namespace {

// The dictionary entry whose text a field's code shows.
tstring_view DictEntryOf(int fieldId) {
  // Only these four fields go through the dictionary; an empty entry sends MakeCellText on to the
  // field's own text.
  switch (fieldId) {
    case kFieldType: return u"AuctionType";
    case kFieldStuffStatus: return u"TB_StuffStatus";
    case kFieldFreightPayer: return u"ShippingOption";
    case kFieldApproveStatus: return u"PutStore";
    default: return {};
  }
}

// A list text whose chain holds changes not yet written into it is shown as it stands: bringing
// it up to date would change the record, which belongs to whoever reports it.
std::optional<tstring_view> StoredListText(int fieldId, const tag_TbGoods& record) {
  // A list field returns its stored text only while its change flag is set; nullopt makes
  // MakeCellText read the field through GetGoodsField instead.
  switch (fieldId) {
    case kFieldPicUrl: return (record.flags & kGoodsMainPicChanged) ? std::optional<tstring_view>(record.pic_url) : std::nullopt;
    case kFieldSkus: return (record.flags & kGoodsSkusChanged) ? std::optional<tstring_view>(record.skus) : std::nullopt;
    case kFieldVideos: return (record.flags & kGoodsVideosChanged) ? std::optional<tstring_view>(record.videos) : std::nullopt;
    case kFieldPropImgs:
      return (record.flags & kGoodsPropImgsChanged) ? std::optional<tstring_view>(record.prop_imgs) : std::nullopt;
    case kFieldItemImgs:
      return (record.flags & kGoodsItemImgsChanged) ? std::optional<tstring_view>(record.item_imgs) : std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace

GoodsCellKind CellKindOf(int fieldId) {
  switch (fieldId) {
    case kFieldNumIid:
    case kFieldIid:
      return GoodsCellKind::kIcon;
    case kFieldNum:
    case kFieldValidThru:
      return GoodsCellKind::kNumber;
    default:
      return GoodsCellKind::kText;
  }
}

// names_ keeps views into the rows' names, so categories_ holds the table and keeps those names
// alive as long as this source.
CGoodsCellSource::CGoodsCellSource(const tag_Dict* dict, std::shared_ptr<const tag_CategoryTable> categories)
    : dict_(dict), categories_(std::move(categories)) {
  // With no category table the map stays empty and every CategoryName is empty.
  if (!categories_) return;
  for (const tag_CategoryRow& row : categories_->rows)
    if (row.name) names_.emplace(row.id, *row.name);  // the first row of an id wins
}

tstring_view CGoodsCellSource::DictText(tstring_view entry, tstring_view code) const {
  const tag_DictPair* pair = FindDictValue(dict_, entry, code);
  return pair ? pair->value : tstring_view();
}

tstring_view CGoodsCellSource::CategoryName(int64_t id) const {
  const auto found = names_.find(id);
  return found == names_.end() ? tstring_view() : found->second;
}

std::shared_ptr<const CGoodsCellSource> CurrentCellSource() {
  static std::mutex lock;
  static std::shared_ptr<const CGoodsCellSource> cached;
  // Both lookups are fetched before the lock, which then guards only the compare and replace.
  const tag_Dict* dict = ResMgr().GetGoodsDict();
  std::shared_ptr<const tag_CategoryTable> categories = ResMgr().GetUserCategories();
  std::lock_guard guard(lock);
  // A different dictionary or category table, compared by pointer, builds a new source; rows still
  // holding the old one keep it alive through their shared_ptr.
  if (!cached || cached->Dict() != dict || cached->Categories() != categories.get())
    cached = std::make_shared<const CGoodsCellSource>(dict, std::move(categories));
  return cached;
}

tstring_view UploadStateText(int32_t state) {
  // States 4 and 5 share one text, the same pair IsInStepState accepts; 0 and anything above 8
  // give an empty text.
  switch (state) {
    case 1: return u"新库存未上传";
    case 2: return u"新库存准备上传";
    case 3: return u"新库存上传失败";
    case 4:
    case 5: return u"淘宝同步待售";
    case 6: return u"已修改未上传";
    case 7: return u"已修改准备上传";
    case 8: return u"已修改上传失败";
    default: return {};
  }
}

bool IsInStepState(int32_t state) { return state == 4 || state == 5; }

namespace {

// A cell's text: most cells show a text the record or the lookups hold, which is only pointed to;
// the others are made.
struct CellText {
  tstring made;
  std::optional<tstring_view> held;
  // held wins whenever it is set, even as an empty view, so made is read only for formatted texts.
  tstring_view View() const { return held ? *held : tstring_view(made); }
};

CellText MakeCellText(int fieldId, tag_TbGoods& record, const CGoodsCellSource& source) {
  switch (fieldId) {
    case kFieldNumIid:
    case kFieldIid:
    case kFieldSellerCids:
      // Icon columns and seller_cids get a default CellText, whose View is the empty made string.
      return {};
    case kFieldCid:
      return CellText{{}, source.CategoryName(record.cid)};
    case kFieldHasInvoice:
      return CellText{{}, record.has_invoice ? u"有" : u"没有"};
    case kFieldHasWarranty:
      return CellText{{}, record.has_warranty ? u"有" : u"没有"};
    case kFieldNum:
      // Numbers are formatted into made, so num 12 shows "12".
      return CellText{platform::Format(u"%d", record.num), std::nullopt};
    case kFieldValidThru:
      return CellText{platform::Format(u"%d", record.valid_thru), std::nullopt};
    case kFieldFlagTaobao:
      return CellText{{}, UploadStateText(record.uploadState)};
    case kFieldDesc:
      // Never read from its file for a row: only a description the record holds is shown.
      return CellText{{}, (record.flags & kGoodsDescLoaded) ? tstring_view(record.desc) : tstring_view()};
    default:
      break;
  }
  // A list field with flagged changes shows its stored text before GetGoodsField is asked; a field
  // the record can't give yields an empty cell.
  if (const std::optional<tstring_view> stored = StoredListText(fieldId, record)) return CellText{{}, *stored};
  tag_GoodsValue value;
  if (!GetGoodsField(fieldId, record, value)) return {};
  const tstring_view entry = DictEntryOf(fieldId);
  // A dictionary field shows the looked-up text for its code, or nothing when the code has no
  // entry, never the raw code.
  if (!entry.empty()) return CellText{{}, source.DictText(entry, value.text)};
  if (value.kind == tag_GoodsValue::kText) return CellText{{}, value.text};
  return CellText{TypedValueToText(value), std::nullopt};
}

}  // namespace

tstring GoodsCellText(int fieldId, tag_TbGoods& record, const CGoodsCellSource& source) {
  // Copied out because View may point into the temporary CellText's made string.
  return tstring(MakeCellText(fieldId, record, source).View());
}

GoodsRowData BuildGoodsRow(tag_TbGoods& record, const std::vector<int>& fieldIds, const CGoodsCellSource& source) {
  GoodsRowData row;
  row.numIid = record.numIidNumber;
  row.uploadState = record.uploadState;
  row.onMarketplace = (record.s_flags & kGoodsOnMarketplace) != 0;
  std::vector<CellText> texts;
  texts.reserve(fieldIds.size());
  int titleCell = -1;
  for (int fieldId : fieldIds) {
    // The title cell shares the text the search reads.
    if (fieldId == kFieldTitle && titleCell < 0) titleCell = int(texts.size());
    texts.push_back(fieldId == kFieldTitle ? CellText{} : MakeCellText(fieldId, record, source));
  }
  // Views are taken only once texts is complete, since pushing into texts could move a CellText
  // and invalidate a view into its made string.
  std::vector<tstring_view> cells;
  cells.reserve(texts.size());
  for (const CellText& text : texts) cells.push_back(text.View());
  // The constructor copies every text into its buffer, so texts, record and source may go away
  // afterwards.
  row.texts = CGoodsRowTexts(record.title, cells, titleCell);
  return row;
}

namespace {

// The cell count is capped at 0xFFFE, so a real cell index never equals this marker.
constexpr char16_t kNoTitleCell = 0xFFFF;
constexpr size_t kHeadUnits = 2;  // the cell count and the title cell

}  // namespace

CGoodsRowTexts::CGoodsRowTexts(tstring_view title, const std::vector<tstring_view>& cells, int titleCell) {
  // A row has a few dozen cells at most; one that had more would show no more than that.
  const size_t count = std::min<size_t>(cells.size(), kNoTitleCell - 1);
  // A title cell index below 0 or at or past the kept count counts as none.
  const bool hasTitleCell = titleCell >= 0 && size_t(titleCell) < count;
  size_t length = title.size();
  for (size_t i = 0; i < count; ++i)
    if (!hasTitleCell || i != size_t(titleCell)) length += cells[i].size();
  tstring buffer;
  buffer.reserve(kHeadUnits + 2 * (count + 1) + length);
  buffer.push_back(char16_t(count));
  buffer.push_back(hasTitleCell ? char16_t(titleCell) : kNoTitleCell);
  // Each end is written as two 16-bit units, low half first, so offsets up to 32 bits fit.
  const auto addEnd = [&buffer](size_t end) {
    buffer.push_back(char16_t(end & 0xFFFF));
    buffer.push_back(char16_t(end >> 16));
  };
  // Example: title "ab", cells "x", "", "yz" with titleCell 1 give head 3, 1, then ends 2, 3, 3, 5
  // and text "abxyz"; the skipped title cell repeats the previous end.
  size_t end = title.size();
  addEnd(end);
  for (size_t i = 0; i < count; ++i) {
    if (!hasTitleCell || i != size_t(titleCell)) end += cells[i].size();
    addEnd(end);
  }
  buffer.append(title);
  for (size_t i = 0; i < count; ++i)
    if (!hasTitleCell || i != size_t(titleCell)) buffer.append(cells[i]);
  texts_ = buffer;
}

size_t CGoodsRowTexts::CellCount() const { return texts_.empty() ? 0 : size_t(texts_[0]); }

QStringView CGoodsRowTexts::Cell(size_t cell) const {
  if (cell >= CellCount()) return {};
  // The title cell maps to part 0; in the example above Cell(1) gives "ab" and Cell(2) reads
  // Part(3), units 3 to 5, "yz".
  return Part(texts_[1] == char16_t(cell) ? 0 : cell + 1);
}

QStringView CGoodsRowTexts::Part(size_t part) const {
  if (texts_.empty()) return {};
  const size_t parts = CellCount() + 1;
  const char16_t* head = texts_.data();
  const auto endOf = [head](size_t i) {
    return size_t(head[kHeadUnits + 2 * i]) | (size_t(head[kHeadUnits + 2 * i + 1]) << 16);
  };
  // Part 0 starts at 0 and part p where part p - 1 ends; the texts begin after the head and the
  // end pairs of all parts.
  const size_t begin = part == 0 ? 0 : endOf(part - 1);
  const char16_t* text = head + kHeadUnits + 2 * parts;
  return QStringView(text + begin, qsizetype(endOf(part) - begin));
}
