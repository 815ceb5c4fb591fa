#include "velqor/ui/workspace/goods_list_model.h"

#include <QThread>
#include <algorithm>

#include "velqor/ui/workspace/workspace_icons.h"

namespace {

// More removal spans than this are applied as one layout change instead of one signal each.
constexpr size_t kMostRemovalSpans = 32;

// Sorted, distinct row numbers as runs of consecutive rows.
std::vector<std::pair<int, int>> SpansOf(std::vector<int>& rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<std::pair<int, int>> spans;
  for (int row : rows) {
    if (!spans.empty() && spans.back().second + 1 == row) spans.back().second = row;
    else spans.emplace_back(row, row);
  }
  return spans;
}

}  // namespace

QColor ColorFromColorRef(uint32_t colorRef) {
  return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

CGoodsListModel::CGoodsListModel(QObject* parent)
    : CReportModel(parent), inStep_(ColorFromColorRef(kInStepColorRef)), other_(ColorFromColorRef(kOtherColorRef)) {}

void CGoodsListModel::OnColumnsSet() {
  fieldIds_ = FieldIdsOf(Columns());
  cellOf_.clear();
  kindOf_.clear();
  checkColumn_ = -1;
  int cell = 0;
  for (const ReportColumn& column : Columns()) {
    const bool check = column.columnId == kCheckColumnId;
    if (check && checkColumn_ < 0) checkColumn_ = int(cellOf_.size());
    cellOf_.push_back(check ? -1 : cell++);
    kindOf_.push_back(check ? GoodsCellKind::kText : CellKindOf(column.columnId));
  }
}

void CGoodsListModel::ClearRows() {
  rows_.clear();
  index_.clear();
}

void CGoodsListModel::RebuildIndex() {
  index_.clear();
  index_.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) index_[rows_[i].key] = int(i);
}

void CGoodsListModel::Reset(std::vector<Row> rows) {
  Q_ASSERT(QThread::currentThread() == thread());
  ResetRows([&] {
    rows_ = std::move(rows);
    RebuildIndex();
  });
}

void CGoodsListModel::PermuteRows(const std::vector<int>& order) {
  PermuteVector(rows_, order);
  RebuildIndex();
}

void CGoodsListModel::Apply(std::vector<GoodsRowChange>& changes) {
  Q_ASSERT(QThread::currentThread() == thread());
  std::vector<Row> added;  // a dead entry has no key
  std::unordered_map<const void*, size_t> addedAt;
  std::vector<int> removed;
  std::vector<int> changed;
  const auto removeKey = [&](const void* key) {
    if (const auto found = index_.find(key); found != index_.end()) {
      removed.push_back(found->second);
      index_.erase(found);
    } else if (const auto pending = addedAt.find(key); pending != addedAt.end()) {
      added[pending->second].key = nullptr;
      addedAt.erase(pending);
    }
  };
  for (GoodsRowChange& change : changes) {
    if (change.kind == GoodsRowChange::Kind::kRemove) {
      removeKey(change.key);
      continue;
    }
    const void* target = change.key;
    if (change.kind == GoodsRowChange::Kind::kRekey) {
      if (!index_.count(change.key) && !addedAt.count(change.key)) continue;
      // A row the new key had already is the same goods twice: the old row takes its place.
      if (change.newKey != change.key) removeKey(change.newKey);
      target = change.newKey;
    }
    if (const auto found = index_.find(change.key); found != index_.end()) {
      const int row = found->second;
      if (target != change.key) {
        index_.erase(found);
        index_[target] = row;
      }
      rows_[size_t(row)].key = target;
      rows_[size_t(row)].data = std::move(change.data);
      changed.push_back(row);
    } else if (const auto pending = addedAt.find(change.key); pending != addedAt.end()) {
      const size_t at = pending->second;
      addedAt.erase(pending);
      addedAt[target] = at;
      added[at].key = target;
      added[at].data = std::move(change.data);
    } else if (change.kind == GoodsRowChange::Kind::kUpsert) {
      addedAt[target] = added.size();
      added.push_back(Row{target, std::move(change.data), Qt::Unchecked});
    }
  }

  // Rows changed and then removed are only removed.
  std::sort(removed.begin(), removed.end());
  std::erase_if(changed, [&](int row) { return std::binary_search(removed.begin(), removed.end(), row); });
  const bool reorder = SortColumn() >= 0 && !changed.empty();
  SignalChanged(changed);
  if (!removed.empty()) RemoveRows(removed);

  std::erase_if(added, [](const Row& row) { return row.key == nullptr; });
  const int sortedUpTo = rowCount();
  if (!added.empty()) {
    beginInsertRows({}, sortedUpTo, sortedUpTo + int(added.size()) - 1);
    for (Row& row : added) {
      index_[row.key] = int(rows_.size());
      rows_.push_back(std::move(row));
    }
    endInsertRows();
  }
  if (reorder || (SortColumn() >= 0 && !added.empty())) {
    // Changed rows may stand anywhere now; added rows are sorted and merged in.
    std::vector<int> order = SortedOrder(reorder ? 0 : sortedUpTo);
    bool moved = false;
    for (size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != int(i);
    if (moved) ChangeLayout(order);
  }
}

void CGoodsListModel::SignalChanged(std::vector<int>& rows) {
  if (rows.empty() || rows_.empty()) return;
  const int lastColumn = columnCount() - 1;
  if (rows.size() * 2 > rows_.size()) {
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, lastColumn));
    return;
  }
  for (const auto& [first, last] : SpansOf(rows)) Q_EMIT dataChanged(index(first, 0), index(last, lastColumn));
}

