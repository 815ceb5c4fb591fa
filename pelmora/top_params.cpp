/*
 * Builds and signs the parameter set of a request. Builders add values through AddParam and its
 * numeric forms, then AddSignature hashes the set in map order between two copies of the secret,
 * and BuildTopQuery signs and percent-encodes the values into the query. Signing must come after
 * the last value is added, since values added later would be sent but not covered by the
 * signature.
 */
#include "pelmora/top_params.h"

#include <ctime>

#include "pelmora/digest.h"
#include "pelmora/text_util.h"
#include "platform/format.h"

namespace pelmora {

void AddCommonParams(TopParams& params, tstring_view appKey, tstring_view sessionKey,
                     tstring_view method) {
  AddParam(params, u"app_key", appKey);
  AddParam(params, u"format", u"xml");
  AddParam(params, u"method", method);
  AddParam(params, u"sign_method", u"md5");
  AddParam(params, u"session", sessionKey);
  AddParam(params, u"timestamp", LocalTimestamp());
  AddParam(params, u"v", u"2.0");
}

void AddParam(TopParams& params, tstring_view name, tstring_view value) {
  if (value.empty()) return;
  // try_emplace keeps a value that is already there.
  params.try_emplace(tstring(name), value);
}

void AddParamInt(TopParams& params, tstring_view name, int32_t value) {
  AddParam(params, name, DecimalText(value));
}

void AddParamUInt(TopParams& params, tstring_view name, uint32_t value) {
  AddParam(params, name, DecimalText(value));
}

tstring GetParam(const TopParams& params, tstring_view name) {
  const auto it = params.find(name);
  return it == params.end() ? tstring() : it->second;
}

tstring PriceText(tstring_view price) {
  const size_t dot = price.rfind(u'.');
  // Example: "12.345" has three digits after the dot and becomes "12.34"; "12.3" and "12" stay as
  // they are.
  if (dot == tstring_view::npos || price.size() - dot - 1 < 3) return tstring(price);
  return tstring(price.substr(0, dot + 3));
}

tstring LocalTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  return platform::Format(u"%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

tstring SignParams(const TopParams& params, tstring_view secret) {
  tstring text(secret);
  // Example: secret S with a=1 and b=2 hashes the text "Sa1b2S".
  for (const auto& [name, value] : params) {
    text += name;
    text += value;
  }
  text += secret;
  return Md5HexUpper(WideToUtf8(text));
}

void AddSignature(TopParams& params, tstring_view secret) {
  // Computed first: "sign" is never part of its own text.
  const tstring sign = SignParams(params, secret);
  AddParam(params, u"sign", sign);
}

tstring BuildTopQuery(TopParams& params, tstring_view secret) {
  AddSignature(params, secret);
  tstring query;
  for (const auto& [name, value] : params) {
    if (!query.empty()) query.push_back(u'&');
    query += name;
    query.push_back(u'=');
    // Only the value is percent-encoded; the names are written as they are.
    query += UrlEncode(WideToUtf8(value));
  }
  return query;
}

}  // namespace pelmora
