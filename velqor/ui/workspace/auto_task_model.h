#pragma once
// The rows of the scheduled-task view: one per task of the manager thread's task set, each the
// task's address (its key, never followed) with the texts copied from it.
#include <unordered_map>
#include <utility>
#include <vector>

#include "velqor/ui/workspace/auto_task_rows.h"
#include "velqor/ui/workspace/report_model.h"

class CAutoTaskModel final : public CReportModel {
  Q_OBJECT

 public:
  explicit CAutoTaskModel(QObject* parent = nullptr);

  // The tasks of a new set, in order, replace all rows.
  void Reset(std::vector<std::pair<const void*, AutoTaskRowData>> rows);
  // The task's row gets the texts; nothing for a task without a row.
  void UpdateRow(const void* key, AutoTaskRowData row);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 protected:
  ReportSortKey SortKey(int row, int column) const override;
  void PermuteRows(const std::vector<int>& order) override;
  void ClearRows() override;

 private:
  void RebuildIndex();

  std::vector<std::pair<const void*, AutoTaskRowData>> rows_;
  std::unordered_map<const void*, int> index_;
};
