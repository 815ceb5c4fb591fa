#pragma once
// The item properties of one category as the item-property grid shows them, and the rules that
// turn them into the goods fields `props`, `input_pids` and `input_str` and back. Sale
// properties are not here (they make the SKUs); child properties appear only through cascades.
//
// The tables are looked up afresh for every operation, never copied. No widgets: a model shows
// the items (property_grid_model.h) and follows their changes through the observer.
#include <cstdint>
#include <vector>

#include "shared/tstring.h"
#include "velqor/ui/editor/property_items.h"
#include "velqor/ui/editor/tb_res_lookup.h"

// A free text of the grid: its item's caption and the text typed.
struct FreeTextValue {
  tstring caption;
  tstring text;

  bool operator==(const FreeTextValue&) const = default;
};

class CPropertyGridItems final : private IPropertyItemHost {
 public:
  using ItemList = CCustomPropertyGridItem::ItemList;

  explicit CPropertyGridItems(TbResLookup lookup);
  CPropertyGridItems(const CPropertyGridItems&) = delete;
  CPropertyGridItems& operator=(const CPropertyGridItems&) = delete;

  void SetObserver(IPropertyGridObserver* observer) { observer_ = observer; }

  // Rebuilds the items for a category (0 empties them): key properties first, then the others,
  // each group in the tables' order; a required property's caption is its name followed by "*".
  void LoadCategory(int32_t cid);
  int32_t Cid() const { return cid_; }
  // The number of key properties among the items.
  int KeyCount() const { return keyCount_; }
  const ItemList& Items() const { return items_; }
  // The row of an item among its parent's children (or the top level); -1 when not found.
  int RowOf(const CCustomPropertyGridItem* item) const;

  // Selects the values of a `props` text, pair after pair ("pid:vid", ";" between): a parent
  // pair brings the child items that later pairs reach. A pair whose value is not a number is
  // skipped; a piece without ":" ends the text.
  void ApplyProps(tstring_view props);
  // Fills the free texts from `input_pids` and `input_str` (equally many comma-separated fields,
  // else nothing happens). A text naming no entry of a single choice selects "其它" only where
  // the property takes a free text; elsewhere the choice stays as it is.
  void ApplyInputValues(tstring_view pids, tstring_view texts);

  // "pid:vid;" of every choice, in grid order, free texts left out.
  tstring GetProps() const;
  // `input_pids` (`ids`) or `input_str`: one comma-separated field per free text at the end of a
  // branch whose chain text is not empty; both lists name the same texts in the same order.
  tstring GetInputValues(bool ids) const;
  // The pairs of the key properties alone, ending with ";" when not empty.
  tstring GetKeyProps() const;
  // Every free text that holds a text, at every level, in grid order.
  std::vector<FreeTextValue> FreeTexts() const;

 private:
  // IPropertyItemHost
  const tag_TbRes* Res() const override;
  IPropertyGridObserver* Observer() const override { return observer_; }

  void ApplyInputParts(CCustomPropertyGridItem& item, std::vector<tstring>& parts, int depth);

  TbResLookup lookup_;
  IPropertyGridObserver* observer_ = nullptr;
  int32_t cid_ = 0;
  int keyCount_ = 0;
  ItemList items_;
};
