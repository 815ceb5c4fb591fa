/*
 * Maps a result code and error text to one line for the seller. The checks run in order, so
 * session and network codes win over any text.
 */
#include "velqor/link/service_failure.h"

#include <cstdint>

#include "platform/format.h"

tstring ServiceFailureReason(ResultCode code, tstring_view errorText) {
  // The code prints as its 32 bits, so -1 shows as 0xffffffff.
  const uint32_t bits = static_cast<uint32_t>(code);
  if (code == rc::kSessionInvalid) return u"淘宝网拒绝了当前的登录（登录已失效）";
  if (rc::IsNetworkCode(code)) return platform::Format(u"无法连接淘宝网（错误代码0x%08x）", bits);
  if (!errorText.empty()) return tstring(errorText);
  if (code == rc::kBadAnswer || code == rc::kNotAResponse || code == rc::kEmptyAnswer)
    return platform::Format(u"淘宝网的回答无法读取（错误代码0x%08x）", bits);
  if (code == rc::kServiceError) return platform::Format(u"淘宝网没有接受这次操作（错误代码0x%08x）", bits);
  return platform::Format(u"操作没有完成（错误代码0x%08x）", bits);
}
