#pragma once
// The report view of the collect dialog: a flat tree view with uniform rows that paints a text in
// its middle while its model has no rows.
#include <QTreeView>

class CReportView final : public QTreeView {
  Q_OBJECT

 public:
  CReportView(QString emptyText, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString emptyText_;
};
