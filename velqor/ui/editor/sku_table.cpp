/*
 * Keeps the SKU page's model in plain vectors. LoadCategory builds the tabs from the category's
 * sale properties, and LoadRecord then fills rows, pictures and aliases from the record's texts
 * and clears changed_. Each setter marks the table changed only when it alters something.
 * RebuildSkuRows turns the ticked values into active rows, reusing an inactive row with the same
 * pairs so that typed cells come back. GetSkus, GetPropImgs and GetPropertyAlias write the three
 * texts back, taking old SKU ids and picture entries that match by pid:vid, and Refusal checks
 * those texts before a save.
 */
#include "velqor/ui/editor/sku_table.h"

#include <algorithm>
#include <utility>

#include "platform/format.h"
#include "platform/ini_file.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/goods_lists.h"
#include "velqor/store/picture_store.h"
#include "velqor/ui/editor/picture_files.h"
#include "velqor/ui/editor/saved_text_rules.h"
#include "velqor/ui/editor/sku_quantity_rule.h"

namespace {

using PidVid = std::pair<int32_t, int32_t>;

// The "pid:vid" pairs of a properties text, ";" between them; pieces without ":" are skipped.
std::vector<PidVid> ParsePairs(tstring_view text) {
  // "1:2;3:4;" gives (1,2) and (3,4). A trailing ";" adds no empty piece, because start then
  // equals the size and the loop ends.
  std::vector<PidVid> pairs;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(u';', start);
    if (end == tstring_view::npos) end = text.size();
    const tstring_view piece = text.substr(start, end - start);
    // start moves past the ";" before the colon test, so a piece that is skipped cannot stall the
    // loop.
    start = end + 1;
    const size_t colon = piece.find(u':');
    if (colon == tstring_view::npos) continue;
    pairs.emplace_back(TextToInt(piece.substr(0, colon)), TextToInt(piece.substr(colon + 1)));
  }
  return pairs;
}

tstring PairText(int32_t pid, int32_t vid) { return platform::Format(u"%d:%d", pid, vid); }

bool SamePairs(const std::vector<tag_SkuProperty>& row, const std::vector<tag_SkuProperty>& combination) {
  // The comparison ignores order: the sizes must match and every wanted pid:vid must occur in the
  // row, so a row holding [a, b] matches the combination [b, a].
  if (row.size() != combination.size()) return false;
  return std::all_of(combination.begin(), combination.end(), [&row](const tag_SkuProperty& wanted) {
    return std::any_of(row.begin(), row.end(), [&wanted](const tag_SkuProperty& have) {
      return have.property->pid == wanted.property->pid && have.value->vid == wanted.value->vid;
    });
  });
}

// The picture's id in the store: the one it came with, else the digest of its file.
// `error` (never null) tells why the file could not be read when there is no id.
std::optional<tstring> StoreIdOf(const tag_PropImage& image, int* error) {
  *error = 0;
  // A picture that already carries a store id is never read from disk, and error stays 0.
  if (IsPictureId(image.pictureId)) return image.pictureId;
  return PictureIdOfFile(image.file, error);
}

}  // namespace

void CSkuTable::LoadCategory(int32_t cid) {
  // changed_ is set first so that a category the user chooses counts as a change; LoadRecord
  // clears it again once the record's lists are applied.
  changed_ = true;
  tabs_.clear();
  rows_.clear();
  aliases_.clear();
  images_.clear();
  cid_ = cid;
  // Without a lookup, or for cid 0, the table stays empty with no tabs. The tab and value pointers
  // taken below point into the tag_TbRes that the lookup returns.
  const tag_TbRes* res = cid != 0 && lookup_ ? lookup_(cid) : nullptr;
  if (!res) return;
  for (const tag_TbProperty& property : res->properties) {
    if (!property.sale) continue;
    // At most kMaxTabs sale properties become tabs. SKU pairs that name a property dropped here
    // are later left out by ApplySkus.
    if (tabs_.size() >= kMaxTabs) break;
    Tab tab;
    tab.property = &property;
    for (const tag_TbValue& value : res->values)
      if (value.pid == property.pid) tab.values.push_back(ValueRow{&value, false});
    tabs_.push_back(std::move(tab));
  }
}

