/*
 * Keeps rows of positive ids in numbered "<n>.csv" files in one kind's folder under an account
 * folder. Load reads the files in number order, passes each row of every readable file to a
 * callback, and remembers the last file's number and rows. Add then appends to that file or starts
 * the next number, and WriteIdTableFile writes the file it names. After a failed listing, every
 * Add is refused.
 */
#include "velqor/store/id_table_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/store_table_file.h"

namespace {

namespace fs = std::filesystem;

// The id a cell holds; nothing unless it is a positive number written as the file writes one.
std::optional<int64_t> IdOf(tstring_view cell) {
  const int64_t id = ParseDecimal64(cell);
  // A cell whose text differs from Format's output for its id is refused even when it parses, such
  // as one with a leading zero or a sign.
  if (id <= 0 || platform::Format(u"%lld", id) != cell) return std::nullopt;
  return id;
}

// The number a file of rows is named by ("<number>.csv"); nothing for any other name.
std::optional<int> IdFileNumber(const std::string& name) {
  constexpr std::string_view kExtension = ".csv";
  if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) return std::nullopt;
  const std::string_view digits(name.data(), name.size() - kExtension.size());
  // At most nine digits keeps the number within int for stoi, and refusing a leading zero gives
  // each number only one file name.
  if (digits.size() > 9 || digits.front() == '0' || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return std::stoi(std::string(digits));
}

// The rows of one file, in its order; nothing when it does not read whole as such a file.
std::optional<std::vector<IdRow>> ReadIdFile(const fs::path& path, std::span<const tstring_view> columns) {
  const std::optional<std::vector<StoreTableRow>> table =
      ReadStoreTable(platform::Utf8ToUtf16(path.string()), columns);
  if (!table) return std::nullopt;
  std::vector<IdRow> rows;
  for (const StoreTableRow& cells : *table) {
    IdRow& row = rows.emplace_back();
    for (const tstring& cell : cells) {
      const std::optional<int64_t> id = IdOf(cell);
      // One bad cell makes the whole file unreadable, not just its row.
      if (!id) return std::nullopt;
      row.push_back(*id);
    }
  }
  return rows;
}

}  // namespace

CIdTableFiles::Read CIdTableFiles::Load(tstring_view accountFolder, const std::function<void(const IdRow&)>& take) {
  const fs::path folder = fs::path(NativePath(tstring(accountFolder) + u"/" + tstring(kind_.folderName)));
  std::error_code error;
  std::vector<std::pair<int, fs::path>> files;
  fs::directory_iterator listing(folder, error);
  for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
    if (const std::optional<int> number = IdFileNumber(listing->path().filename().string()))
      files.emplace_back(*number, listing->path());
  }
  // A missing folder reads as empty with kAll; any other listing error marks the files unlisted,
  // so Add never numbers a file without knowing which ones exist.
  if (error && error != std::errc::no_such_file_or_directory) {
    unlisted_ = true;
    return Read::kUnlisted;
  }
  std::sort(files.begin(), files.end());
  Read read = Read::kAll;
  for (const auto& [number, path] : files) {
    std::optional<std::vector<IdRow>> rows = ReadIdFile(path, kind_.columns);
    // An unreadable file passes on none of its rows but still becomes the last one, marked closed,
    // so the next Add starts a new number instead of overwriting it.
    if (!rows) read = Read::kSomeUnknown;
    else
      for (const IdRow& row : *rows) take(row);
    last_ = number;
    lastClosed_ = !rows;
    lastRows_ = rows ? std::move(*rows) : std::vector<IdRow>{};
  }
  return read;
}

std::optional<IdTableFileWrite> CIdTableFiles::Add(IdRow row) {
  if (unlisted_) return std::nullopt;
  // With perFile_ 100 and 100 rows loaded from 4.csv, this row starts 5.csv with lastRows_ holding
  // only it.
  if (last_ == 0 || lastClosed_ || lastRows_.size() >= perFile_) {
    ++last_;
    lastRows_.clear();
    lastClosed_ = false;
  }
  lastRows_.push_back(std::move(row));
  return IdTableFileWrite{last_, lastRows_};
}

bool WriteIdTableFile(tstring_view owner, const IdTableKind& kind, const IdTableFileWrite& file) {
  const tstring data = DataFolder();
  const std::optional<tstring> account = data.empty() ? std::nullopt : platform::JoinPath(data, owner);
  // An empty owner, no data folder, or a number below one fails with EINVAL before anything is
  // written.
  if (owner.empty() || !account || file.number <= 0) {
    errno = EINVAL;
    return false;
  }
  std::vector<StoreTableRow> rows;
  rows.reserve(file.rows.size());
  for (const IdRow& ids : file.rows) {
    StoreTableRow& row = rows.emplace_back();
    for (const int64_t id : ids) row.push_back(platform::Format(u"%lld", id));
  }
  return WriteStoreTable(platform::Format(u"%s/%s/%d.csv", *account, kind.folderName, file.number), kind.columns,
                         rows);
}
