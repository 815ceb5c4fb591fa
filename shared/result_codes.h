#pragma once
// The 32-bit result codes every service operation returns, in the manner of an HRESULT:
// 0 is success, codes with the high bit set are failures. They cross the plug-in boundary as
// signed 32-bit values.
#include <cstdint>

using ResultCode = int32_t;

namespace rc {

constexpr ResultCode Code(uint32_t bits) { return static_cast<ResultCode>(bits); }

inline constexpr ResultCode kOk = 0;
// A missing argument or required request field, an unknown type or context name, and the like.
inline constexpr ResultCode kFail = Code(0x80000000u);
// The open-platform session is no longer valid (the service's error code "27").
inline constexpr ResultCode kSessionInvalid = Code(0x80ff0000u);
// The answer is not well-formed XML or not of the expected kind; a page that cannot be parsed.
inline constexpr ResultCode kBadAnswer = Code(0x81010101u);
// The service answered with an error, or an element the operation needs is missing.
inline constexpr ResultCode kServiceError = Code(0x81010102u);
// The answer's root is neither "error_response" nor a "...response" element.
inline constexpr ResultCode kNotAResponse = Code(0x81010104u);
inline constexpr ResultCode kNoRequestText = Code(0x8101010fu);
inline constexpr ResultCode kEmptyAnswer = Code(0x81010110u);

// Refusals of the web log-in.
inline constexpr ResultCode kLoginWrongPassword = Code(0x87017901u);
inline constexpr ResultCode kLoginNoSuchUser = Code(0x87017902u);
inline constexpr ResultCode kLoginCheckCodeNeeded = Code(0x87017903u);
inline constexpr ResultCode kLoginWrongCheckCode = Code(0x87017904u);
inline constexpr ResultCode kLoginOther = Code(0x87017905u);
inline constexpr ResultCode kLoginProtected = Code(0x87017906u);

// Refusals of the cart and buy-now flows.
// The item is sold by SKU and no SKU id was given; or the cart rows were not deleted.
inline constexpr ResultCode kCartRefused = Code(0x89010101u);
// The add-to-cart answer reports an error.
inline constexpr ResultCode kCartAddError = Code(0x89010201u);
// The add-to-cart answer is not the cart result.
inline constexpr ResultCode kCartAddNoResult = Code(0x89010202u);

// States of the web pages and the checkout.
// Not the expected page (no result list, no buy form, not a cart page).
inline constexpr ResultCode kPageNotExpected = Code(0x89020201u);
// A cart page that is neither a cart nor the empty-cart notice; an answer without the login
// indicator.
inline constexpr ResultCode kPageNotRecognised = Code(0x89020202u);
inline constexpr ResultCode kCartEmpty = Code(0x89020203u);
// The caller's callback cancelled the buy-now or the checkout.
inline constexpr ResultCode kCheckoutCancelled = Code(0x89020204u);
// A check code is required but the page gave no picture to fetch.
inline constexpr ResultCode kCheckCodeNoPicture = Code(0x89020205u);
// A check code is required; its picture address is in the context.
inline constexpr ResultCode kCheckCodeRequired = Code(0x89020206u);

// Transport failures, by the step that failed.
inline constexpr ResultCode kConnectFailed = Code(0x8f010101u);
inline constexpr ResultCode kOpenRequestFailed = Code(0x8f010102u);
inline constexpr ResultCode kSendFailed = Code(0x8f010103u);
inline constexpr ResultCode kReadFailed = Code(0x8f010106u);

// Every code from 0x8F000000 to 0x8FFFFFFF is a network failure.
inline constexpr bool IsNetworkCode(ResultCode code) {
  return (static_cast<uint32_t>(code) & 0xff000000u) == 0x8f000000u;
}

}  // namespace rc
