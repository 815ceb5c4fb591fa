// The seller's web pages: shop window and logistics trace.
#include "pelmora/service.h"

// The list is passed to the post as it stands; an empty list is not refused here, and the only
// result is the post's code.
ResultCode CTBService::WebRecommendItems(const std::list<tstring>& numIids,
                                         AbortHandle abort) noexcept {
  return Guarded([&]() -> ResultCode { return PostRecommendItems(abort, numIids); });
}

ResultCode CTBService::WebUnrecommendItems(const std::list<tstring>& numIids,
                                           AbortHandle abort) noexcept {
  return Guarded([&]() -> ResultCode { return PostUnrecommendItems(abort, numIids); });
}

// The output is cleared before the id is checked, so every refused call leaves the caller's
// pointer null.
ResultCode CTBService::GetLogisticsTrace(const char16_t* tid, tstring** trace,
                                         AbortHandle abort) noexcept {
  if (trace == nullptr) return rc::kFail;
  *trace = nullptr;
  if (tid == nullptr) return rc::kFail;
  return Guarded([&]() -> ResultCode {
    // The trace is built locally and handed out only on success, so the caller never receives a
    // partial text; the new tstring belongs to the caller.
    tstring text;
    const ResultCode result = QueryLogisticsTrace(abort, tid, text);
    if (result != rc::kOk) return result;
    *trace = new tstring(std::move(text));
    return rc::kOk;
  });
}
