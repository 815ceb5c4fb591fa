/*
 * Records per thread whether unshare(CLONE_FILES) has succeeded, so later calls neither repeat it
 * nor copy the table again.
 */
#include "platform/thread_files.h"

#include <sched.h>

namespace platform {

namespace {

thread_local bool ownFileTable = false;

}  // namespace

bool TakeOwnFileTable() {
  if (!ownFileTable && ::unshare(CLONE_FILES) == 0) ownFileTable = true;
  return ownFileTable;
}

bool HasOwnFileTable() { return ownFileTable; }

}  // namespace platform
