#pragma once
// The form and query fields of a web request: one value per name, kept in name order
// (code unit by code unit), from which the request text is built.
#include <cstdint>
#include <map>

#include "shared/tstring.h"

namespace pelmora {

class CParamMap {
 public:
  // The value, or an empty text when the name is absent.
  tstring Get(tstring_view name) const;
  // Inserts an absent name; a present one takes the new value only when `overwrite` is set.
  void Set(tstring_view name, tstring_view value, bool overwrite);
  // As Set, with the number's decimal text.
  void SetInt(tstring_view name, int32_t value, bool overwrite);
  void Erase(tstring_view name);
  // "name=value" for every entry in name order, joined with "&". Names and values are stored as a
  // page shows them: entities are decoded, then the system-code-page bytes percent-encoded.
  tstring BuildQuery() const;

 private:
  std::map<tstring, tstring, std::less<>> fields_;
};

}  // namespace pelmora