void CSkuTable::LoadRecord(int32_t cid, tstring_view skus, tstring_view propImgs, tstring_view propertyAlias) {
  LoadCategory(cid);
  // ApplySkus needs the tabs from LoadCategory to resolve its pairs and tick values, so the order
  // of these calls matters.
  ApplySkus(skus);
  ApplyPropImgs(propImgs);
  if (!propertyAlias.empty()) ApplyPropertyAlias(propertyAlias);
  // Quantities are taken from the text, not from the rows, so SKUs whose pairs the category lacks
  // still count while the table is unchanged.
  recordQuantities_ = CSkuQuantityRule::QuantitiesOf(skus);
  // changed_ is cleared last because ApplyPropImgs and ApplyPropertyAlias go through setters that
  // set it.
  changed_ = false;
}

std::vector<int32_t> CSkuTable::Quantities() const {
  if (!changed_) return recordQuantities_;
  std::vector<int32_t> quantities;
  for (const tag_SkuRow& row : rows_)
    if (row.active && !row.properties.empty()) quantities.push_back(TextToInt(row.quantity));
  return quantities;
}

int CSkuTable::ColourTab() const {
  for (size_t tab = 0; tab < tabs_.size(); ++tab)
    if (tabs_[tab].property->color) return static_cast<int>(tab);
  return -1;
}

void CSkuTable::SetValueChecked(size_t tab, size_t row, bool checked) {
  // Out-of-range indexes and an unchanged state are ignored, so changed_ moves only on a real
  // change.
  if (tab >= tabs_.size() || row >= tabs_[tab].values.size() || tabs_[tab].values[row].checked == checked) return;
  tabs_[tab].values[row].checked = checked;
  changed_ = true;
}

void CSkuTable::RebuildSkuRows() {
  // Every row is deactivated first and the walk reactivates those still ticked. Rows are never
  // removed, so their typed cells survive an untick.
  for (tag_SkuRow& row : rows_) row.active = false;
  if (tabs_.empty()) return;
  std::vector<tag_SkuProperty> combination;
  // Depth first over the tabs: one ticked value of each, in tab order.
  const auto walk = [&](auto&& self, size_t tab) -> void {
    // A full combination has been built. With tab A ticked {red, blue} and tab B ticked {S}, the
    // walk reaches here twice, for red/S and blue/S. If any tab has nothing ticked, it never
    // reaches here and no row becomes active.
    if (tab == tabs_.size()) {
      for (tag_SkuRow& row : rows_) {
        // The !row.active test lets each row serve only one combination. Because matching ignores
        // order, a row loaded from a record with its pairs in another order is still reused.
        if (!row.active && SamePairs(row.properties, combination)) {
          row.active = true;
          return;
        }
      }
      tag_SkuRow added;
      added.properties = combination;
      added.active = true;
      // A new row has empty cells and skuId 0.
      rows_.push_back(std::move(added));
      return;
    }
    for (const ValueRow& value : tabs_[tab].values) {
      if (!value.checked) continue;
      combination.push_back(tag_SkuProperty{value.value, tabs_[tab].property});
      // The lambda passes itself explicitly because a generic lambda cannot refer to itself by
      // name.
      self(self, tab + 1);
      combination.pop_back();
    }
  };
  walk(walk, 0);
}

std::vector<size_t> CSkuTable::ActiveRows() const {
  std::vector<size_t> active;
  for (size_t row = 0; row < rows_.size(); ++row)
    if (rows_[row].active) active.push_back(row);
  return active;
}

void CSkuTable::SetSkuCell(size_t row, SkuColumn column, tstring text) {
  if (row >= rows_.size()) return;
  tag_SkuRow& sku = rows_[row];
  // Any column other than kPrice or kQuantity selects outerId.
  tstring& cell = column == kPrice ? sku.price : column == kQuantity ? sku.quantity : sku.outerId;
  if (cell == text) return;
  cell = std::move(text);
  changed_ = true;
}

