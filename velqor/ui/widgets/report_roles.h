#pragma once
// The roles the report control reads from its models beyond Qt's own, so that a model needs no
// view header to speak them.
#include <Qt>

// A header role of the report's models: on the sorted column's section, its Qt::SortOrder as an
// int; nothing on the other sections.
inline constexpr int kReportSortedRole = Qt::UserRole + 40;
