/*
 * Builds the chooser's entries from the goods key set, and applies each choice both to the
 * report's column list and to the view's column set. Every choice marks the run as changed, so
 * Finish saves the sets once at the end of the run.
 */
#include "velqor/ui/workspace/column_chooser.h"

#include <algorithm>

#include "velqor/ui/qt_text.h"

const tag_PageLvColumn* CGoodsColumnChooser::KeyEntry(int fieldId) const {
  for (const tag_PageLvColumn& entry : sets_.goodsKeys.columns)
    if (entry.fieldId == fieldId) return &entry;
  return nullptr;
}

std::vector<CGoodsColumnChooser::Entry> CGoodsColumnChooser::Entries(const std::vector<ReportColumn>& columns) const {
  std::vector<Entry> entries;
  for (const tag_PageLvColumn& entry : sets_.goodsKeys.columns) {
    if (entry.hidden) continue;
    const bool shown = std::any_of(columns.begin(), columns.end(),
                                   [&](const ReportColumn& column) { return column.columnId == entry.fieldId; });
    entries.push_back(Entry{entry.fieldId, ToQString(entry.Caption()), shown});
  }
  return entries;
}

std::vector<ReportColumn> CGoodsColumnChooser::Toggle(int fieldId, std::vector<ReportColumn> columns) {
  const tag_PageLvColumn* entry = KeyEntry(fieldId);
  // Unknown fields and the check column cannot be toggled: the columns come back as they were and
  // the run is not marked changed.
  if (!entry || fieldId == kCheckColumnId) return columns;
  const auto shown = std::find_if(columns.begin(), columns.end(),
                                  [&](const ReportColumn& column) { return column.columnId == fieldId; });
  if (shown != columns.end()) {
    // Only the first column with this field is erased, the one find_if found.
    columns.erase(shown);
    RemoveColumn(ViewSet(), *entry);
  } else {
    columns.push_back(ColumnOf(*entry));
    InsertColumn(ViewSet(), *entry);
  }
  changed_ = true;
  return columns;
}

std::optional<std::vector<ReportColumn>> CGoodsColumnChooser::ResetColumns() {
  // Confirming counts as a change even when the set cannot be reset, as the chooser always saves
  // after it.
  changed_ = true;
  if (!ResetColumnSet(viewIndex_, files_.defaults, sets_)) return std::nullopt;
  return BuildGoodsColumns(ViewSet(), sets_.goodsKeys);
}

bool CGoodsColumnChooser::Finish() {
  // A run with no change writes nothing and reports success. The flag is cleared before the save,
  // so a failed save is not repeated by a later Finish.
  if (!changed_) return true;
  changed_ = false;
  return SaveColumnSets(sets_, files_.user);
}
