#pragma once
// Reading the service's last error text, which the plug-in writes for a gateway error answer as
// "code:msg; sub_code:sub_msg" and Velqor fetches on demand: both sides tell the marketplace's
// answer that an item is not there from a refusal that says nothing about the item.
#include "shared/tstring.h"

// The sub-code of an error text ("code:msg; sub_code:sub_msg"); empty when it has none.
inline tstring_view ErrorSubCode(tstring_view errorText) {
  const size_t start = errorText.find(u"; ");
  if (start == tstring_view::npos) return {};
  const tstring_view subCode = errorText.substr(start + 2);
  return subCode.substr(0, subCode.find(u':'));
}

// Whether a sub-code is of a fault of the platform's ("isp.": the service busy, timed out, down),
// which says nothing about the item, and after which a call may have been carried out.
inline bool IsPlatformFaultSubCode(tstring_view subCode) { return subCode.starts_with(u"isp."); }
inline bool ErrorTextSaysPlatformFault(tstring_view errorText) {
  return IsPlatformFaultSubCode(ErrorSubCode(errorText));
}

// The sub-code with which the item service answers a read of an item by its id when the seller has
// no such item (never made, deleted, another seller's).
inline constexpr char16_t kNoSuchItemSubCode[] = u"item-not-exist";

// Whether the error text of a refused read of an item by its id is the marketplace's answer that
// the item is not there. Only that answer says so: a refusal for any other reason (a parameter, a
// permission, the service failing), a platform fault and a refusal of the gateway's (a call
// limit, the session) say nothing about the item, and adding it again could list it twice.
inline bool ErrorTextSaysNoSuchItem(tstring_view errorText) { return ErrorSubCode(errorText) == kNoSuchItemSubCode; }
