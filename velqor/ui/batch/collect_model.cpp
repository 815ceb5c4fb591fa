/*
 * The model owns every fetched reference in `listed_` through unique_ptr, and `rows_` points into
 * them, one row per shown reference with its check state. AddPage adds to both. Filter and
 * TakeChecked rebuild `rows_` from `listed_` inside a model reset, and Clear empties both. Views
 * read and toggle the checks through data, setData and flags.
 */
#include "velqor/ui/batch/collect_model.h"

#include <algorithm>
#include <iterator>

#include "platform/format.h"
#include "velqor/ui/qt_text.h"

tstring CollectCellText(const tag_GoodsItem& item, int columnId) {
  switch (columnId) {
    case kCollectColumnTitle: return item.title;
    case kCollectColumnNick: return item.nick;
    case kCollectColumnPrice: return item.price;
    case kCollectColumnVolume: return platform::Format(u"%d", item.volume);
    default: return tstring();
  }
}

CCollectModel::CCollectModel(QObject* parent) : QAbstractTableModel(parent) {}
CCollectModel::~CCollectModel() = default;

void CCollectModel::AddPage(std::vector<tag_GoodsItem> page) {
  if (page.empty()) return;
  // The new rows follow the existing ones: 30 rows plus a page of 20 insert rows 30 to 49. A page
  // gets rows even when a filter is in force.
  const int first = static_cast<int>(rows_.size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(page.size()) - 1);
  for (tag_GoodsItem& reference : page) {
    // Each reference sits on the heap, so a Row's pointer survives when `listed_` reallocates.
    listed_.push_back(std::make_unique<tag_GoodsItem>(std::move(reference)));
    rows_.push_back(Row{listed_.back().get()});
  }
  endInsertRows();
}

void CCollectModel::Clear() {
  beginResetModel();
  // The rows go before the references they point to, within one reset.
  rows_.clear();
  listed_.clear();
  endResetModel();
}

void CCollectModel::RebuildRows(tstring_view keyword) {
  const QString wanted = ToQString(keyword).toUpper();
  // Rebuilt rows start unchecked, so filtering drops every check. Callers wrap this in
  // begin/endResetModel, because it sends no signal of its own.
  rows_.clear();
  for (const std::unique_ptr<tag_GoodsItem>& item : listed_) {
    if (wanted.isEmpty() || ToQString(item->title).toUpper().contains(wanted)) rows_.push_back(Row{item.get()});
  }
}

void CCollectModel::Filter(tstring_view keyword) {
  beginResetModel();
  RebuildRows(keyword);
  endResetModel();
}

void CCollectModel::CheckAll() {
  for (Row& row : rows_) row.checked = true;
  // Only column 0 is marked changed, because the check box is the first column in kCollectColumns.
  if (!rows_.empty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void CCollectModel::InvertChecks() {
  for (Row& row : rows_) row.checked = !row.checked;
  if (!rows_.empty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

std::vector<tag_GoodsItem> CCollectModel::TakeChecked() {
  // The checked references are gathered before any erase, so no row is read after its reference
  // has moved out.
  std::vector<tag_GoodsItem*> checked;
  for (const Row& row : rows_)
    if (row.checked) checked.push_back(row.item);
  std::vector<tag_GoodsItem> chosen;
  if (checked.empty()) return chosen;
  beginResetModel();
  for (tag_GoodsItem* item : checked) {
    const auto found = std::find_if(listed_.begin(), listed_.end(),
                                    [item](const std::unique_ptr<tag_GoodsItem>& listed) { return listed.get() == item; });
    chosen.push_back(std::move(**found));
    listed_.erase(found);
  }
  // The rebuild uses an empty keyword, so after a take every remaining reference shows, unchecked,
  // whatever filter was in force.
  RebuildRows(u"");
  endResetModel();
  return chosen;
}

int CCollectModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CCollectModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(std::size(kCollectColumns));
}

QVariant CCollectModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  const int column = kCollectColumns[index.column()].id;
  // The check column shows only a check state, and it has no text.
  if (role == Qt::CheckStateRole && column == kCollectColumnCheck) return row.checked ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::DisplayRole) return ToQString(CollectCellText(*row.item, column));
  if (role == Qt::TextAlignmentRole && (column == kCollectColumnPrice || column == kCollectColumnVolume))
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

bool CCollectModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || kCollectColumns[index.column()].id != kCollectColumnCheck)
    return false;
  // Any value other than Qt::Checked, a partial check among them, unchecks the row.
  rows_[static_cast<size_t>(index.row())].checked = value.toInt() == Qt::Checked;
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags CCollectModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Because the check column is user-checkable, the view toggles it through setData.
  if (kCollectColumns[index.column()].id == kCollectColumnCheck) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

QVariant CCollectModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= static_cast<int>(std::size(kCollectColumns)))
    return {};
  return ToQString(kCollectColumns[section].title);
}
