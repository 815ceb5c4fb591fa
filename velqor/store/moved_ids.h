#pragma once
// The local ids an account's records left when they took their items' ids, with those ids, on
// disk, so that they outlive a restart: a restore must still know that a backup's record under a
// local id is on the shop under its item's id, and not put it back beside it. The account keeps
// them in memory too (tag_TbUser::movedIds). A pair stays when its record is deleted, as it stays
// in memory.
//
// They lie in the account's folder, beside the goods folders and not among them (the goods file
// keeps its format): "<data>/<owner>/MovedIds/1.csv", "2.csv", ..., each a header and at most
// kMovedIdsPerFile pairs. Every file is written whole by the atomic writer, and a new pair
// rewrites only the last file: keeping a pair costs the same for the first record uploaded as for
// the hundred-thousandth, where one file of them all would be written again whole each time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/tstring.h"

inline constexpr char16_t kMovedIdsFolderName[] = u"MovedIds";
inline constexpr size_t kMovedIdsPerFile = 1000;

using MovedIdMap = std::unordered_map<int64_t, int64_t>;  // local id -> the item's id it took
using MovedIdRows = std::vector<std::pair<int64_t, int64_t>>;

// One file's pairs to write: its number and every pair it holds.
struct MovedIdFileWrite {
  int number = 0;
  MovedIdRows rows;
};

// Which file a new pair goes into, and the pairs that file holds already. Guarded by its
// account's goods lock; the writes it hands out are made outside that lock, in the order handed
// out.
class CMovedIdFiles {
 public:
  explicit CMovedIdFiles(size_t perFile = kMovedIdsPerFile) : perFile_(perFile) {}

  enum class Read {
    kAll,          // every file read whole (or there is none)
    kSomeUnknown,  // a file did not read whole, or could not be read: its pairs are unknown
    kUnlisted,     // the folder is there and could not be listed: nothing is known or written
  };
  // At loading: the pairs of every file of the account folder `accountFolder` that reads whole,
  // into `pairs` (where a pair is there already, it stays). The last file goes on taking new
  // pairs when it read whole; otherwise the next pair starts a file of its own, so that nothing
  // is written over a file that could not be read.
  Read Load(tstring_view accountFolder, MovedIdMap& pairs);
  // A pair to keep: the file to write with it, which stays to be written again with the next
  // pair when the write fails. Nothing while the folder could not be listed.
  std::optional<MovedIdFileWrite> Add(int64_t localId, int64_t itemId);

 private:
  size_t perFile_;
  int last_ = 0;            // the number of the last file; 0: none yet
  MovedIdRows lastRows_;    // its pairs
  bool lastClosed_ = false;  // takes no more pairs: it did not read whole
  bool unlisted_ = false;
};

// Writes one file of the account `owner` whole, the folders made when needed. False, with errno
// set, when the disk refused it or the owner has no folder.
bool WriteMovedIdFile(tstring_view owner, const MovedIdFileWrite& file);
