#pragma once
// The check an item passes before it is published (shared/item_publish_check.h): the first
// check that fails leaves its message as the calling thread's last error text.
#include "shared/service_records.h"

namespace pelmora {

// True when the item passes (the last error text is then unchanged).
bool CheckItemForPublish(const CTOPItem& item);

}  // namespace pelmora