std::vector<tstring> CSkuTable::SkuCells(const tag_SkuRow& row) const {
  std::vector<tstring> cells;
  for (const Tab& tab : tabs_) {
    tstring cell;
    // Each tab's cell is the row's value for that tab's property, matched by pointer; the cell is
    // empty when the row has no pair for that tab.
    for (const tag_SkuProperty& pair : row.properties) {
      if (pair.property != tab.property) continue;
      // An alias is used only on the colour property, and an empty alias falls back to the value's
      // own name.
      cell = tab.property->color ? AliasOf(pair.property->pid, pair.value->vid) : tstring();
      if (cell.empty()) cell = pair.value->name;
      break;
    }
    cells.push_back(std::move(cell));
  }
  // The last three cells are always price, quantity and outer id; Refusal relies on this to take
  // only the tab cells.
  cells.push_back(row.price);
  cells.push_back(row.quantity);
  cells.push_back(row.outerId);
  return cells;
}

void CSkuTable::SetPropertyAlias(int32_t pid, int32_t vid, tstring_view alias) {
  // Setting the same alias, or an empty alias where there is none, is not a change.
  if (AliasOf(pid, vid) == alias) return;
  changed_ = true;
  const auto found = std::find_if(aliases_.begin(), aliases_.end(),
                                  [&](const tag_PropAlias& entry) { return entry.pid == pid && entry.vid == vid; });
  // An empty alias erases its entry, so aliases_ never holds an empty alias.
  if (alias.empty()) {
    if (found != aliases_.end()) aliases_.erase(found);
  } else if (found != aliases_.end()) {
    found->alias = tstring(alias);
  } else {
    aliases_.push_back(tag_PropAlias{pid, vid, tstring(alias)});
  }
}

tstring CSkuTable::AliasOf(int32_t pid, int32_t vid) const {
  for (const tag_PropAlias& entry : aliases_)
    if (entry.pid == pid && entry.vid == vid) return entry.alias;
  return {};
}

void CSkuTable::SetPropImage(int32_t pid, int32_t vid, tstring_view pictureId, tstring_view file,
                             tstring_view address) {
  const auto found = std::find_if(images_.begin(), images_.end(),
                                  [&](const tag_PropImage& entry) { return entry.pid == pid && entry.vid == vid; });
  // An empty file removes the value's picture, and counts as a change only when there was a
  // picture to remove.
  if (file.empty()) {
    if (found == images_.end()) return;
    images_.erase(found);
    changed_ = true;
    return;
  }
  // An identical picture, with the same id, file and address, is not a change.
  if (found != images_.end() && found->pictureId == pictureId && found->file == file && found->address == address)
    return;
  tag_PropImage image{pid, vid, tstring(pictureId), tstring(file), tstring(address)};
  if (found != images_.end()) {
    *found = std::move(image);
  } else {
    images_.push_back(std::move(image));
  }
  changed_ = true;
}

const tag_PropImage* CSkuTable::PropImageOf(int32_t pid, int32_t vid) const {
  for (const tag_PropImage& image : images_)
    if (image.pid == pid && image.vid == vid) return &image;
  return nullptr;
}

const tag_TbValue* CSkuTable::FindTabValue(int32_t pid, int32_t vid, size_t* tabIndex, size_t* rowIndex) const {
  for (size_t tab = 0; tab < tabs_.size(); ++tab) {
    // The first tab with the pid and the first value with the vid win.
    if (tabs_[tab].property->pid != pid) continue;
    for (size_t row = 0; row < tabs_[tab].values.size(); ++row) {
      if (tabs_[tab].values[row].value->vid != vid) continue;
      if (tabIndex) *tabIndex = tab;
      if (rowIndex) *rowIndex = row;
      return tabs_[tab].values[row].value;
    }
  }
  return nullptr;
}

