#include "velqor/ui/workspace/goods_list_model.h"

#include <QThread>
#include <algorithm>
#include <unordered_map>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/widgets/icons.h"

namespace {

// More removal spans than this are applied as one layout change instead of one signal each.
constexpr size_t kMostRemovalSpans = 32;
// More spans of changed rows than this are signalled as one span from the first to the last.
constexpr size_t kMostChangeSpans = 32;
// Up to this many rows added to a sorted report are each inserted at their place; more are merged
// in one layout change. A layout change makes the view save and restore its selection index by
// index, which over a big selection costs far more than a few insertions.
constexpr size_t kMostPlacedRows = 32;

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
  slots_.clear();
  freeSlots_.clear();
  order_.clear();
  rowOfSlot_.clear();
  index_.Clear();
  indexed_ = true;
}

void CGoodsListModel::MakeIndex() const {
  if (indexed_) return;
  index_.Reserve(slots_.size());
  for (size_t slot = 0; slot < slots_.size(); ++slot)
    if (slots_[slot].key && rowOfSlot_[slot] >= 0) index_[slots_[slot].key] = int(slot);
  indexed_ = true;
}

int CGoodsListModel::NewSlot(Row row) {
  int slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    slots_[size_t(slot)] = std::move(row);
  } else {
    slot = int(slots_.size());
    slots_.push_back(std::move(row));
    rowOfSlot_.push_back(-1);
  }
  MakeIndex();
  index_[slots_[size_t(slot)].key] = slot;
  return slot;
}

void CGoodsListModel::FreeSlot(int slot) {
  slots_[size_t(slot)] = Row{};
  rowOfSlot_[size_t(slot)] = -1;
  freeSlots_.push_back(slot);
}

void CGoodsListModel::RebuildRowOfSlot() {
  std::fill(rowOfSlot_.begin(), rowOfSlot_.end(), -1);
  for (size_t row = 0; row < order_.size(); ++row) rowOfSlot_[size_t(order_[row])] = int(row);
}

void CGoodsListModel::Reset(std::vector<Row> rows) {
  Q_ASSERT(QThread::currentThread() == thread());
  ResetRows([&] {
    ClearRows();
    slots_ = std::move(rows);
    order_.resize(slots_.size());
    rowOfSlot_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
      order_[i] = int(i);
      rowOfSlot_[i] = int(i);
    }
    indexed_ = slots_.empty();
  });
}

void CGoodsListModel::PermuteRows(const std::vector<int>& order) {
  // Rows the order leaves out are gone; their slots become free.
  std::vector<int> permuted;
  permuted.reserve(order.size());
  for (int from : order) permuted.push_back(order_[size_t(from)]);
  std::vector<bool> kept(slots_.size(), false);
  for (int slot : permuted) kept[size_t(slot)] = true;
  for (int slot : order_)
    if (!kept[size_t(slot)]) FreeSlot(slot);
  order_ = std::move(permuted);
  RebuildRowOfSlot();
}

