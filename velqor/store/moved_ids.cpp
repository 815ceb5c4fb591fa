#include "velqor/store/moved_ids.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/csv_builder.h"
#include "velqor/foundation/csv_parser.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/text_files.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/tb_table_files.h"

namespace {

// A header and one row a pair, every cell quoted: the last closing quote shows the file arrived whole.
constexpr tstring_view kMovedIdsColumns[] = {u"local_id", u"num_iid"};

tstring MovedIdsPathIn(tstring_view accountFolder) { return tstring(accountFolder) + u"/" + kMovedIdsFileName; }

// The id a cell holds; nothing unless it is a positive number written as the file writes one.
std::optional<int64_t> MovedIdOf(std::optional<tstring_view> cell) {
  if (!cell) return std::nullopt;
  const int64_t id = ParseDecimal64(*cell);
  if (id <= 0 || platform::Format(u"%lld", id) != *cell) return std::nullopt;
  return id;
}

}  // namespace

MovedIdsRead ReadMovedIds(tstring_view accountFolder) {
  MovedIdsRead read;
  platform::ReadFailure why = platform::ReadFailure::kNone;
  const std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(MovedIdsPathIn(accountFolder)), &why);
  if (!bytes) {
    read.state = why == platform::ReadFailure::kMissing ? MovedIdsRead::State::kMissing
                                                        : MovedIdsRead::State::kUnreadable;
    return read;
  }
  read.state = MovedIdsRead::State::kDamaged;
  CCsvParser cells;
  if (cells.ParseWholeCodePage(*bytes, CsvEnding::kClosingQuote) != CCsvParser::FileReading::kParsed) return read;
  const int local = FindCsvColumn(cells, kMovedIdsColumns[0]);
  const int item = FindCsvColumn(cells, kMovedIdsColumns[1]);
  if (local < 0 || item < 0) return read;
  // The header is row -1.
  for (int row = 0; row < cells.RowCount() - 1; ++row) {
    const std::optional<int64_t> from = MovedIdOf(cells.Cell(row, local));
    const std::optional<int64_t> to = MovedIdOf(cells.Cell(row, item));
    if (!from || !to) {
      read.pairs.clear();
      return read;
    }
    read.pairs[*from] = *to;
  }
  read.state = MovedIdsRead::State::kRead;
  return read;
}

bool WriteMovedIds(tstring_view owner, const MovedIdMap& pairs) {
  const tstring data = DataFolder();
  const std::optional<tstring> account = data.empty() ? std::nullopt : platform::JoinPath(data, owner);
  if (owner.empty() || !account) {
    errno = EINVAL;
    return false;
  }
  // In the order of the local ids, so that the same pairs always give the same file.
  std::vector<std::pair<int64_t, int64_t>> rows(pairs.begin(), pairs.end());
  std::sort(rows.begin(), rows.end());
  CCsvBuilder table(2, 256, int(rows.size() * 24 + 32));
  for (int column = 0; column < 2; ++column) table.SetHeader(column, kMovedIdsColumns[column], true);
  for (const auto& [local, item] : rows) {
    CCsvBuilder::Row& row = table.AddRow();
    row[0] = table.StoreText(platform::Format(u"%lld", local));
    row[1] = table.StoreText(platform::Format(u"%lld", item));
  }
  const tstring path = MovedIdsPathIn(*account);
  if (!CreateParentFolder(data, path)) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return WriteWholeFile(path, table.RenderAnsi());
}
