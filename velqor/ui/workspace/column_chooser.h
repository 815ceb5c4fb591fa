#pragma once
// The column chooser of a goods report: the goods key set's columns that are not hidden, each
// checked while the report shows it; choosing one removes it from the report and the view's column
// set, or adds it at the end of the report and at its id's place in the set; "恢复默认列" reloads
// the set from the defaults. The sets are saved into "tb_list.xml" when a run changed anything.
#include <QString>
#include <optional>
#include <vector>

#include "velqor/store/column_sets.h"
#include "velqor/ui/workspace/report_columns.h"

class CGoodsColumnChooser {
 public:
  struct Entry {
    int fieldId = 0;
    QString caption;
    bool checked = false;
  };

  // The sets (the manager's) and the files outlive the chooser.
  CGoodsColumnChooser(tag_ColumnSets& sets, int viewIndex, ColumnSetFiles files)
      : sets_(sets), viewIndex_(viewIndex), files_(std::move(files)) {}

  // The entries the chooser offers for a report with these columns, in key-set order.
  std::vector<Entry> Entries(const std::vector<ReportColumn>& columns) const;

  // A run of the chooser: Begin, any choices, Finish.
  void Begin() { changed_ = false; }
  // The report's columns after choosing the entry of that field: shown, it is removed (the first
  // column of the field); not shown, it is appended. The view's set follows.
  std::vector<ReportColumn> Toggle(int fieldId, std::vector<ReportColumn> columns);
  // The report's columns from the defaults; none when the set could not be reset (the report
  // keeps its columns).
  std::optional<std::vector<ReportColumn>> ResetColumns();
  bool Changed() const { return changed_; }
  // Saves the sets when the run changed anything; false when a needed save failed.
  bool Finish();

 private:
  const tag_PageLvColumn* KeyEntry(int fieldId) const;
  tag_PageLvColumnSet& ViewSet() { return sets_.lists[size_t(viewIndex_)]; }

  tag_ColumnSets& sets_;
  const int viewIndex_;
  const ColumnSetFiles files_;
  bool changed_ = false;
};
