#pragma once
// The parameters of one gateway request, from a form-encoded body, a multipart body or the
// query of a GET, with the picture part of a multipart upload kept apart.
#include <httplib.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marketsim {

struct UploadedFile {
  std::string fileName;
  std::string contentType;
  std::string bytes;
};

struct GatewayRequest {
  // A name holds the first value sent for it. Values are UTF-8 as sent.
  std::map<std::string, std::string, std::less<>> params;
  // The multipart part named "image"; it is no parameter and is not signed.
  std::optional<UploadedFile> image;

  // Null when the parameter is absent or empty.
  const std::string* Find(std::string_view name) const;
};

GatewayRequest ParseGatewayRequest(const httplib::Request& request);

// The name and value pairs of a query or an application/x-www-form-urlencoded body, decoded
// ("+" is a blank, "%XY" a byte; a "%" without two hexadecimal digits stays as it is).
std::vector<std::pair<std::string, std::string>> ParseFormPairs(std::string_view text);

}  // namespace marketsim
