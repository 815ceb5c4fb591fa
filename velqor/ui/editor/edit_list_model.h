#pragma once
// The rows of an editable list (edit_list_ctrl.h): texts per column, a check box per row in the
// first column when the list has check boxes, and a value the owner keeps with each row. The
// owner fills it; the user edits the chosen columns and ticks the boxes, and only while editing
// is on. What the user does is told through the two signals; what the owner sets is not.
#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <set>
#include <vector>

class CEditListModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Column {
    QString title;
    int width = 80;
  };

  using QAbstractTableModel::QAbstractTableModel;

  // Replaces the columns; every row and every editable column goes with them.
  void SetColumns(std::vector<Column> columns);
  const std::vector<Column>& Columns() const { return columns_; }
  void AddEditableColumn(int column);
  bool IsEditableColumn(int column) const { return editable_.count(column) != 0; }
  void SetCheckBoxes(bool on);
  void SetEditingEnabled(bool enabled);
  bool EditingEnabled() const { return editing_; }

  void ClearRows();
  // Appends a row (missing cells are empty); its index.
  int AddRow(QStringList cells, QVariant value = {});
  int RowCount() const { return static_cast<int>(rows_.size()); }
  QString CellText(int row, int column) const;
  void SetCellText(int row, int column, const QString& text);
  bool IsChecked(int row) const;
  void SetChecked(int row, bool checked);
  QVariant RowValue(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Takes the user's edits and ticks: false, with nothing changed, where editing is not allowed.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 Q_SIGNALS:
  void CheckToggled(int row, bool checked);
  // An in-place edit ended with this text (a cancelled edit sends nothing).
  void CellEdited(int row, int column, const QString& text);

 private:
  struct Row {
    QStringList cells;
    bool checked = false;
    QVariant value;
  };
  bool ValidRow(int row) const { return row >= 0 && static_cast<size_t>(row) < rows_.size(); }
  void EmitRowChanged(int row);

  std::vector<Column> columns_;
  std::set<int> editable_;
  std::vector<Row> rows_;
  bool checkBoxes_ = false;
  bool editing_ = false;  // the owner turns it on
};
