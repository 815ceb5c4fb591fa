/*
 * Builds the column lists given to the report models: goods columns from a column set after a
 * fixed check column, the task view's four fixed columns, and the field ids of a column list.
 */
#include "velqor/ui/workspace/report_columns.h"

#include <algorithm>

#include "velqor/ui/workspace/auto_task_rows.h"
#include "velqor/ui/qt_text.h"

ReportColumn ColumnOf(const tag_PageLvColumn& entry) {
  return ReportColumn{entry.fieldId, ToQString(entry.Caption()), entry.width};
}

std::vector<ReportColumn> BuildGoodsColumns(const tag_PageLvColumnSet& set, const tag_PageLvColumnSet& goodsKeys) {
  std::vector<ReportColumn> columns{ReportColumn{kCheckColumnId, QString(), kCheckColumnWidth}};
  const bool empty = set.columns.empty();
  const std::vector<tag_PageLvColumn>& entries = empty ? goodsKeys.columns : set.columns;
  // An empty set takes at most three key entries: a key set of two gives two columns, and one of
  // five gives three.
  const size_t count = empty ? std::min<size_t>(3, entries.size()) : entries.size();
  for (size_t i = 0; i < count; ++i) columns.push_back(ColumnOf(entries[i]));
  return columns;
}

std::vector<ReportColumn> TaskColumns() {
  return {ReportColumn{kTaskColumnTitle, QStringLiteral("宝贝名称"), 200},
          ReportColumn{kTaskColumnDelist, QStringLiteral("下架时间"), 110},
          ReportColumn{kTaskColumnShowcase, QStringLiteral("下架前自动橱窗推荐"), 160},
          ReportColumn{kTaskColumnRelist, QStringLiteral("自动重新上架"), 160}};
}

std::vector<int> FieldIdsOf(const std::vector<ReportColumn>& columns) {
  std::vector<int> ids;
  // Every column carrying the check id is skipped, wherever it stands.
  for (const ReportColumn& column : columns)
    if (column.columnId != kCheckColumnId) ids.push_back(column.columnId);
  return ids;
}
