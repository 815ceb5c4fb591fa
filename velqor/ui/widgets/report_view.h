#pragma once
// The report control: a list of rows in columns over a model (no widget per row), as the goods
// lists and the task view use it. Uniform row heights, no tree decoration, whole rows selected
// (several at once), sorting by a click on a column header (the model sorts), column widths set by
// the caller rather than measured from the contents, and a text shown in place of the rows when
// there are none. The header's sort arrow shows what the model says is sorted (kReportSortedRole),
// so it never stays on rows that went back to their own order. A sort the seller asks for shows the
// rows from the first one.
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

  // The row shown at the top of the view; -1 when none is.
  int TopRow() const;
  // Whether the view shows its first rows (it is scrolled to its top).
  bool AtTop() const;
  // The row takes the top of the view, when it is not there already.
  void ShowRowAtTop(int row);
  // The row becomes the current one while the view stays where it is: a row added by another
  // thread (a download storing goods) must not pull the seller's view away to it.
  void SetCurrentRowInPlace(int row);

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
