/*
 * Keeps a set of ids under one mutex: Added inserts non-empty ids, so duplicates collapse, Shown
 * erases one, and IsUnshown tests membership.
 */
#include "pelmora/unshown_items.h"

void CUnshownItems::Added(tstring_view numIid) {
  if (numIid.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  ids_.emplace(numIid);
}

void CUnshownItems::Shown(tstring_view numIid) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const auto found = ids_.find(numIid); found != ids_.end()) ids_.erase(found);
}

bool CUnshownItems::IsUnshown(tstring_view numIid) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ids_.contains(numIid);
}
