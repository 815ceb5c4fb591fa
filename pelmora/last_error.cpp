#include "pelmora/last_error.h"

#include <cstdint>

#include "pelmora/globals.h"

// A holder hands out null only when memory ran out; then nothing is kept and reads give the
// initial values.

void SetThreadLastCode(ResultCode code) {
  if (uint32_t* value = LastCodeHolder().GetValue()) *value = static_cast<uint32_t>(code);
}

ResultCode ThreadLastCode() {
  const uint32_t* value = LastCodeHolder().GetValue();
  return value ? static_cast<ResultCode>(*value) : rc::kOk;
}

void SetThreadLastErrorText(tstring_view text) {
  if (tstring* value = LastErrorTextHolder().GetValue()) value->assign(text);
}

tstring ThreadLastErrorText() {
  const tstring* value = LastErrorTextHolder().GetValue();
  return value ? *value : tstring();
}
