#pragma once
// The report control: a list of rows in columns over a model (no widget per row), as the goods
// lists and the task view use it. Uniform row heights, no tree decoration, whole rows selected
// (several at once), sorting by a click on a column header (the model sorts), column widths set by
// the caller rather than measured from the contents, and a text shown in place of the rows when
// there are none. The header's sort arrow shows what the model says is sorted (kReportSortedRole),
// so it never stays on rows that went back to their own order.
#include <QString>
#include <QTreeView>
#include <vector>

#include "velqor/ui/widgets/report_roles.h"

class CReportView : public QTreeView {
  Q_OBJECT

 public:
  // `id` is the control's id, kept as its objectName.
  explicit CReportView(int id, QWidget* parent = nullptr);

  void SetEmptyText(const QString& text);
  const QString& EmptyText() const { return emptyText_; }
  // The width of each column, in order; columns beyond the list keep theirs.
  void SetColumnWidths(const std::vector<int>& widths);
  // A column narrower than its header or than the texts of the first `rows` rows is widened to
  // fit them, up to `maxWidth`; a wider column keeps its width. Only a few rows are measured, so
  // a big list costs no more than a small one.
  void WidenColumnsToTexts(int rows, int maxWidth);

  void setModel(QAbstractItemModel* model) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The header's arrow set from the model's sorted column, without sorting again.
  void ShowModelsSortColumn();

  QString emptyText_;
  std::vector<QMetaObject::Connection> modelConnections_;
};
