#pragma once
// The local ids an account's records left when they took their items' ids, with those ids, on
// disk: "<data>/<owner>/MovedIds.csv", beside the goods folders and not among them, so that the
// goods file keeps its format. The account keeps them in memory too (tag_TbUser::movedIds); the
// file carries them over a restart, so that a restore still knows that a backup's record under a
// local id is on the shop under its item's id and must not be put back beside it. A pair stays when
// its record is deleted, as it stays in memory: the file grows by one row per new record uploaded.
#include <cstdint>
#include <unordered_map>

#include "shared/tstring.h"

inline constexpr char16_t kMovedIdsFileName[] = u"MovedIds.csv";

using MovedIdMap = std::unordered_map<int64_t, int64_t>;  // local id -> the item's id it took

struct MovedIdsRead {
  enum class State {
    kRead,        // the pairs are the file's
    kMissing,     // there is no file: no record of the account took an item's id yet
    kDamaged,     // the file does not read whole: its pairs are unknown
    kUnreadable,  // the file is there (or may be) and could not be read: never written over
  };
  State state = State::kMissing;
  MovedIdMap pairs;
};

// The file of the account folder `accountFolder` (a path, as the store's load has it).
MovedIdsRead ReadMovedIds(tstring_view accountFolder);
// Writes every pair of the account `owner` in one atomic write, the account's folder made when
// needed. False, with errno set, when the disk refused it or the owner has no folder.
bool WriteMovedIds(tstring_view owner, const MovedIdMap& pairs);
