#include "velqor/store/moved_ids.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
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

namespace fs = std::filesystem;

// A header and one row a pair, every cell quoted: the last closing quote shows the file arrived whole.
constexpr tstring_view kMovedIdsColumns[] = {u"local_id", u"num_iid"};

// The id a cell holds; nothing unless it is a positive number written as the file writes one.
std::optional<int64_t> MovedIdOf(std::optional<tstring_view> cell) {
  if (!cell) return std::nullopt;
  const int64_t id = ParseDecimal64(*cell);
  if (id <= 0 || platform::Format(u"%lld", id) != *cell) return std::nullopt;
  return id;
}

// The number a file of pairs is named by ("<number>.csv"); nothing for any other name.
std::optional<int> MovedIdFileNumber(const std::string& name) {
  constexpr std::string_view kExtension = ".csv";
  if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) return std::nullopt;
  const std::string_view digits(name.data(), name.size() - kExtension.size());
  if (digits.size() > 9 || digits.front() == '0' || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return std::stoi(std::string(digits));
}

// The pairs of one file, in its order; nothing when it does not read whole as such a file.
std::optional<MovedIdRows> ReadMovedIdFile(const fs::path& path) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(path.string());
  if (!bytes) return std::nullopt;
  CCsvParser cells;
  if (cells.ParseWholeCodePage(*bytes, CsvEnding::kClosingQuote) != CCsvParser::FileReading::kParsed)
    return std::nullopt;
  const int local = FindCsvColumn(cells, kMovedIdsColumns[0]);
  const int item = FindCsvColumn(cells, kMovedIdsColumns[1]);
  if (local < 0 || item < 0) return std::nullopt;
  MovedIdRows rows;
  // The header is row -1.
  for (int row = 0; row < cells.RowCount() - 1; ++row) {
    const std::optional<int64_t> from = MovedIdOf(cells.Cell(row, local));
    const std::optional<int64_t> to = MovedIdOf(cells.Cell(row, item));
    if (!from || !to) return std::nullopt;
    rows.emplace_back(*from, *to);
  }
  return rows;
}

}  // namespace

CMovedIdFiles::Read CMovedIdFiles::Load(tstring_view accountFolder, MovedIdMap& pairs) {
  const fs::path folder = fs::path(NativePath(tstring(accountFolder) + u"/" + kMovedIdsFolderName));
  std::error_code error;
  std::vector<std::pair<int, fs::path>> files;
  fs::directory_iterator listing(folder, error);
  for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
    if (const std::optional<int> number = MovedIdFileNumber(listing->path().filename().string()))
      files.emplace_back(*number, listing->path());
  }
  if (error && error != std::errc::no_such_file_or_directory) {
    unlisted_ = true;
    return Read::kUnlisted;
  }
  std::sort(files.begin(), files.end());
  Read read = Read::kAll;
  for (const auto& [number, path] : files) {
    std::optional<MovedIdRows> rows = ReadMovedIdFile(path);
    if (!rows) read = Read::kSomeUnknown;
    else
      for (const auto& [local, item] : *rows) pairs.emplace(local, item);
    last_ = number;
    lastClosed_ = !rows;
    lastRows_ = rows ? std::move(*rows) : MovedIdRows{};
  }
  return read;
}

std::optional<MovedIdFileWrite> CMovedIdFiles::Add(int64_t localId, int64_t itemId) {
  if (unlisted_) return std::nullopt;
  if (last_ == 0 || lastClosed_ || lastRows_.size() >= perFile_) {
    ++last_;
    lastRows_.clear();
    lastClosed_ = false;
  }
  lastRows_.emplace_back(localId, itemId);
  return MovedIdFileWrite{last_, lastRows_};
}

bool WriteMovedIdFile(tstring_view owner, const MovedIdFileWrite& file) {
  const tstring data = DataFolder();
  const std::optional<tstring> account = data.empty() ? std::nullopt : platform::JoinPath(data, owner);
  if (owner.empty() || !account || file.number <= 0) {
    errno = EINVAL;
    return false;
  }
  CCsvBuilder table(2, 256, int(file.rows.size() * 24 + 32));
  for (int column = 0; column < 2; ++column) table.SetHeader(column, kMovedIdsColumns[column], true);
  for (const auto& [local, item] : file.rows) {
    CCsvBuilder::Row& row = table.AddRow();
    row[0] = table.StoreText(platform::Format(u"%lld", local));
    row[1] = table.StoreText(platform::Format(u"%lld", item));
  }
  const tstring path = platform::Format(u"%s/%s/%d.csv", *account, kMovedIdsFolderName, file.number);
  if (!CreateParentFolder(data, path)) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return WriteWholeFile(path, table.RenderAnsi());
}
