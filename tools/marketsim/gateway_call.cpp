/*
 * Implements Call's parameter readers on top of GatewayRequest::Find. Each Required/Optional pair
 * shares one parser. An absent value throws MissingArgument and an unparsable one throws
 * InvalidArgument. The Optional forms only add a check for absence. Also holds the list splitting
 * and time-range helpers that handlers use.
 */
#include "tools/marketsim/gateway_call.h"

#include <charconv>

#include "tools/marketsim/gateway_error.h"

namespace marketsim {

namespace {

// from_chars refuses a sign on an unsigned value, leading spaces and overflow. The end check
// refuses trailing text, so "12a" and "" both give nullopt.
std::optional<uint64_t> ParseId(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Same rules for signed values: "-5" parses, "+5" and "9223372036854775808" do not.
std::optional<int64_t> ParseInt(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

const UploadedFile* Call::Image() const {
  return request_.image && !request_.image->bytes.empty() ? &*request_.image : nullptr;
}

const UploadedFile& Call::RequiredImage() const {
  const UploadedFile* image = Image();
  if (!image) throw MissingArgument("image");
  return *image;
}

std::string Call::Text(std::string_view name) const {
  const std::string* value = request_.Find(name);
  return value ? *value : std::string();
}

const std::string& Call::Required(std::string_view name) const {
  const std::string* value = request_.Find(name);
  if (!value) throw MissingArgument(name);
  return *value;
}

uint64_t Call::RequiredId(std::string_view name) const {
  const auto value = ParseId(Required(name));
  if (!value) throw InvalidArgument(name);
  return *value;
}

std::optional<uint64_t> Call::OptionalId(std::string_view name) const {
  if (!request_.Find(name)) return std::nullopt;
  // A value that is present but empty or malformed counts as invalid, not as absent: "parent_cid="
  // throws InvalidArgument.
  return RequiredId(name);
}

int64_t Call::RequiredInt(std::string_view name) const {
  const auto value = ParseInt(Required(name));
  if (!value) throw InvalidArgument(name);
  return *value;
}

std::optional<int64_t> Call::OptionalInt(std::string_view name) const {
  if (!request_.Find(name)) return std::nullopt;
  return RequiredInt(name);
}

// Case-sensitive: "True" and "1" are refused.
std::optional<bool> Call::OptionalFlag(std::string_view name) const {
  const std::string* value = request_.Find(name);
  if (!value) return std::nullopt;
  if (*value == "true") return true;
  if (*value == "false") return false;
  throw InvalidArgument(name);
}

std::vector<uint64_t> Call::IdList(std::string_view name) const {
  std::vector<uint64_t> ids;
  // An absent parameter reads as "", which splits into no entries, so the list is empty and
  // nothing is refused.
  for (const std::string& entry : SplitList(Text(name))) {
    const auto id = ParseId(entry);
    if (!id) throw InvalidArgument(name);
    ids.push_back(*id);
  }
  return ids;
}

Paging Call::Page(int64_t defaultSize, int64_t maxSize) const {
  Paging paging;
  paging.pageNo = OptionalInt("page_no").value_or(1);
  // Both bounds are checked before the clamp: page_size=0 is refused, while page_size=500 with
  // maxSize 100 becomes 100.
  if (paging.pageNo < 1) throw InvalidArgument("page_no");
  paging.pageSize = OptionalInt("page_size").value_or(defaultSize);
  if (paging.pageSize < 1) throw InvalidArgument("page_size");
  paging.pageSize = std::min(paging.pageSize, maxSize);
  return paging;
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> entries;
  size_t start = 0;
  // Using <= lets the last entry through when there is no trailing separator. For example, "1,,2,"
  // gives {"1","2"}, and "" gives nothing because end equals start.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) entries.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

bool InTimeRange(std::string_view time, std::string_view start, std::string_view end) {
  // Time texts of one shape order as their times do.
  return (start.empty() || time >= start) && (end.empty() || time <= end);
}

}  // namespace marketsim
