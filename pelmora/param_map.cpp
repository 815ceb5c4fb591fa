#include "pelmora/param_map.h"

#include "pelmora/text_util.h"

namespace pelmora {

tstring CParamMap::Get(tstring_view name) const {
  const auto it = fields_.find(name);
  return it == fields_.end() ? tstring() : it->second;
}

void CParamMap::Set(tstring_view name, tstring_view value, bool overwrite) {
  const auto it = fields_.find(name);
  if (it == fields_.end()) {
    fields_.emplace(tstring(name), tstring(value));
  } else if (overwrite) {
    it->second.assign(value);
  }
}

void CParamMap::SetInt(tstring_view name, int32_t value, bool overwrite) {
  Set(name, DecimalText(value), overwrite);
}

void CParamMap::Erase(tstring_view name) {
  const auto it = fields_.find(name);
  if (it != fields_.end()) fields_.erase(it);
}

tstring CParamMap::BuildQuery() const {
  tstring query;
  for (const auto& [name, value] : fields_) {
    if (!query.empty()) query.push_back(u'&');
    // A name is page text as much as a value is: unencoded, a name holding "&", "=" or "%" would
    // split into other fields.
    query += UrlEncodeAnsi(HtmlEntityDecode(name));
    query.push_back(u'=');
    query += UrlEncodeAnsi(HtmlEntityDecode(value));
  }
  return query;
}

}  // namespace pelmora
