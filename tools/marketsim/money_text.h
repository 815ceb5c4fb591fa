#pragma once
// Money as the marketplace writes it, yuan with up to two decimals ("129.00"), and as the
// simulator keeps it, whole cents.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marketsim {

// "129.00" → 12900 ("129", "129.5" and "129." read too; digits past a cent are dropped);
// nullopt when the text is no amount.
std::optional<int64_t> Cents(std::string_view text);
// 12900 → "129.00".
std::string YuanText(int64_t cents);

}  // namespace marketsim
