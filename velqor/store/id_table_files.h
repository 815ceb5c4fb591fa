#pragma once
// Small tables of ids an account keeps on disk beside its goods files, so that they outlive a
// restart: the local ids its records left when they took their items' ids (with those ids), and
// the items of its deleted records (new_item_way.h says what each is for). The account keeps
// them in memory too (tag_TbUser).
//
// Each kind lies in a folder of the account's own, beside the goods folders and not among them
// (the goods file keeps its format): "<data>/<owner>/<folder>/1.csv", "2.csv", ..., each a header
// and at most kIdRowsPerFile rows of ids. Every file is written whole by the atomic writer, and a
// new row rewrites only the last file: keeping a row costs the same for the first record as for
// the hundred-thousandth, where one file of them all would be written again whole each time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "shared/tstring.h"

inline constexpr size_t kIdRowsPerFile = 1000;

// One kind of table: its folder in the account's folder and its columns, each a positive id.
struct IdTableKind {
  tstring_view folderName;
  std::span<const tstring_view> columns;
};
inline constexpr tstring_view kMovedIdsColumns[] = {u"local_id", u"num_iid"};
inline constexpr IdTableKind kMovedIds{u"MovedIds", kMovedIdsColumns};
inline constexpr tstring_view kDeletedItemsColumns[] = {u"num_iid"};
inline constexpr IdTableKind kDeletedItems{u"DeletedItems", kDeletedItemsColumns};

using IdRow = std::vector<int64_t>;  // one id per column, in the columns' order
using MovedIdMap = std::unordered_map<int64_t, int64_t>;  // local id -> the item's id it took
using ItemIdSet = std::unordered_set<int64_t>;

// One file's rows to write: its number and every row it holds.
struct IdTableFileWrite {
  int number = 0;
  std::vector<IdRow> rows;
};

// Which file a new row goes into, and the rows that file holds already. Guarded by its account's
// goods lock; the writes it hands out are made outside that lock, in the order handed out.
class CIdTableFiles {
 public:
  explicit CIdTableFiles(const IdTableKind& kind, size_t perFile = kIdRowsPerFile) : kind_(kind), perFile_(perFile) {}

  enum class Read {
    kAll,          // every file read whole (or there is none)
    kSomeUnknown,  // a file did not read whole, or could not be read: its rows are unknown
    kUnlisted,     // the folder is there and could not be listed: nothing is known or written
  };
  // At loading: `take` gets each row of every file of the account folder `accountFolder` that
  // reads whole, in the files' order. The last file goes on taking new rows when it read whole;
  // otherwise the next row starts a file of its own, so that nothing is written over a file that
  // could not be read.
  Read Load(tstring_view accountFolder, const std::function<void(const IdRow&)>& take);
  // A row to keep: the file to write with it, which stays to be written again with the next row
  // when the write fails. Nothing while the folder could not be listed.
  std::optional<IdTableFileWrite> Add(IdRow row);

  const IdTableKind& Kind() const { return kind_; }

 private:
  IdTableKind kind_;
  size_t perFile_;
  int last_ = 0;             // the number of the last file; 0: none yet
  std::vector<IdRow> lastRows_;  // its rows
  bool lastClosed_ = false;  // takes no more rows: it did not read whole
  bool unlisted_ = false;
};

// Writes one file of that kind of the account `owner` whole, the folders made when needed. False,
// with errno set, when the disk refused it or the owner has no folder.
bool WriteIdTableFile(tstring_view owner, const IdTableKind& kind, const IdTableFileWrite& file);
