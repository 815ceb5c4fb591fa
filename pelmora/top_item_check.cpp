/*
 * Runs the shared publish check and stores any refusal message as the thread's last error text.
 */
#include "pelmora/top_item_check.h"

#include "pelmora/last_error.h"
#include "shared/item_publish_check.h"

namespace pelmora {

bool CheckItemForPublish(const CTOPItem& item) {
  const char16_t* refusal = PublishCheckRefusal(item);
  if (!refusal) return true;
  SetThreadLastErrorText(refusal);
  return false;
}

}  // namespace pelmora
