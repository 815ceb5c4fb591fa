#pragma once
// What a row of the scheduled-task view shows: the task's title, its delist time, and the state of
// its two timed actions, copied from the task on the manager thread that reports it.
#include <QString>
#include <array>

#include "velqor/link/auto_tasks.h"

// The task view's column ids.
inline constexpr int kTaskColumnTitle = 1;
inline constexpr int kTaskColumnDelist = 2;
inline constexpr int kTaskColumnRelist = 3;
inline constexpr int kTaskColumnShowcase = 4;

// The text of a task's cell; empty for any other column id.
tstring AutoTaskCellText(int columnId, const tag_TbAutoItem& task);

struct AutoTaskRowData {
  std::array<QString, 4> cells;  // by column id 1 to 4
  const QString& Cell(int columnId) const;
};

AutoTaskRowData BuildAutoTaskRow(const tag_TbAutoItem& task);
