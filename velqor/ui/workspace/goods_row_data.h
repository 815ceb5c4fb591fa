#pragma once
// What one goods row shows, copied from its record: the texts of the report's columns (the title
// among them, which the search reads), the upload state and marketplace mark, and the goods id. A
// row paints and sorts from this copy only, so it can be made on whatever thread reports the record
// and outlive the record.
//
// The cell rules: the num_iid and iid columns are the icon that marks goods on the marketplace
// (no text); cid shows the account's category name; has_invoice and has_warranty "有"/"没有";
// num and valid_thru are numbers; type, stuff_status, freight_payer and approve_status show the
// goods dictionary's text for the code; seller_cids shows nothing; flagtaobao names the upload
// state; every other field its display text. The description is never read: a description column
// shows the text only when the record already holds it, and a list column its stored text.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/shared_text.h"
#include "velqor/store/account_tables.h"
#include "velqor/store/goods_record.h"
#include "velqor/store/res_manager.h"
#include "velqor/ui/workspace/goods_list_filter.h"

// The three kinds of cell a goods column gives.
enum class GoodsCellKind : uint8_t {
  kText,    // coloured by the record's upload state
  kNumber,  // sorted as a number, default colour
  kIcon,    // the on-marketplace mark, no text
};
GoodsCellKind CellKindOf(int fieldId);

// The lookups the cell texts need, fixed for a while and safe to read on any thread: the goods
// dictionary and the current account's category names.
class CGoodsCellSource {
 public:
  CGoodsCellSource(const tag_Dict* dict, std::shared_ptr<const tag_CategoryTable> categories);

  // The dictionary's text for a code of the entry (letter case ignored); empty when missing.
  tstring_view DictText(tstring_view entry, tstring_view code) const;
  // The category's name; empty when unknown.
  tstring_view CategoryName(int64_t id) const;
  const tag_CategoryTable* Categories() const { return categories_.get(); }
  const tag_Dict* Dict() const { return dict_; }

 private:
  const tag_Dict* dict_;
  std::shared_ptr<const tag_CategoryTable> categories_;
  std::unordered_map<int64_t, tstring_view> names_;
};

// The source for the program's dictionary and the current categories; the same object while
// neither changed, so rows of one burst share it.
std::shared_ptr<const CGoodsCellSource> CurrentCellSource();

// The upload state's text in the flagtaobao column; empty for a state outside 1 to 8.
tstring_view UploadStateText(int32_t state);
// True when a text cell of a record in this state is drawn blue (in step with the marketplace,
// states 4 and 5); every other state is drawn red.
bool IsInStepState(int32_t state);

// The text a cell of the field shows (empty for an icon cell and for a field the record lacks).
tstring GoodsCellText(int fieldId, tag_TbGoods& record, const CGoodsCellSource& source);

// The texts of one goods row: the title (which the search reads) and one text per cell, in one
// allocation that copies of the row share. A list of 100,000 goods holds one of these per row, so
// a row keeps no more than what it shows.
class CGoodsRowTexts {
 public:
  CGoodsRowTexts() = default;
  // `titleCell`: the cell that shows the title, which is then kept once; -1 for none.
  CGoodsRowTexts(tstring_view title, const std::vector<tstring_view>& cells, int titleCell = -1);

  QStringView Title() const { return Part(0); }
  size_t CellCount() const;
  // Empty for a cell outside the row.
  QStringView Cell(size_t cell) const;

 private:
  // The text of part 0 (the title) or of cell `part - 1`.
  QStringView Part(size_t part) const;

  // Its head: the cell count, the title cell (0xFFFF for none), then where each part ends (two
  // units each, low half first, counted from the end of the head); then the parts' texts.
  CSharedText texts_;
};

struct GoodsRowData {
  int64_t numIid = 0;
  CGoodsRowTexts texts;  // one cell per field of the layout it was made for
  // The texts' colour, and the mark of goods on the marketplace (which the commands on such
  // goods also look at). The list's filters test the records themselves, never a row: a row keeps
  // no more of the record than it shows, as a list holds 100,000 of them.
  int32_t uploadState = 0;
  bool onMarketplace = false;

  QStringView Title() const { return texts.Title(); }
  size_t CellCount() const { return texts.CellCount(); }
  QStringView Cell(size_t cell) const { return texts.Cell(cell); }
};

// The row of a record for the columns showing `fieldIds`, in that order.
GoodsRowData BuildGoodsRow(tag_TbGoods& record, const std::vector<int>& fieldIds, const CGoodsCellSource& source);
