#include "velqor/ui/workspace/report_model.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// Digits with at most one decimal point and an optional leading minus (what the lists hold as
// prices, fees and ids), read in one pass; none for any other text. Sorting reads every row's key,
// so this is kept cheaper than a locale-aware conversion.
std::optional<double> PlainDecimal(QStringView text) {
  const QChar* c = text.data();
  const QChar* end = c + text.size();
  const bool negative = c != end && *c == QLatin1Char('-');
  if (negative) ++c;
  uint64_t whole = 0;
  uint64_t fraction = 0;
  double scale = 1;
  int digits = 0;
  bool point = false;
  for (; c != end; ++c) {
    const char16_t ch = c->unicode();
    if (ch == u'.' && !point) {
      point = true;
    } else if (ch >= u'0' && ch <= u'9') {
      if (++digits > 18) return text.toDouble();  // beyond what the integers hold exactly
      if (point) {
        fraction = fraction * 10 + (ch - u'0');
        scale *= 10;
      } else {
        whole = whole * 10 + (ch - u'0');
      }
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  const double value = double(whole) + double(fraction) / scale;
  return negative ? -value : value;
}

}  // namespace

ReportSortKey ReportSortKey::Of(QStringView text) {
  if (text.isEmpty()) return ReportSortKey{};
  if (const std::optional<double> number = PlainDecimal(text)) return ReportSortKey{kNumber, *number, {}};
  return ReportSortKey{kText, 0, text};
}

bool ReportSortKey::operator<(const ReportSortKey& other) const {
  if (kind != other.kind) return kind < other.kind;
  if (kind == kNumber) return number < other.number;
  if (kind == kText) return text.compare(other.text, Qt::CaseSensitive) < 0;
  return false;
}

void CReportModel::SetColumns(std::vector<ReportColumn> columns) {
  // The rows stay sorted by the same column while the new set still has it; its arrow goes with it.
  const int sortedId = sortColumn_ >= 0 && sortColumn_ < int(columns_.size()) ? columns_[size_t(sortColumn_)].columnId : -1;
  beginResetModel();
  ClearRows();
  columns_ = std::move(columns);
  sortColumn_ = sortedId >= 0 ? ColumnIndexOf(sortedId) : -1;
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
  if (role == kReportSortedRole && section == sortColumn_) return int(sortOrder_);
  return {};
}

namespace {

// A sort key with the eight UTF-16 units that follow the texts' common prefix packed into one
// number, so that most comparisons of texts that start alike (goods titles do) are decided
// without reading the texts, which lie scattered over the heap.
struct PreparedKey {
  ReportSortKey key;
  unsigned __int128 units = 0;
};

// How many leading units every text key shares.
qsizetype CommonTextPrefix(const std::vector<PreparedKey>& keys) {
  std::optional<QStringView> first;
  qsizetype common = 0;
  for (const PreparedKey& prepared : keys) {
    if (prepared.key.kind != ReportSortKey::kText) continue;
    const QStringView text = prepared.key.text;
    if (!first) {
      first = text;
      common = text.size();
      continue;
    }
    common = std::min(common, text.size());
    qsizetype same = 0;
    while (same < common && text[same] == (*first)[same]) ++same;
    common = same;
    if (common == 0) break;
  }
  return common;
}

unsigned __int128 UnitsAt(QStringView text, qsizetype from) {
  unsigned __int128 units = 0;
  for (qsizetype i = from; i < from + 8; ++i) units = (units << 16) | (i < text.size() ? text[i].unicode() : 0u);
  return units;
}

}  // namespace

std::vector<int> CReportModel::SortedOrder() const {
  if (sortColumn_ < 0 || sortColumn_ >= int(columns_.size())) return {};
  const int count = rowCount();
  std::vector<PreparedKey> keys;
  keys.reserve(size_t(count));
  for (int row = 0; row < count; ++row) keys.push_back(PreparedKey{SortKey(row, sortColumn_)});
  const qsizetype common = CommonTextPrefix(keys);
  for (PreparedKey& prepared : keys)
    if (prepared.key.kind == ReportSortKey::kText) prepared.units = UnitsAt(prepared.key.text, common);
  // The same order as ReportSortKey's: texts by their UTF-16 units, a shorter text first.
  const auto less = [common](const PreparedKey& a, const PreparedKey& b) {
    if (a.key.kind != ReportSortKey::kText || b.key.kind != ReportSortKey::kText) return a.key < b.key;
    if (a.units != b.units) return a.units < b.units;
    return a.key.text.sliced(common).compare(b.key.text.sliced(common), Qt::CaseSensitive) < 0;
  };
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  const bool ascending = sortOrder_ == Qt::AscendingOrder;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return ascending ? less(keys[size_t(a)], keys[size_t(b)]) : less(keys[size_t(b)], keys[size_t(a)]);
  });
  return order;
}

bool CReportModel::SortsBefore(const ReportSortKey& a, const ReportSortKey& b) const {
  return sortOrder_ == Qt::AscendingOrder ? a < b : b < a;
}

int CReportModel::SortedInsertRow(const ReportSortKey& key) const {
  int first = 0;
  int count = rowCount();
  while (count > 0) {
    const int half = count / 2;
    if (SortsBefore(key, SortKey(first + half, sortColumn_))) {
      count = half;
    } else {
      first += half + 1;
      count -= half + 1;
    }
  }
  return first;
}

bool CReportModel::InSortedPlace(int row) const {
  const ReportSortKey key = SortKey(row, sortColumn_);
  return (row == 0 || !SortsBefore(key, SortKey(row - 1, sortColumn_))) &&
         (row + 1 >= rowCount() || !SortsBefore(SortKey(row + 1, sortColumn_), key));
}

std::vector<int> CReportModel::MergedOrder(const std::vector<int>& keep, std::vector<int> insert) const {
  const auto before = [this](const ReportSortKey& a, const ReportSortKey& b) { return SortsBefore(a, b); };
  std::vector<ReportSortKey> keys;
  keys.reserve(insert.size());
  std::vector<size_t> byKey(insert.size());
  for (size_t i = 0; i < insert.size(); ++i) {
    keys.push_back(SortKey(insert[i], sortColumn_));
    byKey[i] = i;
  }
  std::stable_sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) { return before(keys[a], keys[b]); });
  // Each row goes after the kept rows that do not sort after it; only the probed rows' keys are
  // read, so a few rows merge into a long list without reading every key.
  std::vector<int> order;
  order.reserve(keep.size() + insert.size());
  auto from = keep.begin();
  for (size_t i : byKey) {
    const auto at = std::upper_bound(from, keep.end(), keys[i],
                                     [&](const ReportSortKey& key, int row) { return before(key, SortKey(row, sortColumn_)); });
    order.insert(order.end(), from, at);
    order.push_back(insert[i]);
    from = at;
  }
  order.insert(order.end(), from, keep.end());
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
  emit layoutAboutToBeChanged();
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
  emit layoutChanged();
}
