#include "velqor/ui/workspace/report_model.h"

#include <algorithm>
#include <numeric>

namespace {

// Digits with at most one decimal point and an optional leading minus: what the lists hold as
// prices, fees and ids.
bool IsPlainDecimal(const QString& text) {
  qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits = true;
    else if (c == QLatin1Char('.') && !point) point = true;
    else return false;
  }
  return digits;
}

}  // namespace

ReportSortKey ReportSortKey::Of(const QString& text) {
  if (text.isEmpty()) return ReportSortKey{};
  if (IsPlainDecimal(text)) return ReportSortKey{kNumber, text.toDouble(), nullptr};
  return ReportSortKey{kText, 0, &text};
}

bool ReportSortKey::operator<(const ReportSortKey& other) const {
  if (kind != other.kind) return kind < other.kind;
  if (kind == kNumber) return number < other.number;
  if (kind == kText) return QString::compare(*text, *other.text, Qt::CaseSensitive) < 0;
  return false;
}

void CReportModel::SetColumns(std::vector<ReportColumn> columns) {
  beginResetModel();
  ClearRows();
  columns_ = std::move(columns);
  sortColumn_ = -1;
  OnColumnsSet();
  endResetModel();
}

int CReportModel::ColumnIndexOf(int columnId) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].columnId == columnId) return int(i);
  return -1;
}

int CReportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant CReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
  if (role == Qt::DisplayRole) return columns_[size_t(section)].caption;
  return {};
}

std::vector<int> CReportModel::SortedOrder(int sortedUpTo) const {
  if (sortColumn_ < 0 || sortColumn_ >= int(columns_.size())) return {};
  const int count = rowCount();
  std::vector<ReportSortKey> keys;
  keys.reserve(size_t(count));
  for (int row = 0; row < count; ++row) keys.push_back(SortKey(row, sortColumn_));
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  const bool ascending = sortOrder_ == Qt::AscendingOrder;
  const auto before = [&](int a, int b) {
    return ascending ? keys[size_t(a)] < keys[size_t(b)] : keys[size_t(b)] < keys[size_t(a)];
  };
  const auto middle = order.begin() + std::clamp(sortedUpTo, 0, count);
  std::stable_sort(middle, order.end(), before);
  std::inplace_merge(order.begin(), middle, order.end(), before);
  return order;
}

void CReportModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= int(columns_.size())) return;
  sortColumn_ = column;
  sortOrder_ = order;
  ChangeLayout(SortedOrder());
}

void CReportModel::ResetRows(const std::function<void()>& replaceRows) {
  beginResetModel();
  replaceRows();
  const std::vector<int> order = SortedOrder();
  if (!order.empty()) PermuteRows(order);
  endResetModel();
}

void CReportModel::ChangeLayout(const std::vector<int>& order) {
  Q_EMIT layoutAboutToBeChanged();
  std::vector<int> newRowOf(size_t(rowCount()), -1);
  for (size_t i = 0; i < order.size(); ++i) newRowOf[size_t(order[i])] = int(i);
  PermuteRows(order);
  const QModelIndexList persistent = persistentIndexList();
  QModelIndexList moved;
  moved.reserve(persistent.size());
  for (const QModelIndex& index : persistent) {
    const int row = index.row() >= 0 && index.row() < int(newRowOf.size()) ? newRowOf[size_t(index.row())] : -1;
    moved.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
  }
  changePersistentIndexList(persistent, moved);
  Q_EMIT layoutChanged();
}
