#pragma once
// The sale properties and SKUs of one goods record's category, as the SKU page edits them: one
// tab per sale property with the property's values to tick, one SKU row for every combination of
// ticked values across the tabs (with the price, quantity and outer id the user typed), and for
// the colour property a custom name (alias) and a picture per value. It reads and writes the
// goods fields `skus`, `property_alias` and `prop_imgs` (goods_list_text.h for their texts).
//
// No widgets, and a plain value: the editor's form carries a copy, the SKU page shows one. The
// pointers it holds point into the marketplace tables' cache, which keeps them until exit.
//
// A table loaded from a record (LoadRecord) knows whether the user changed it since: the record's
// own texts are given back as they are unless the page was changed, so a category whose sale
// properties cannot be had (offline, unknown, damaged) loses neither SKUs nor aliases.
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/store/tb_tables.h"
#include "velqor/ui/editor/tb_res_lookup.h"

class CPictureStore;

// One value a SKU combines, with its property.
struct tag_SkuProperty {
  const tag_TbValue* value = nullptr;
  const tag_TbProperty* property = nullptr;
};

// One possible SKU. Rows whose combination is no longer ticked stay, inactive, with what was
// typed into them, and come back when it is ticked again.
struct tag_SkuRow {
  std::vector<tag_SkuProperty> properties;
  tstring price;
  tstring quantity;
  tstring outerId;
  bool active = false;
  int64_t skuId = 0;  // 0 for a SKU the marketplace does not know yet
};

struct tag_PropAlias {
  int32_t pid = 0;
  int32_t vid = 0;
  tstring alias;
};

struct tag_PropImage {
  int32_t pid = 0;
  int32_t vid = 0;
  tstring pictureId;  // 32 hexadecimal digits
  tstring file;
  tstring address;
};

// A picture a saved record names anew, for the picture folder and the index: the file it comes
// from and its id, or an empty id and the system's error number of why the file could not be
// read. The record's own pictures are in the folder and the index already, and not named.
struct PictureToStore {
  tstring file;
  tstring id;
  int readError = 0;
};

class CSkuTable {
 public:
  static constexpr size_t kMaxTabs = 100;

  struct ValueRow {
    const tag_TbValue* value = nullptr;
    bool checked = false;
  };
  struct Tab {
    const tag_TbProperty* property = nullptr;
    std::vector<ValueRow> values;  // in the value list's order
  };
  enum SkuColumn { kPrice, kQuantity, kOuterId };

  explicit CSkuTable(TbResLookup lookup = {}) : lookup_(std::move(lookup)) {}

  // Forgets everything and makes one tab per sale property of the category (0: none). The user's
  // choice of another category: the table counts as changed.
  void LoadCategory(int32_t cid);
  // The category with a record's lists (ApplySkus, ApplyPropImgs, ApplyPropertyAlias when set):
  // the table as the record gives it, unchanged.
  void LoadRecord(int32_t cid, tstring_view skus, tstring_view propImgs, tstring_view propertyAlias);
  // Whether the table changed since LoadRecord (or since it was made): a value ticked or
  // unticked, a cell, an alias or a value picture set to something else, a category loaded.
  bool Changed() const { return changed_; }
  int32_t Cid() const { return cid_; }
  const std::vector<Tab>& Tabs() const { return tabs_; }
  // The first tab of the colour property; -1 when there is none.
  int ColourTab() const;

  // Ticks a value; the SKU rows follow with RebuildSkuRows.
  void SetValueChecked(size_t tab, size_t row, bool checked);
  // Every combination of ticked values (one from each tab, tabs in order) gets its row: the row
  // of exactly those pairs, or a new empty one. A tab with nothing ticked gives no SKU at all.
  void RebuildSkuRows();
  const std::vector<tag_SkuRow>& Rows() const { return rows_; }
  // The active rows, in row order: the SKU list's rows.
  std::vector<size_t> ActiveRows() const;
  void SetSkuCell(size_t row, SkuColumn column, tstring text);
  // The SKU list's cells of a row: per tab the value's name (a colour value's alias when it has
  // one), then price, quantity and outer id.
  std::vector<tstring> SkuCells(const tag_SkuRow& row) const;

  // An empty alias removes the value's alias.
  void SetPropertyAlias(int32_t pid, int32_t vid, tstring_view alias);
  // The value's alias; empty when it has none.
  tstring AliasOf(int32_t pid, int32_t vid) const;
  const std::vector<tag_PropAlias>& Aliases() const { return aliases_; }
  // An empty file removes the value's picture.
  void SetPropImage(int32_t pid, int32_t vid, tstring_view pictureId, tstring_view file, tstring_view address);
  const tag_PropImage* PropImageOf(int32_t pid, int32_t vid) const;
  const std::vector<tag_PropImage>& PropImages() const { return images_; }

  // A record's lists, after LoadCategory. Each SKU becomes an active row of its pairs that name
  // a sale property of the category and one of its values (others are left out), its values
  // ticked.
  void ApplySkus(tstring_view skus);
  // Each property picture with a local picture id becomes its value's picture, the file in the
  // store's picture folder.
  void ApplyPropImgs(tstring_view propImgs);
  // "pid:vid:alias;" elements; one of two characters or fewer ends the text.
  void ApplyPropertyAlias(tstring_view text);

  // The `skus` text of the active rows that have pairs (a SKU without pairs is no SKU); each
  // keeps the id of the first old SKU that has all of its pairs. Empty without such rows.
  tstring GetSkus(tstring_view oldSkus) const;
  // The `prop_imgs` text of the value pictures; an old entry of the same value gives its id (and,
  // for the same picture, its address). Each picture other than the old entry's own is appended to
  // `toStore`: the caller puts them into the picture folder and the index before the text is used.
  // Empty without value pictures.
  tstring GetPropImgs(tstring_view oldPropImgs, std::vector<PictureToStore>& toStore) const;
  // "pid:vid:alias;" for each value of the colour tab that has an alias; empty when none.
  tstring GetPropertyAlias() const;
  // The quantities of the SKUs a save writes: the record's own while the table is unchanged
  // (also SKUs of a category whose sale properties cannot be had), else those of the rows GetSkus
  // writes.
  std::vector<int32_t> Quantities() const;
  // The refusal of the first text that GetSkus or GetPropertyAlias would write but whose list
  // cannot carry it (saved_text_rules.h): a SKU's price, quantity or outer id, a colour alias;
  // nothing when all can be saved.
  std::optional<tstring> Refusal() const;

 private:
  // The tab and value row of a pair; null when the category's sale properties do not have it.
  const tag_TbValue* FindTabValue(int32_t pid, int32_t vid, size_t* tab = nullptr, size_t* row = nullptr) const;

  TbResLookup lookup_;
  int32_t cid_ = 0;
  std::vector<Tab> tabs_;
  std::vector<tag_SkuRow> rows_;
  std::vector<tag_PropAlias> aliases_;
  std::vector<tag_PropImage> images_;
  bool changed_ = false;
  std::vector<int32_t> recordQuantities_;  // of the SKUs LoadRecord was given
};
