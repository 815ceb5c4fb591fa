/*
 * Keeps an account's pairs of local id and item id on disk as numbered CSV files in the account's
 * own folder. Load lists the files and reads them in number order into the caller's map, and
 * remembers the highest-numbered file and its rows. Add then extends that file, or opens the next
 * number, and hands the whole file to WriteMovedIdFile. Load comes first, since Add relies on the
 * remembered last file.
 */
#include "velqor/store/moved_ids.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/store_table_file.h"

namespace {

namespace fs = std::filesystem;

// One row a pair (store_table_file.h).
constexpr tstring_view kMovedIdsColumns[] = {u"local_id", u"num_iid"};

// The id a cell holds; nothing unless it is a positive number written as the file writes one.
std::optional<int64_t> MovedIdOf(tstring_view cell) {
  const int64_t id = ParseDecimal64(cell);
  // The round trip refuses any text the writer would not produce. For example, "007" parses to 7
  // but formats as "7", so it gives nothing; zero and negative numbers give nothing too.
  if (id <= 0 || platform::Format(u"%lld", id) != cell) return std::nullopt;
  return id;
}

// The number a file of pairs is named by ("<number>.csv"); nothing for any other name.
std::optional<int> MovedIdFileNumber(const std::string& name) {
  constexpr std::string_view kExtension = ".csv";
  if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) return std::nullopt;
  const std::string_view digits(name.data(), name.size() - kExtension.size());
  // Nine digits at most keep std::stoi within int range. The leading-zero test refuses "0.csv" and
  // "01.csv"; "12.csv" gives 12.
  if (digits.size() > 9 || digits.front() == '0' || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  return std::stoi(std::string(digits));
}

// The pairs of one file, in its order; nothing when it does not read whole as such a file.
std::optional<MovedIdRows> ReadMovedIdFile(const fs::path& path) {
  const std::optional<std::vector<StoreTableRow>> table =
      ReadStoreTable(platform::Utf8ToUtf16(path.string()), kMovedIdsColumns);
  if (!table) return std::nullopt;
  MovedIdRows rows;
  for (const StoreTableRow& row : *table) {
    const std::optional<int64_t> from = MovedIdOf(row[0]);
    const std::optional<int64_t> to = MovedIdOf(row[1]);
    // One bad cell leaves the whole file unknown rather than partly taken.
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
  // An absent folder only means no pairs yet. Any other listing failure stops every later Add, so
  // no file is written over files that were never read.
  if (error && error != std::errc::no_such_file_or_directory) {
    unlisted_ = true;
    return Read::kUnlisted;
  }
  // Sorting by number leaves last_ on the highest-numbered file once the loop ends.
  std::sort(files.begin(), files.end());
  Read read = Read::kAll;
  for (const auto& [number, path] : files) {
    std::optional<MovedIdRows> rows = ReadMovedIdFile(path);
    if (!rows) read = Read::kSomeUnknown;
    else
      for (const auto& [local, item] : *rows) pairs.emplace(local, item);
    last_ = number;
    // A file that did not read is closed: the next Add takes the number after it instead of
    // rewriting it.
    lastClosed_ = !rows;
    lastRows_ = rows ? std::move(*rows) : MovedIdRows{};
  }
  return read;
}

std::optional<MovedIdFileWrite> CMovedIdFiles::Add(int64_t localId, int64_t itemId) {
  if (unlisted_) return std::nullopt;
  // With perFile_ 1000, file 3 holding 1000 rows makes the next pair start file 4 with one row.
  if (last_ == 0 || lastClosed_ || lastRows_.size() >= perFile_) {
    ++last_;
    lastRows_.clear();
    lastClosed_ = false;
  }
  lastRows_.emplace_back(localId, itemId);
  // The write carries every row of the file. If it fails, the rows stay in lastRows_ and go out
  // again with the next Add.
  return MovedIdFileWrite{last_, lastRows_};
}

bool WriteMovedIdFile(tstring_view owner, const MovedIdFileWrite& file) {
  const tstring data = DataFolder();
  const std::optional<tstring> account = data.empty() ? std::nullopt : platform::JoinPath(data, owner);
  // An empty owner, no data folder or a non-positive number fails with EINVAL before anything is
  // written.
  if (owner.empty() || !account || file.number <= 0) {
    errno = EINVAL;
    return false;
  }
  std::vector<StoreTableRow> rows;
  rows.reserve(file.rows.size());
  for (const auto& [local, item] : file.rows)
    rows.push_back({platform::Format(u"%lld", local), platform::Format(u"%lld", item)});
  return WriteStoreTable(platform::Format(u"%s/%s/%d.csv", *account, kMovedIdsFolderName, file.number),
                         kMovedIdsColumns, rows);
}
