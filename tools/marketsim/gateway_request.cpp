/*
 * Turns an HTTP request into a GatewayRequest. The target's query is read first, then either the
 * multipart parts or, for a POST, the form-encoded body. AddFirst keeps the first value of each
 * name, so a parameter sent in the query wins over the same name sent in the body. ParseFormPairs
 * splits a query or body into pairs, and FormDecode and HexValue undo the form encoding of each
 * name and value.
 */
#include "tools/marketsim/gateway_request.h"

namespace marketsim {

namespace {

constexpr std::string_view kImagePart = "image";

// Returns -1 for a byte that is no hexadecimal digit, which FormDecode checks so that a bad escape
// is copied through unchanged.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// For example "a%2Bb+c" becomes "a+b c"; after a decoded escape i is moved past its two digits so
// they are not copied again.
std::string FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

void AddFirst(GatewayRequest& request, std::string name, std::string value) {
  request.params.emplace(std::move(name), std::move(value));  // keeps a value already there
}

}  // namespace

// An empty value reads the same as a missing name, so callers need only test for null.
const std::string* GatewayRequest::Find(std::string_view name) const {
  const auto found = params.find(name);
  if (found == params.end() || found->second.empty()) return nullptr;
  return &found->second;
}

std::vector<std::pair<std::string, std::string>> ParseFormPairs(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t start = 0;
  // The <= lets the piece after the last '&' be read. Empty pieces, as in "a=1&&b=2", are skipped,
  // and a piece without '=' gets an empty value, so "a=1&b" gives ("a","1") and ("b","").
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(start, end - start);
    if (!pair.empty()) {
      const size_t equals = pair.find('=');
      if (equals == std::string_view::npos) {
        pairs.emplace_back(FormDecode(pair), std::string());
      } else {
        pairs.emplace_back(FormDecode(pair.substr(0, equals)), FormDecode(pair.substr(equals + 1)));
      }
    }
    start = end + 1;
  }
  return pairs;
}

GatewayRequest ParseGatewayRequest(const httplib::Request& request) {
  GatewayRequest parsed;
  const size_t query = request.target.find('?');
  if (query != std::string::npos) {
    for (auto& [name, value] : ParseFormPairs(std::string_view(request.target).substr(query + 1))) {
      AddFirst(parsed, std::move(name), std::move(value));
    }
  }
  if (request.is_multipart_form_data()) {
    // The library keeps the parts by name; parts of one name stay in the order sent.
    for (const auto& [name, part] : request.files) {
      // Only the first part named "image" is kept as the upload; every other part becomes a
      // parameter whose value is the part's content.
      if (name == kImagePart) {
        if (!parsed.image) parsed.image = UploadedFile{part.filename, part.content_type, part.content};
      } else {
        AddFirst(parsed, name, part.content);
      }
    }
  } else if (request.method == "POST") {
    for (auto& [name, value] : ParseFormPairs(request.body)) AddFirst(parsed, std::move(name), std::move(value));
  }
  return parsed;
}

}  // namespace marketsim
