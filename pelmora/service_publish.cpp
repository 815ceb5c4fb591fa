// Publishing an item through the web form.
#include "pelmora/service.h"
#include "pelmora/service_scaffold.h"

ResultCode CTBService::AddItemByWeb(const CTOPItem*, const char16_t*, tstring** numIid,
                                    AbortHandle) noexcept {
  return NotAvailable(numIid);
}
