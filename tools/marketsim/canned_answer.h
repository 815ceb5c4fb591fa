#pragma once
// A scripted answer of the simulator: what one request to a path gets back, including the
// misbehaviour a test needs (a slow start, a stalled or cut-short body).
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace marketsim {

// A wait that lasts until the server stops.
inline constexpr int kForever = -1;
inline constexpr size_t kNoLimit = static_cast<size_t>(-1);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct CannedAnswer {
  int status = 200;
  // Several entries of one name (Set-Cookie) are several headers, sent in their order.
  // "Content-Type" defaults to text/html; Content-Length is always the whole body's length.
  HeaderList headers;
  std::string body;

  int delayBeforeHeadersMs = 0;   // kForever: until the server stops
  size_t stallAfterBytes = kNoLimit;  // body bytes sent before the stall
  int stallMs = 0;                // kForever: until the server stops
  size_t closeAfterBytes = kNoLimit;  // body bytes sent before the connection is dropped
  // Called when the answer begins to hold back (the delay before the headers, or the stall).
  std::function<void()> onStall;

  CannedAnswer& WithHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }

  static CannedAnswer Page(std::string body, int status = 200) {
    CannedAnswer a;
    a.status = status;
    a.body = std::move(body);
    return a;
  }
  // location may be absolute or relative.
  static CannedAnswer Redirect(std::string location, int status = 302) {
    CannedAnswer a;
    a.status = status;
    a.headers.emplace_back("Location", std::move(location));
    return a;
  }
  // A JPEG picture as the picture servers send it: plain, or gzip-compressed with
  // Content-Encoding "gzip" or "x-gzip".
  static CannedAnswer Picture(const std::string& bytes, const std::string& contentEncoding = "");
};

// The gzip member format (RFC 1952) of the bytes.
std::string GzipCompress(const std::string& bytes);

}  // namespace marketsim
