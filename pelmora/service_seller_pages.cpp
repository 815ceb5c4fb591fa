// The seller's web pages: shop window and logistics trace.
#include "pelmora/service.h"
#include "pelmora/service_scaffold.h"

ResultCode CTBService::WebRecommendItems(const std::list<tstring>&, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::WebUnrecommendItems(const std::list<tstring>&, AbortHandle) noexcept {
  return NotAvailable();
}

ResultCode CTBService::GetLogisticsTrace(const char16_t*, tstring** trace, AbortHandle) noexcept {
  return NotAvailable(trace);
}
