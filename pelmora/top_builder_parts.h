#pragma once
// The small steps the request builders are made of.
#include <cstdint>

#include "pelmora/top_params.h"
#include "shared/tstring.h"

namespace pelmora {

enum class Session { kSend, kNone };

// A parameter set with the common parameters of `method`; the caller's session key goes with
// it only for methods that act for the member.
inline TopParams StartRequest(const TopCaller& caller, tstring_view method, Session session) {
  TopParams params;
  AddCommonParams(params, caller.appKey, session == Session::kSend ? caller.sessionKey : tstring(),
                  method);
  return params;
}

inline tstring FinishQuery(TopParams& params, const TopCaller& caller) {
  return BuildTopQuery(params, caller.appSecret);
}

// The number's 32 bits as an unsigned decimal, only when not 0.
inline void AddUIntWhenSet(TopParams& params, tstring_view name, int32_t value) {
  if (value != 0) AddParamUInt(params, name, static_cast<uint32_t>(value));
}

inline void AddIntWhenPositive(TopParams& params, tstring_view name, int32_t value) {
  if (value > 0) AddParamInt(params, name, value);
}

// "true" when the flag is set, nothing otherwise.
inline void AddTrueWhenSet(TopParams& params, tstring_view name, int32_t flag) {
  if (flag == 1) AddParam(params, name, u"true");
}

// "true" when the flag is set, "false" otherwise.
inline void AddTrueOrFalse(TopParams& params, tstring_view name, int32_t flag) {
  AddParam(params, name, flag == 1 ? u"true" : u"false");
}

}  // namespace pelmora