void CGoodsListModel::RemoveRows(std::vector<int>& rows) {
  const std::vector<std::pair<int, int>> spans = SpansOf(rows);
  if (spans.size() > kMostRemovalSpans) {
    std::vector<int> kept;
    kept.reserve(rows_.size() - rows.size());
    size_t next = 0;
    for (int row = 0; row < int(rows_.size()); ++row) {
      if (next < rows.size() && rows[next] == row) ++next;
      else kept.push_back(row);
    }
    ChangeLayout(kept);
    return;
  }
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    beginRemoveRows({}, span->first, span->second);
    rows_.erase(rows_.begin() + span->first, rows_.begin() + span->second + 1);
    endRemoveRows();
  }
  RebuildIndex();
}

int CGoodsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int CGoodsListModel::RowOf(const void* key) const {
  const auto found = index_.find(key);
  return found == index_.end() ? -1 : found->second;
}

std::vector<const void*> CGoodsListModel::Keys() const {
  std::vector<const void*> keys;
  keys.reserve(rows_.size());
  for (const Row& row : rows_) keys.push_back(row.key);
  return keys;
}

QVariant CGoodsListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= int(cellOf_.size())) return {};
  const Row& row = rows_[size_t(index.row())];
  const int column = index.column();
  const int cell = cellOf_[size_t(column)];
  const GoodsCellKind kind = kindOf_[size_t(column)];
  switch (role) {
    case Qt::DisplayRole:
      if (cell < 0 || kind == GoodsCellKind::kIcon || size_t(cell) >= row.data.cells.size()) return {};
      return row.data.cells[size_t(cell)];
    case Qt::DecorationRole:
      if (cell >= 0 && kind == GoodsCellKind::kIcon && row.data.filter.onMarketplace)
        return WorkspaceIcon(kOnMarketplaceIcon);
      return {};
    case Qt::ForegroundRole:
      if (cell >= 0 && kind == GoodsCellKind::kText) return IsInStepState(row.data.filter.uploadState) ? inStep_ : other_;
      return {};
    case Qt::CheckStateRole:
      if (column == checkColumn_) return int(row.check);
      return {};
    case kSortRole: {
      const ReportSortKey key = SortKey(index.row(), column);
      if (key.kind == ReportSortKey::kNumber) return key.number;
      if (key.kind == ReportSortKey::kText) return *key.text;
      return QString();
    }
    default:
      return {};
  }
}

ReportSortKey CGoodsListModel::SortKey(int row, int column) const {
  const Row& r = rows_[size_t(row)];
  const int cell = cellOf_[size_t(column)];
  if (cell < 0) return ReportSortKey::Of(r.check == Qt::Checked ? 1.0 : 0.0);
  if (kindOf_[size_t(column)] == GoodsCellKind::kIcon) return ReportSortKey::Of(r.data.filter.onMarketplace ? 1.0 : 0.0);
  if (size_t(cell) >= r.data.cells.size()) return {};
  return ReportSortKey::Of(r.data.cells[size_t(cell)]);
}

bool CGoodsListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.column() != checkColumn_) return false;
  rows_[size_t(index.row())].check = value.toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags CGoodsListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == checkColumn_) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

void CGoodsListModel::SignalCheckColumn(int first, int last) {
  if (checkColumn_ < 0 || first > last) return;
  Q_EMIT dataChanged(index(first, checkColumn_), index(last, checkColumn_), {Qt::CheckStateRole});
}

void CGoodsListModel::CheckAll() {
  for (Row& row : rows_) row.check = Qt::Checked;
  SignalCheckColumn(0, rowCount() - 1);
}

void CGoodsListModel::InvertChecks() {
  for (Row& row : rows_) row.check = row.check == Qt::Checked ? Qt::Unchecked : Qt::Checked;
  SignalCheckColumn(0, rowCount() - 1);
}

void CGoodsListModel::ToggleChecks(const std::vector<int>& rows) {
  for (int row : rows) {
    if (row < 0 || row >= rowCount()) continue;
    Row& r = rows_[size_t(row)];
    r.check = r.check == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    SignalCheckColumn(row, row);
  }
}

void CGoodsListModel::SetChecked(int row, bool checked) {
  if (row < 0 || row >= rowCount()) return;
  rows_[size_t(row)].check = checked ? Qt::Checked : Qt::Unchecked;
  SignalCheckColumn(row, row);
}

std::vector<const void*> CGoodsListModel::CheckedKeys() const {
  std::vector<const void*> keys;
  for (const Row& row : rows_)
    if (row.check == Qt::Checked) keys.push_back(row.key);
  return keys;
}
