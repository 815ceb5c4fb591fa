#pragma once
// One accepted gateway request as a method handler sees it: its parameters, read with the
// gateway's rules (a missing required value is refused with code 40, a malformed one with 41),
// the session's member, the marketplace time and the shop, which is locked for the call.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/marketsim/gateway_request.h"
#include "tools/marketsim/shop.h"

namespace marketsim {

struct Paging {
  int64_t pageNo = 1;
  int64_t pageSize = 0;
};

class Call {
 public:
  Call(const GatewayRequest& request, ShopData& shop, std::string nick, std::string now)
      : shop(shop), request_(request), nick_(std::move(nick)), now_(std::move(now)) {}

  ShopData& shop;

  // The member of the request's session; empty when it came without one.
  const std::string& nick() const { return nick_; }
  const std::string& now() const { return now_; }
  // The uploaded picture; null when there is none or it is empty.
  const UploadedFile* Image() const;
  // The same, refused as missing when there is none.
  const UploadedFile& RequiredImage() const;

  // Empty when absent.
  std::string Text(std::string_view name) const;
  const std::string& Required(std::string_view name) const;
  uint64_t RequiredId(std::string_view name) const;
  std::optional<uint64_t> OptionalId(std::string_view name) const;
  int64_t RequiredInt(std::string_view name) const;
  std::optional<int64_t> OptionalInt(std::string_view name) const;
  // "true" or "false".
  std::optional<bool> OptionalFlag(std::string_view name) const;
  // Comma-separated ids, empty entries skipped.
  std::vector<uint64_t> IdList(std::string_view name) const;
  // page_no (from 1) and page_size (defaultSize when absent, at most maxSize).
  Paging Page(int64_t defaultSize, int64_t maxSize) const;

 private:
  const GatewayRequest& request_;
  std::string nick_;
  std::string now_;
};

// The entries of one page of a list.
template <class T>
std::vector<T> PageOf(const std::vector<T>& all, const Paging& paging) {
  const auto start = static_cast<uint64_t>(paging.pageNo - 1) * static_cast<uint64_t>(paging.pageSize);
  if (start >= all.size()) return {};
  const auto end = std::min<uint64_t>(all.size(), start + static_cast<uint64_t>(paging.pageSize));
  return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(start),
                        all.begin() + static_cast<std::ptrdiff_t>(end));
}

// Comma-separated texts, empty entries skipped.
std::vector<std::string> SplitList(std::string_view text, char separator = ',');
// Whether a time text lies within [start, end]; an empty bound is open.
bool InTimeRange(std::string_view time, std::string_view start, std::string_view end);

}  // namespace marketsim
