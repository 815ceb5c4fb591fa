#pragma once
// The request signature: the upper-case hexadecimal MD5 of the secret, then every parameter's
// name followed by its value in the order of the names' UTF-16 code units, then the secret
// again, over the UTF-8 bytes. "sign" itself and parameters with an empty value are not part
// of it, as clients never send empty values.
#include <map>
#include <string>
#include <string_view>

namespace marketsim {

std::string SignatureOf(const std::map<std::string, std::string, std::less<>>& params, std::string_view secret);

// Whether a sorts before b when both UTF-8 texts are compared as UTF-16 code units.
bool Utf16CodeUnitLess(std::string_view a, std::string_view b);

}  // namespace marketsim