void CSkuTable::ApplySkus(tstring_view skus) {
  for (const tag_GoodsSku& sku : ParseSkus(skus)) {
    tag_SkuRow row;
    row.price = sku.price;
    // The quantity is kept as text, like the other cells the user edits.
    row.quantity = platform::Format(u"%d", sku.quantity);
    row.outerId = sku.outer_id;
    row.skuId = sku.skuId;
    row.active = true;
    for (const auto& [pid, vid] : ParsePairs(sku.properties)) {
      // Only a pair whose sale property and value both exist: a row must never point at nothing.
      size_t tab = 0;
      size_t valueRow = 0;
      const tag_TbValue* value = FindTabValue(pid, vid, &tab, &valueRow);
      if (!value) continue;
      row.properties.push_back(tag_SkuProperty{value, tabs_[tab].property});
      // Values are ticked directly rather than through SetValueChecked. A SKU none of whose pairs
      // resolve still becomes an active row with no properties, which GetSkus and Quantities skip.
      tabs_[tab].values[valueRow].checked = true;
    }
    rows_.push_back(std::move(row));
  }
}

void CSkuTable::ApplyPropImgs(tstring_view propImgs) {
  for (const tag_GoodsPropImg& picture : ParsePropImgs(propImgs)) {
    // A property picture without a local id is skipped.
    if (picture.localId.empty()) continue;
    const std::vector<PidVid> pairs = ParsePairs(picture.properties);
    if (pairs.empty()) continue;
    // A picture whose file cannot be found gives an empty path, and SetPropImage treats an empty
    // path as removal, so that picture is not added.
    const std::optional<tstring> file = PictureFilePath(picture.localId);
    // Only the first pair names the value the picture belongs to.
    SetPropImage(pairs.front().first, pairs.front().second, picture.localId, file.value_or(tstring()), picture.url);
  }
}

void CSkuTable::ApplyPropertyAlias(tstring_view text) {
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(u';', start);
    if (end == tstring_view::npos) end = text.size();
    const tstring_view element = text.substr(start, end - start);
    start = end + 1;
    // An element of two characters or fewer stops the whole parse: in "5:7:x;;8:9:y" the empty
    // element ends it, so 8:9 is never read.
    if (element.size() <= 2) return;
    const size_t first = element.find(u':');
    // "5:7:dark red" gives pid 5, vid 7 and alias "dark red". Everything after the second colon is
    // the alias, including any further colons.
    const size_t second = first == tstring_view::npos ? first : element.find(u':', first + 1);
    if (second == tstring_view::npos) continue;
    SetPropertyAlias(TextToInt(element.substr(0, first)), TextToInt(element.substr(first + 1, second - first - 1)),
                     element.substr(second + 1));
  }
}

tstring CSkuTable::GetSkus(tstring_view oldSkus) const {
  // With no rows the text is empty. When rows exist but none can be written, FormatSkus receives
  // an empty list.
  if (rows_.empty()) return {};
  // The old SKUs' pairs are read once, not once for each row.
  std::vector<std::pair<int64_t, std::vector<PidVid>>> old;
  for (const tag_GoodsSku& candidate : ParseSkus(oldSkus)) old.emplace_back(candidate.skuId, ParsePairs(candidate.properties));
  GoodsSkuList skus;
  for (const tag_SkuRow& row : rows_) {
    // A row whose pairs the category does not have would be written as a SKU of nothing.
    if (!row.active || row.properties.empty()) continue;
    tag_GoodsSku sku;
    for (const tag_SkuProperty& pair : row.properties)
      sku.properties += platform::Format(u"%d:%d;", pair.property->pid, pair.value->vid);
    // An old SKU that has every pair of the row is this row's SKU on the marketplace.
    for (const auto& [skuId, pairs] : old) {
      const std::vector<PidVid>& has = pairs;
      // An old SKU may hold more pairs than the row; it only has to contain every pair of the row.
      const bool covers = std::all_of(row.properties.begin(), row.properties.end(), [&has](const tag_SkuProperty& p) {
        return std::find(has.begin(), has.end(), PidVid(p.property->pid, p.value->vid)) != has.end();
      });
      if (covers) {
        sku.skuId = skuId;
        break;
      }
    }
    sku.price = row.price;
    sku.quantity = TextToInt(row.quantity);
    sku.outer_id = row.outerId;
    skus.push_back(std::move(sku));
  }
  return FormatSkus(skus, false);
}

