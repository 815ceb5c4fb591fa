#pragma once
// The items the service object added that no read of the item has shown since. A marketplace may
// not show a new item at once: until a read has shown it, its answer that it has no such item says
// nothing about the item, and a save of it must never add it a second time. Once a read has shown
// the item, that answer means that the item is gone.
//
// Operations on several threads share the object: every call takes its lock.
#include <mutex>
#include <set>

#include "shared/tstring.h"

class CUnshownItems {
 public:
  // The marketplace answered an add with this id.
  void Added(tstring_view numIid);
  // A read of the item answered with the item.
  void Shown(tstring_view numIid);
  bool IsUnshown(tstring_view numIid) const;

 private:
  mutable std::mutex mutex_;
  std::set<tstring, std::less<>> ids_;
};
