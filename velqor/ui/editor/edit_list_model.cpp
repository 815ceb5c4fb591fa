/*
 * A flat table model over rows of cell texts, a check flag and an owner's value. Resetting the
 * columns also clears the rows and the editable set. What a view may do is decided in `flags` from
 * the editing switch, the check-box switch and the editable columns. `setData` reads those same
 * flags, so edits and ticks are refused while editing is off. Only `setData` emits the user
 * signals; the owner's own setters emit only `dataChanged`.
 */
#include "velqor/ui/editor/edit_list_model.h"

#include <utility>

void CEditListModel::SetColumns(std::vector<Column> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  editable_.clear();
  rows_.clear();
  endResetModel();
}

// No reset is needed here because flags are read on demand; it is meant to follow SetColumns,
// which clears the set.
void CEditListModel::AddEditableColumn(int column) { editable_.insert(column); }

void CEditListModel::SetCheckBoxes(bool on) {
  beginResetModel();
  checkBoxes_ = on;
  endResetModel();
}

void CEditListModel::SetEditingEnabled(bool enabled) {
  // Nothing is emitted when the switch is unchanged.
  if (editing_ == enabled) return;
  // A layout change makes views ask again for every cell's flags.
  Q_EMIT layoutAboutToBeChanged();
  editing_ = enabled;
  Q_EMIT layoutChanged();
}

void CEditListModel::ClearRows() {
  // An empty list is left alone, so views are not reset for nothing.
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  endResetModel();
}

int CEditListModel::AddRow(QStringList cells, QVariant value) {
  // The new row's index is the count before the append: 0 for the first row.
  const int row = RowCount();
  beginInsertRows(QModelIndex(), row, row);
  rows_.push_back(Row{std::move(cells), false, std::move(value)});
  endInsertRows();
  return row;
}

QString CEditListModel::CellText(int row, int column) const {
  if (!ValidRow(row)) return {};
  // `value` returns an empty string for a column past the row's cells.
  return rows_[static_cast<size_t>(row)].cells.value(column);
}

void CEditListModel::SetCellText(int row, int column, const QString& text) {
  if (!ValidRow(row) || column < 0) return;
  QStringList& cells = rows_[static_cast<size_t>(row)].cells;
  while (cells.size() <= column) cells << QString();
  cells[column] = text;
  EmitRowChanged(row);
}

bool CEditListModel::IsChecked(int row) const { return ValidRow(row) && rows_[static_cast<size_t>(row)].checked; }

void CEditListModel::SetChecked(int row, bool checked) {
  if (!ValidRow(row)) return;
  rows_[static_cast<size_t>(row)].checked = checked;
  EmitRowChanged(row);
}

QVariant CEditListModel::RowValue(int row) const {
  return ValidRow(row) ? rows_[static_cast<size_t>(row)].value : QVariant();
}

int CEditListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowCount(); }

int CEditListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant CEditListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !ValidRow(index.row())) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return CellText(index.row(), index.column());
    case Qt::CheckStateRole:
      // Without check boxes, or off column 0, no check state is reported, so views draw no box.
      if (!checkBoxes_ || index.column() != 0) return {};
      return IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    default: return {};
  }
}

bool CEditListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || !ValidRow(index.row())) return false;
  const Qt::ItemFlags allowed = flags(index);
  if (role == Qt::CheckStateRole && (allowed & Qt::ItemIsUserCheckable)) {
    // Only Qt::Checked ticks the box; a partial state counts as unticked.
    const bool checked = value.toInt() == Qt::Checked;
    SetChecked(index.row(), checked);
    Q_EMIT CheckToggled(index.row(), checked);
    return true;
  }
  if (role == Qt::EditRole && (allowed & Qt::ItemIsEditable)) {
    const QString text = value.toString();
    SetCellText(index.row(), index.column(), text);
    Q_EMIT CellEdited(index.row(), index.column(), text);
    return true;
  }
  return false;
}

Qt::ItemFlags CEditListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // With editing off, cells remain selectable but are neither checkable nor editable.
  if (!editing_) return flags;
  if (checkBoxes_ && index.column() == 0) flags |= Qt::ItemIsUserCheckable;
  if (IsEditableColumn(index.column())) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant CEditListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display titles inside the column range are given.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      static_cast<size_t>(section) >= columns_.size())
    return {};
  return columns_[static_cast<size_t>(section)].title;
}

void CEditListModel::EmitRowChanged(int row) {
  // Covers the whole row, so every column is repainted.
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}