tstring CSkuTable::GetPropImgs(tstring_view oldPropImgs, std::vector<PictureToStore>& toStore) const {
  // With no value pictures the text is empty, whatever the old text held.
  if (images_.empty()) return {};
  GoodsPropImgList old = ParsePropImgs(oldPropImgs);
  GoodsPropImgList result;
  // Only entries that are written take a position, so positions have no gaps.
  int32_t position = 0;
  for (const tag_PropImage& image : images_) {
    int readError = 0;
    // readError is set only when the picture has no id and its file could not be read.
    const std::optional<tstring> id = StoreIdOf(image, &readError);
    tag_GoodsPropImg entry;
    entry.localId = id.value_or(tstring());
    entry.properties = PairText(image.pid, image.vid);
    entry.url = image.address;
    // The old entry with the same properties text, if there is one, supplies the id and possibly
    // the address.
    const std::optional<tag_GoodsPropImg> before = TakePropImgByProps(entry.properties, old);
    // The same picture means the same id, compared without regard to ASCII case. Only pictures
    // that are not the old entry's own are appended to toStore.
    const bool own = before && id && platform::EqualsNoCaseAscii(before->localId, *id);
    // A picture that cannot be read is the caller's to refuse, not to leave out.
    if (!own) toStore.push_back(PictureToStore{image.file, id.value_or(tstring()), readError});
    // A picture with no id is reported through toStore with its error, but it is left out of the
    // text.
    if (!id) continue;
    if (own) {
      // For the same picture, the old entry's properties text and address are kept.
      entry.properties = before->properties;
      entry.url = before->url;
    }
    // An old entry of the same value gives its id even when the picture is new.
    if (before) entry.id = before->id;
    entry.position = position++;
    result.push_back(std::move(entry));
  }
  return FormatPropImgs(result, false);
}

std::optional<tstring> CSkuTable::Refusal() const {
  for (const tag_SkuRow& row : rows_) {
    if (!row.active || row.properties.empty()) continue;
    // The row named as the SKU list shows it: its values joined by "/".
    std::vector<tstring> cells = SkuCells(row);
    tstring name;
    // The name joins every cell except the last three, which are price, quantity and outer id.
    for (size_t cell = 0; cell + 3 < cells.size(); ++cell) name += (name.empty() ? u"" : u"/") + cells[cell];
    const struct {
      const char16_t* column;
      const tstring& text;
    } columns[] = {{u"价格", row.price}, {u"数量", row.quantity}, {u"商家编码", row.outerId}};
    for (const auto& column : columns) {
      const tstring field = platform::Format(u"销售属性“%s”的%s", name, column.column);
      if (std::optional<tstring> refusal = saved_text::Refusal(field, column.text, saved_text::kSkuCellSeparators))
        return refusal;
    }
  }
  // Only aliases of the colour tab's values are checked, matching what GetPropertyAlias writes.
  const int colour = ColourTab();
  if (colour < 0) return std::nullopt;
  const Tab& tab = tabs_[static_cast<size_t>(colour)];
  for (const ValueRow& row : tab.values) {
    const tstring alias = AliasOf(tab.property->pid, row.value->vid);
    const tstring field = platform::Format(u"“%s”的自定义名称", row.value->name);
    if (std::optional<tstring> refusal = saved_text::Refusal(field, alias, saved_text::kListSeparators)) return refusal;
  }
  return std::nullopt;
}

tstring CSkuTable::GetPropertyAlias() const {
  const int colour = ColourTab();
  // Without a colour tab no alias text is written, even if aliases_ holds entries. Entries for
  // values outside the colour tab are never written.
  if (colour < 0) return {};
  const Tab& tab = tabs_[static_cast<size_t>(colour)];
  tstring text;
  for (const ValueRow& row : tab.values) {
    const tstring alias = AliasOf(tab.property->pid, row.value->vid);
    // Each element has the "pid:vid:alias;" shape that ApplyPropertyAlias reads.
    if (!alias.empty()) text += platform::Format(u"%d:%d:%s;", tab.property->pid, row.value->vid, alias);
  }
  return text;
}
