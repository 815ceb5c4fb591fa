#pragma once
// The marketplace's clock: times are texts "YYYY-MM-DD hh:mm:ss" in Asia/Shanghai time
// (UTC+8 all year), whatever the simulator's own time zone.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace marketsim {

// Seconds since 1970 (UTC).
using GatewayClock = std::function<int64_t()>;

int64_t SystemSeconds();
std::string MarketTimeText(int64_t secondsSince1970);
// The time text `days` days later; a text that is not a time comes back unchanged.
std::string MarketTimeAfterDays(std::string_view text, int64_t days);
// Whether the text has the form of a time text (digits and separators in place).
bool IsMarketTimeText(std::string_view text);

}  // namespace marketsim