void CGoodsListModel::Apply(std::vector<GoodsRowChange>& changes) {
  Q_ASSERT(QThread::currentThread() == thread());
  MakeIndex();
  std::vector<Row> added;  // a dead entry has no key
  std::unordered_map<const void*, size_t> addedAt;
  std::vector<int> removedSlots;
  std::vector<int> changed;  // rows
  std::vector<int> resorted;  // changed rows whose sort key changed
  const auto removeKey = [&](const void* key) {
    if (const int* found = index_.Find(key)) {
      removedSlots.push_back(*found);
      index_.Erase(key);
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
      if (!index_.Contains(change.key) && !addedAt.count(change.key)) continue;
      // A row the new key had already is the same goods twice: the old row takes its place.
      if (change.newKey != change.key) removeKey(change.newKey);
      target = change.newKey;
    }
    if (const int* found = index_.Find(change.key)) {
      const int slot = *found;
      if (target != change.key) {
        index_.Erase(change.key);
        index_[target] = slot;
      }
      Row& shown = slots_[size_t(slot)];
      // In a sorted report only a row whose sort key changed may have to move.
      if (SortColumn() >= 0) {
        const ReportSortKey before = SortKeyOf(shown.data, shown.check, SortColumn());
        const ReportSortKey after = SortKeyOf(change.data, shown.check, SortColumn());
        if (before < after || after < before) resorted.push_back(rowOfSlot_[size_t(slot)]);
      }
      shown.key = target;
      shown.data = std::move(change.data);
      changed.push_back(rowOfSlot_[size_t(slot)]);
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

  // Rows changed and then removed are only removed; a row changed more than once counts once
  // (it must move only once in a sorted report).
  std::vector<int> removed;
  for (int slot : removedSlots) removed.push_back(rowOfSlot_[size_t(slot)]);
  std::sort(removed.begin(), removed.end());
  std::sort(changed.begin(), changed.end());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  std::erase_if(changed, [&](int row) { return std::binary_search(removed.begin(), removed.end(), row); });
  std::sort(resorted.begin(), resorted.end());
  resorted.erase(std::unique(resorted.begin(), resorted.end()), resorted.end());
  std::erase_if(resorted, [&](int row) { return std::binary_search(removed.begin(), removed.end(), row); });
  SignalChanged(changed);
  std::vector<const void*> changedKeys;
  for (int row : resorted) changedKeys.push_back(SlotOf(row).key);
  if (!removed.empty()) RemoveRows(removed);

  std::erase_if(added, [](const Row& row) { return row.key == nullptr; });
  // In a sorted report, changed rows whose keys still fit between their neighbours stay where they
  // are (the report is still sorted), and a few added rows go straight to their places.
  if (SortColumn() >= 0 && added.size() <= kMostPlacedRows &&
      std::all_of(changedKeys.begin(), changedKeys.end(), [&](const void* key) { return InSortedPlace(RowOf(key)); })) {
    InsertInPlace(added);
    return;
  }
  const int firstAdded = rowCount();
  if (!added.empty()) {
    beginInsertRows({}, firstAdded, firstAdded + int(added.size()) - 1);
    for (Row& row : added) {
      const int slot = NewSlot(std::move(row));
      rowOfSlot_[size_t(slot)] = int(order_.size());
      order_.push_back(slot);
    }
    endInsertRows();
  }
  if (SortColumn() < 0 || (added.empty() && changedKeys.empty())) return;
  // A sorted report stays sorted: the added and changed rows are merged into the others.
  std::vector<int> moving;
  for (const void* key : changedKeys) moving.push_back(RowOf(key));
  for (int row = firstAdded; row < rowCount(); ++row) moving.push_back(row);
  std::vector<bool> isMoving(size_t(rowCount()), false);
  for (int row : moving) isMoving[size_t(row)] = true;
  std::vector<int> keep;
  keep.reserve(size_t(rowCount()) - moving.size());
  for (int row = 0; row < rowCount(); ++row)
    if (!isMoving[size_t(row)]) keep.push_back(row);
  const std::vector<int> order = MergedOrder(keep, std::move(moving));
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] != int(i)) {
      ChangeLayout(order);
      break;
    }
}

void CGoodsListModel::InsertInPlace(std::vector<Row>& rows) {
  // One after the other, in their order: a row goes after those already there with its key.
  for (Row& row : rows) {
    const int at = SortedInsertRow(SortKeyOf(row.data, row.check, SortColumn()));
    beginInsertRows({}, at, at);
    const int slot = NewSlot(std::move(row));
    order_.insert(order_.begin() + at, slot);
    RebuildRowOfSlot();
    endInsertRows();
  }
}

void CGoodsListModel::SignalChanged(std::vector<int>& rows) {
  if (rows.empty() || order_.empty()) return;
  const int lastColumn = columnCount() - 1;
  if (rows.size() * 2 > order_.size()) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, lastColumn));
    return;
  }
  const std::vector<std::pair<int, int>> spans = SpansOf(rows);
  // Rows changed here and there over the list (every queued record of a long queue): one signal
  // from the first to the last, rather than one a row for the view to handle.
  if (spans.size() > kMostChangeSpans) {
    emit dataChanged(index(spans.front().first, 0), index(spans.back().second, lastColumn));
    return;
  }
  for (const auto& [first, last] : spans) emit dataChanged(index(first, 0), index(last, lastColumn));
}

void CGoodsListModel::RemoveRows(std::vector<int>& rows) {
  const std::vector<std::pair<int, int>> spans = SpansOf(rows);
  if (spans.size() > kMostRemovalSpans) {
    std::vector<int> kept;
    kept.reserve(order_.size() - rows.size());
    size_t next = 0;
    for (int row = 0; row < int(order_.size()); ++row) {
      if (next < rows.size() && rows[next] == row) ++next;
      else kept.push_back(row);
    }
    ChangeLayout(kept);
    return;
  }
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    beginRemoveRows({}, span->first, span->second);
    for (int row = span->first; row <= span->second; ++row) FreeSlot(order_[size_t(row)]);
    order_.erase(order_.begin() + span->first, order_.begin() + span->second + 1);
    endRemoveRows();
  }
  RebuildRowOfSlot();
}

int CGoodsListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(order_.size()); }

