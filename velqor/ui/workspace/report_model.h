#pragma once
// What the report models share: their columns and headers, and sorting done in the model (a typed
// key per cell, a stable order, persistent indexes carried along), so that 100,000 rows sort
// without a proxy.
#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

#include "velqor/ui/widgets/report_roles.h"
#include "velqor/ui/workspace/report_columns.h"

// A cell's sort key: empty cells first, then numbers by value, then texts by their characters.
struct ReportSortKey {
  enum Class : uint8_t { kEmpty, kNumber, kText };
  Class kind = kEmpty;
  double number = 0;
  QStringView text;  // into the row, which holds it while the key is used

  static ReportSortKey Of(QStringView text);  // a text that is a plain decimal number sorts as one
  static ReportSortKey Of(double number) { return ReportSortKey{kNumber, number, {}}; }
  bool operator<(const ReportSortKey& other) const;
};

// Row i of `rows` becomes old row order[i]; rows `order` does not name are dropped.
template <class Row>
void PermuteVector(std::vector<Row>& rows, const std::vector<int>& order) {
  std::vector<Row> permuted;
  permuted.reserve(order.size());
  for (int from : order) permuted.push_back(std::move(rows[size_t(from)]));
  rows = std::move(permuted);
}

class CReportModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The typed sort key of a cell, as a number or a text.
  static constexpr int kSortRole = Qt::UserRole + 1;

  explicit CReportModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // New columns; the rows are emptied (their cells belong to the old columns). A sorted column that
  // the new set still has stays sorted; otherwise no column is.
  void SetColumns(std::vector<ReportColumn> columns);
  const std::vector<ReportColumn>& Columns() const { return columns_; }
  int ColumnIndexOf(int columnId) const;

  int columnCount(const QModelIndex& parent = {}) const override;
  // Also kReportSortedRole: the sort order of the sorted column, nothing for the others.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Sorts the rows stably by the column (-1: leaves the order as it is); rows added later keep
  // the order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  int SortColumn() const { return sortColumn_; }
  Qt::SortOrder SortOrder() const { return sortOrder_; }

 protected:
  virtual ReportSortKey SortKey(int row, int column) const = 0;
  // Puts the rows into the new order: row i of the result is old row order[i].
  virtual void PermuteRows(const std::vector<int>& order) = 0;
  virtual void ClearRows() = 0;
  // Inside the reset of SetColumns, once the new columns are in place.
  virtual void OnColumnsSet() {}

  // The order that sorts the rows stably by the current sort column; empty without one.
  std::vector<int> SortedOrder() const;
  // Whether `a` goes before `b` in the current sort order.
  bool SortsBefore(const ReportSortKey& a, const ReportSortKey& b) const;
  // The row before which a new row with the key goes in the sorted rows: after every row that does
  // not sort after it. Reads only the keys of the rows it probes.
  int SortedInsertRow(const ReportSortKey& key) const;
  // Whether the row is still in its place in the sorted rows (neither neighbour out of order).
  bool InSortedPlace(int row) const;
  // The order that puts the `insert` rows into the sorted `keep` rows (both given as row numbers;
  // `keep` in order): each row of `insert` after the kept rows that do not sort after it.
  std::vector<int> MergedOrder(const std::vector<int>& keep, std::vector<int> insert) const;
  // A refill: inside one reset, `replaceRows` puts the new rows in place, then the sort order
  // (when a column is sorted) is applied to them.
  void ResetRows(const std::function<void()>& replaceRows);
  // Applies a new order inside one layout change: row i of the result is old row order[i], and an
  // old row that `order` does not name is dropped. Persistent indexes follow their rows (a dropped
  // row's become invalid), so the selection and the current row survive.
  void ChangeLayout(const std::vector<int>& order);

 private:
  std::vector<ReportColumn> columns_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
