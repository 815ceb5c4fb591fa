#pragma once
// The rows of a goods report: a vector of rows, each the record's address (its key, never
// followed) with what the row shows (GoodsRowData, a copy) and its check, plus an index from key
// to row. No widget per row: a view paints from data().
//
// Changes arrive in batches (GoodsRowChange) and are applied in their order but signalled in bulk:
// additions as one insertion at the end, changed rows as spans, removals as spans from the end (or
// one layout change when they are many). Reset only for a refill. A sorted report stays sorted:
// changed rows still in order stay where they are, a few added rows are inserted at their places,
// and otherwise the rows added or changed are merged into the order inside one layout change.
#include <QColor>
#include <vector>

#include "velqor/foundation/pointer_table.h"
#include "velqor/ui/workspace/goods_row_data.h"
#include "velqor/ui/workspace/report_model.h"

// One change of a batch.
struct GoodsRowChange {
  enum class Kind {
    kUpsert,  // the key's row gets the data; a new row is added for a key not shown
    kUpdate,  // only a row shown gets the data
    kRemove,  // the key's row goes
    kRekey,   // the row of `key` becomes the row of `newKey` with the data (its check kept)
  };
  Kind kind = Kind::kUpsert;
  const void* key = nullptr;
  const void* newKey = nullptr;
  GoodsRowData data;
};

class CGoodsListModel final : public CReportModel {
  Q_OBJECT

 public:
  // The upload states' text colours, as the goods lists give them (0x00BBGGRR): blue in step, red
  // otherwise.
  static constexpr uint32_t kInStepColorRef = 0xFF0000;
  static constexpr uint32_t kOtherColorRef = 0x0000FF;

  struct Row {
    const void* key = nullptr;
    GoodsRowData data;
    Qt::CheckState check = Qt::Unchecked;
  };

  explicit CGoodsListModel(QObject* parent = nullptr);

  // The goods fields of the data columns, in the order a row's cells follow.
  const std::vector<int>& FieldIds() const { return fieldIds_; }

  // A refill: the rows, in order, replace all others (unchecked).
  void Reset(std::vector<Row> rows);
  void Apply(std::vector<GoodsRowChange>& changes);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  const Row& RowAt(int row) const { return SlotOf(row); }
  // The row of the key; -1 when none.
  int RowOf(const void* key) const;
  bool Contains(const void* key) const {
    MakeIndex();
    return index_.Contains(key);
  }
  std::vector<const void*> Keys() const;

  void CheckAll();
  void InvertChecks();
  // Checked rows become unchecked and unchecked ones checked.
  void ToggleChecks(const std::vector<int>& rows);
  void SetChecked(int row, bool checked);
  // The checked rows' keys, in row order.
  std::vector<const void*> CheckedKeys() const;
  // The column that holds the check boxes; -1 when there is none.
  int CheckColumn() const { return checkColumn_; }
  // Every row, those shown and those to come, shows a tick the seller cannot take off: the report
  // lists what a command will change, each of its rows is chosen.
  void TickEveryRowFixed();

 protected:
  ReportSortKey SortKey(int row, int column) const override;
  void PermuteRows(const std::vector<int>& order) override;
  void ClearRows() override;
  void OnColumnsSet() override;

 private:
  // Rows are kept in slots that do not move; the display order is a list of slots, so sorting and
  // merging move numbers, not rows, and the key index (key to slot) stays as it is.
  Row& SlotOf(int row) { return slots_[size_t(order_[size_t(row)])]; }
  const Row& SlotOf(int row) const { return slots_[size_t(order_[size_t(row)])]; }
  int NewSlot(Row row);
  void FreeSlot(int slot);
  void RebuildRowOfSlot();
  // The cell's sort key of a row's data and check, shown or not yet.
  ReportSortKey SortKeyOf(const GoodsRowData& data, Qt::CheckState check, int column) const;
  // Inserts the rows into the sorted report, each at its place, one insertion each.
  void InsertInPlace(std::vector<Row>& rows);
  // Signals the rows whose cells changed, as spans.
  void SignalChanged(std::vector<int>& rows);
  // Removes the rows, as spans from the end, or in one layout change when they are many.
  void RemoveRows(std::vector<int>& rows);
  void SignalCheckColumn(int first, int last);

  std::vector<Row> slots_;                    // a free slot has no key
  std::vector<int> freeSlots_;
  std::vector<int> order_;                    // row to slot
  std::vector<int> rowOfSlot_;                // slot to row; -1 for a free slot
  // Key to slot, one flat table. A refill of a big list leaves it to be made when first asked
  // (by the first change, in a later turn), so that the refill's own turn stays short.
  void MakeIndex() const;
  mutable CPointerTable<int> index_;
  mutable bool indexed_ = true;
  std::vector<int> fieldIds_;
  std::vector<int> cellOf_;            // by column: the cell index, -1 for the check column
  std::vector<GoodsCellKind> kindOf_;  // by column
  int checkColumn_ = -1;
  bool everyRowTicked_ = false;
  QColor inStep_;
  QColor other_;
};

// A COLORREF (0x00BBGGRR) as a colour.
QColor ColorFromColorRef(uint32_t colorRef);
