#pragma once
// Money and quantities of the batch adjustments. Prices are texts in the goods record ("99.90");
// the arithmetic runs on whole cents (64-bit integers), never on floating point, and every result
// is rounded once, half away from zero. A price never falls below 0.00 and a quantity never
// below 0; both saturate at their type's limit instead of overflowing.
#include <cstdint>
#include <optional>

#include "shared/tstring.h"

// The four operations of the adjustment page, numbered as its radio buttons.
enum class BatchOperation : int { kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4 };

// A decimal operand as typed: digits with at most one "."; its value is digits / 10^scale.
struct DecimalOperand {
  int64_t digits = 0;
  int scale = 0;  // digits after the "."

  bool IsZero() const { return digits == 0; }
  bool operator==(const DecimalOperand&) const = default;
};

// The operand of the price operation: nothing unless the text is digits with at most one "."
// (an empty text included). The text may be long, but its value must be representable: more
// than 18 significant digits, or more than 18 after the ".", is refused as well.
std::optional<DecimalOperand> ParseDecimalOperand(tstring_view text);

// A price text in cents, read as the C library reads a decimal number (leading blanks, a sign,
// digits, a "." and more digits; the rest ignored); no number at all is 0. Digits past the cents
// round half away from zero; a value past the limit saturates.
int64_t ReadPriceCents(tstring_view text);
// "%.2f" of the cents: "109.90", "0.00".
tstring FormatPriceCents(int64_t cents);

// The price after the operation, rounded half away from zero and never below 0. A division by 0
// (refused before any job runs) leaves the price as it is.
int64_t ApplyPriceOperation(int64_t cents, BatchOperation operation, const DecimalOperand& operand);
// The same over a price text, written back as "%.2f".
tstring ApplyPriceOperation(tstring_view price, BatchOperation operation, const DecimalOperand& operand);

// The quantity after the operation, between 0 and the largest 32-bit number. A divisor of 0
// counts as 1.
int32_t ApplyAmountOperation(int32_t quantity, BatchOperation operation, int32_t operand);