int CGoodsListModel::RowOf(const void* key) const {
  MakeIndex();
  const int* found = index_.Find(key);
  return found ? rowOfSlot_[size_t(*found)] : -1;
}

std::vector<const void*> CGoodsListModel::Keys() const {
  std::vector<const void*> keys;
  keys.reserve(order_.size());
  for (int slot : order_) keys.push_back(slots_[size_t(slot)].key);
  return keys;
}

QVariant CGoodsListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= int(cellOf_.size())) return {};
  const Row& row = SlotOf(index.row());
  const int column = index.column();
  const int cell = cellOf_[size_t(column)];
  const GoodsCellKind kind = kindOf_[size_t(column)];
  switch (role) {
    case Qt::DisplayRole:
      if (cell < 0 || kind == GoodsCellKind::kIcon || size_t(cell) >= row.data.CellCount()) return {};
      return row.data.Cell(size_t(cell)).toString();
    case Qt::DecorationRole:
      if (cell >= 0 && kind == GoodsCellKind::kIcon && row.data.onMarketplace)
        return ProgramIcon(kIconOnMarketplace);
      return {};
    case Qt::ForegroundRole:
      if (cell >= 0 && kind == GoodsCellKind::kText) return IsInStepState(row.data.uploadState) ? inStep_ : other_;
      return {};
    case Qt::CheckStateRole:
      if (column == checkColumn_) return int(everyRowTicked_ ? Qt::Checked : row.check);
      return {};
    case kSortRole: {
      const ReportSortKey key = SortKey(index.row(), column);
      if (key.kind == ReportSortKey::kNumber) return key.number;
      if (key.kind == ReportSortKey::kText) return key.text.toString();
      return QString();
    }
    default:
      return {};
  }
}

ReportSortKey CGoodsListModel::SortKey(int row, int column) const {
  const Row& r = SlotOf(row);
  return SortKeyOf(r.data, r.check, column);
}

ReportSortKey CGoodsListModel::SortKeyOf(const GoodsRowData& data, Qt::CheckState check, int column) const {
  const int cell = cellOf_[size_t(column)];
  if (cell < 0) return ReportSortKey::Of(check == Qt::Checked ? 1.0 : 0.0);
  if (kindOf_[size_t(column)] == GoodsCellKind::kIcon) return ReportSortKey::Of(data.onMarketplace ? 1.0 : 0.0);
  if (size_t(cell) >= data.CellCount()) return {};
  return ReportSortKey::Of(data.Cell(size_t(cell)));
}

bool CGoodsListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.column() != checkColumn_ || everyRowTicked_) return false;
  SlotOf(index.row()).check = value.toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags CGoodsListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == checkColumn_ && !everyRowTicked_) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

void CGoodsListModel::TickEveryRowFixed() {
  everyRowTicked_ = true;
  SignalCheckColumn(0, rowCount() - 1);
}

void CGoodsListModel::SignalCheckColumn(int first, int last) {
  if (checkColumn_ < 0 || first > last) return;
  emit dataChanged(index(first, checkColumn_), index(last, checkColumn_), {Qt::CheckStateRole});
}

void CGoodsListModel::CheckAll() {
  for (int slot : order_) slots_[size_t(slot)].check = Qt::Checked;
  SignalCheckColumn(0, rowCount() - 1);
}

void CGoodsListModel::InvertChecks() {
  for (int slot : order_) {
    Row& row = slots_[size_t(slot)];
    row.check = row.check == Qt::Checked ? Qt::Unchecked : Qt::Checked;
  }
  SignalCheckColumn(0, rowCount() - 1);
}

void CGoodsListModel::ToggleChecks(const std::vector<int>& rows) {
  std::vector<int> toggled;
  toggled.reserve(rows.size());
  for (int row : rows) {
    if (row < 0 || row >= rowCount()) continue;
    Row& r = SlotOf(row);
    r.check = r.check == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    toggled.push_back(row);
  }
  // All the rows of a big selection: one signal a run of rows.
  for (const auto& [first, last] : SpansOf(toggled)) SignalCheckColumn(first, last);
}

void CGoodsListModel::SetChecked(int row, bool checked) {
  if (row < 0 || row >= rowCount()) return;
  SlotOf(row).check = checked ? Qt::Checked : Qt::Unchecked;
  SignalCheckColumn(row, row);
}

std::vector<const void*> CGoodsListModel::CheckedKeys() const {
  std::vector<const void*> keys;
  for (int slot : order_)
    if (slots_[size_t(slot)].check == Qt::Checked) keys.push_back(slots_[size_t(slot)].key);
  return keys;
}
