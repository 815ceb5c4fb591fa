#pragma once
// CEditListCtrl: a report list that edits chosen columns in place, with a check box per row in
// the first column, and that can be made read-only as a whole. A click on an editable cell opens
// its edit box at once; Escape leaves the cell as it was. While editing is off no edit box opens
// and a click on a check box changes nothing.
#include <QTreeView>

#include "velqor/ui/editor/edit_list_model.h"

class CEditListCtrl final : public QTreeView {
  Q_OBJECT

 public:
  explicit CEditListCtrl(QWidget* parent = nullptr);
  ~CEditListCtrl() override;

  CEditListModel& Model() { return model_; }
  const CEditListModel& Model() const { return model_; }
  // Replaces the columns (with their widths) and empties the list.
  void SetColumns(std::vector<CEditListModel::Column> columns);
  void SetEditingEnabled(bool enabled);
  // The row that was clicked last, -1 for none.
  int ClickedRow() const { return clickedRow_; }

 Q_SIGNALS:
  // After every click on the list: the row and the column (row -1 when no row was hit). A click
  // on a check box comes after its tick.
  void RowClicked(int row, int column);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  CEditListModel model_;
  int clickedRow_ = -1;
};
