#pragma once
// The columns of a goods report: the check column first, then one column per entry of the view's
// column set (the manager's sets, "tb_list.xml"), each showing the goods field of its entry. The
// task view has four fixed columns; the search result copies the columns of the report it
// searched.
#include <QString>
#include <vector>

#include "velqor/store/column_sets.h"

// The view indexes of the reports: 0 to 4 a column set, 7 the task view, -1 a copy.
inline constexpr int kViewOnMarket = 1;  // list types 1 to 4
inline constexpr int kViewAll = 3;       // list type 0
inline constexpr int kViewFailed = 4;    // list type 5
inline constexpr int kViewTasks = 7;
inline constexpr int kViewCopy = -1;

// The check column's id; goods columns carry their field id (90 to 146), task columns 1 to 4.
inline constexpr int kCheckColumnId = 1;
inline constexpr int kCheckColumnWidth = 20;

struct ReportColumn {
  int columnId = 0;
  QString caption;
  int width = kDefaultColumnWidth;

  bool operator==(const ReportColumn&) const = default;
};

// The check column and the view's set in its order; a set without columns is replaced by the
// first three entries of the goods key set.
std::vector<ReportColumn> BuildGoodsColumns(const tag_PageLvColumnSet& set, const tag_PageLvColumnSet& goodsKeys);
// A goods column of a set entry.
ReportColumn ColumnOf(const tag_PageLvColumn& entry);
// The task view's fixed columns: "宝贝名称", "下架时间", "下架前自动橱窗推荐", "自动重新上架".
std::vector<ReportColumn> TaskColumns();
// The field ids of the goods columns after the check column, in order.
std::vector<int> FieldIdsOf(const std::vector<ReportColumn>& columns);
