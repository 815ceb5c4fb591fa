#pragma once
// Reading the service's last error text, which the plug-in writes for a gateway error answer as
// "code:msg; sub_code:sub_msg" and Velqor fetches on demand: both sides tell the marketplace's
// word that an item does not exist from every other refusal.
#include "shared/tstring.h"

// Whether the error text is the marketplace's answer that it has no item of the id asked for:
// its sub-code, with or without the "isv." of the service's refusals, is "item-not-exist". A
// refusal for any other reason (the service busy, a limit reached) says nothing about the item.
inline bool ErrorTextSaysNoSuchItem(tstring_view errorText) {
  const size_t start = errorText.find(u"; ");
  if (start == tstring_view::npos) return false;
  tstring_view subCode = errorText.substr(start + 2);
  subCode = subCode.substr(0, subCode.find(u':'));
  if (subCode.starts_with(u"isv.")) subCode.remove_prefix(4);
  return subCode == u"item-not-exist";
}
