/*
 * Holds the task view's rows as key and text pairs, plus a map from each key to its row index, so
 * an update for one task finds its row without a scan. Reset and PermuteRows rebuild the map
 * whenever the row order changes. Sorting goes through the base model's SortKey and PermuteRows
 * hooks.
 */
#include "velqor/ui/workspace/auto_task_model.h"

CAutoTaskModel::CAutoTaskModel(QObject* parent) : CReportModel(parent) { SetColumns(TaskColumns()); }

void CAutoTaskModel::ClearRows() {
  rows_.clear();
  index_.clear();
}

void CAutoTaskModel::RebuildIndex() {
  index_.clear();
  // With duplicate keys the later row wins, so an update reaches only the last of them.
  for (size_t i = 0; i < rows_.size(); ++i) index_[rows_[i].first] = int(i);
}

void CAutoTaskModel::Reset(std::vector<std::pair<const void*, AutoTaskRowData>> rows) {
  ResetRows([&] {
    rows_ = std::move(rows);
    RebuildIndex();
  });
}

void CAutoTaskModel::UpdateRow(const void* key, AutoTaskRowData row) {
  const auto found = index_.find(key);
  if (found == index_.end()) return;
  const int at = found->second;
  rows_[size_t(at)].second = std::move(row);
  // Only the changed row repaints, across all of its columns.
  emit dataChanged(index(at, 0), index(at, columnCount() - 1));
}

void CAutoTaskModel::PermuteRows(const std::vector<int>& order) {
  PermuteVector(rows_, order);
  RebuildIndex();
}

int CAutoTaskModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CAutoTaskModel::data(const QModelIndex& index, int role) const {
  // A row or column out of range gives an empty variant instead of indexing past the vectors.
  if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= columnCount()) return {};
  const QString& text = rows_[size_t(index.row())].second.Cell(Columns()[size_t(index.column())].columnId);
  if (role == Qt::DisplayRole || role == kSortRole) return text;
  return {};
}

Qt::ItemFlags CAutoTaskModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

ReportSortKey CAutoTaskModel::SortKey(int row, int column) const {
  return ReportSortKey::Of(rows_[size_t(row)].second.Cell(Columns()[size_t(column)].columnId));
}
