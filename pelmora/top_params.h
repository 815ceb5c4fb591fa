#pragma once
// The parameter set of one open-platform request, its common parameters, its signature and the
// query text it becomes.
//
// The set is ordered by name, code unit by code unit, which is the order the gateway signs in.
// A name holds one value: the first one given stays. Empty values are never added, so a
// parameter without a value is missing from both the query and the signed text.
#include <cstdint>
#include <map>

#include "shared/tstring.h"

namespace pelmora {

using TopParams = std::map<tstring, tstring, std::less<>>;

// Who signs a request: the registered application's key and secret, and the member's
// open-platform session key (empty before the session-container login).
struct TopCaller {
  tstring appKey;
  tstring appSecret;  // used only inside the signature; never sent or logged
  tstring sessionKey;
};

// Adds app_key, format, method, sign_method, timestamp (local time) and v; session only when
// the key is not empty.
void AddCommonParams(TopParams& params, tstring_view appKey, tstring_view sessionKey,
                     tstring_view method);
// Adds the pair unless the value is empty or the name is already present.
void AddParam(TopParams& params, tstring_view name, tstring_view value);
// Decimal text, with "-" when negative.
void AddParamInt(TopParams& params, tstring_view name, int32_t value);
// Decimal text; 0 gives "0", which is added.
void AddParamUInt(TopParams& params, tstring_view name, uint32_t value);
// The value, or an empty text.
tstring GetParam(const TopParams& params, tstring_view name);

// A price or fee with at most two digits kept after its last "." (cut, not rounded).
tstring PriceText(tstring_view price);

// The machine's local time as "YYYY-MM-DD hh:mm:ss".
tstring LocalTimestamp();

// Upper-case hexadecimal MD5 of the UTF-8 bytes of: secret, then name and value of every entry
// in order, then secret again.
tstring SignParams(const TopParams& params, tstring_view secret);
// Adds "sign" (computed over the set before it is added).
void AddSignature(TopParams& params, tstring_view secret);
// Adds "sign", then gives "name=value" for every entry in order joined by "&", each value's
// UTF-8 bytes percent-encoded (a blank becomes "%20").
tstring BuildTopQuery(TopParams& params, tstring_view secret);

}  // namespace pelmora
