#pragma once
// The answer of an operation that this build does not offer yet. Each operation lives in the
// service_<area>.cpp file of its area; the ones still to be built answer through this.
#include "pelmora/last_error.h"
#include "shared/result_codes.h"

// Answer of an operation that this build does not offer yet: its outputs are cleared as the
// operation's shape says (record, list and text outputs to null, the counts it always writes to 0),
// the thread's last error text says so, and the result is a general failure.
template <typename... Out>
ResultCode NotAvailable(Out*... outs) noexcept {
  ((outs ? static_cast<void>(*outs = {}) : static_cast<void>(0)), ...);
  try {
    SetThreadLastErrorText(u"not available");
  } catch (...) {
  }
  return rc::kFail;
}
