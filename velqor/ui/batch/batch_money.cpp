/*
 * Integer money and quantity arithmetic for the batch price and amount changes. Price texts are
 * read into cents, changed by an operand held as digits and a decimal scale, and written back with
 * two decimals. The intermediates are 128-bit, so only the final result needs clamping, either to
 * zero and the int64 maximum or to the int32 range for quantities.
 */
#include "velqor/ui/batch/batch_money.h"

#include <limits>

#include "platform/format.h"

namespace {

using Wide = __int128;

// Eighteen decimal digits always fit an int64, so an accepted operand's digits and its 10^scale
// never overflow.
constexpr int kMaxOperandDigits = 18;
constexpr int64_t kMaxCents = std::numeric_limits<int64_t>::max();

Wide PowerOfTen(int exponent) {
  Wide value = 1;
  for (int i = 0; i < exponent; ++i) value *= 10;
  return value;
}

// numerator / denominator (denominator above 0), rounded half away from zero.
Wide DivideRounded(Wide numerator, Wide denominator) {
  Wide quotient = numerator / denominator;
  const Wide remainder = numerator % denominator;
  const Wide twice = remainder < 0 ? -2 * remainder : 2 * remainder;
  // The remainder has the numerator's sign, so doubling its magnitude and comparing with the
  // denominator rounds both ways: 7/2 gives 3 rem 1, so 4; -7/2 gives -3 rem -1, so -4.
  if (twice >= denominator) quotient += numerator < 0 ? -1 : 1;
  return quotient;
}

// Prices never go below zero; the clamp is applied once, after the 128-bit result.
int64_t ClampCents(Wide cents) {
  if (cents < 0) return 0;
  if (cents > kMaxCents) return kMaxCents;
  return static_cast<int64_t>(cents);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<DecimalOperand> ParseDecimalOperand(tstring_view text) {
  if (text.empty()) return std::nullopt;
  DecimalOperand operand;
  bool point = false;
  int significant = 0;
  // A lone "." gives digits 0 and scale 0, a zero operand; "0.050" gives digits 50 and scale 3.
  for (const char16_t c : text) {
    if (c == u'.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (!IsDigit(c)) return std::nullopt;
    // Every digit after the point counts toward the scale, zeros included, because the scale fixes
    // the value.
    if (point && ++operand.scale > kMaxOperandDigits) return std::nullopt;
    if (operand.digits == 0 && c == u'0') continue;  // leading zeros carry no digit
    if (++significant > kMaxOperandDigits) return std::nullopt;
    operand.digits = operand.digits * 10 + (c - u'0');
  }
  return operand;
}

int64_t ReadPriceCents(tstring_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  Wide cents = 0;
  bool saturated = false;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    // Once saturated the value stops growing, so the times-100 below cannot overflow 128 bits.
    if (!saturated) cents = cents * 10 + (text[at] - u'0');
    if (cents > kMaxCents) saturated = true;
  }
  cents *= 100;
  if (at < text.size() && text[at] == u'.') {
    ++at;
    int place = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at, ++place) {
      const int digit = text[at] - u'0';
      // Only the first three decimals matter: " -12.345" gives 1200, plus 30 and 4, plus 1 for the
      // 5, so -1235.
      if (place == 0) cents += digit * 10;
      else if (place == 1) cents += digit;
      else if (place == 2 && digit >= 5) cents += 1;  // half away from zero on the third digit
    }
  }
  if (saturated || cents > kMaxCents) return negative ? -kMaxCents : kMaxCents;
  return static_cast<int64_t>(negative ? -cents : cents);
}

tstring FormatPriceCents(int64_t cents) {
  const bool negative = cents < 0;
  // Negating in unsigned arithmetic keeps the int64 minimum representable.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  return platform::Format(u"%s%llu.%02llu", negative ? u"-" : u"",
                          static_cast<unsigned long long>(magnitude / 100),
                          static_cast<unsigned long long>(magnitude % 100));
}

int64_t ApplyPriceOperation(int64_t cents, BatchOperation operation, const DecimalOperand& operand) {
  const Wide scale = PowerOfTen(operand.scale);
  const Wide digits = operand.digits;
  switch (operation) {
    case BatchOperation::kAdd:
      // The operand is turned into cents: 1.5 (15, scale 1) gives 15*100/10 = 150 cents.
      return ClampCents(cents + DivideRounded(digits * 100, scale));
    case BatchOperation::kSubtract:
      return ClampCents(cents - DivideRounded(digits * 100, scale));
    case BatchOperation::kMultiply:
      // 99.90 times 1.5 is 9990*15/10 = 14985 cents.
      return ClampCents(DivideRounded(Wide(cents) * digits, scale));
    case BatchOperation::kDivide:
      // A zero divisor leaves the price as it is, so a direct call does not divide by zero.
      if (operand.IsZero()) return cents;
      // 99.90 divided by 1.5 is 9990*10/15 = 6660 cents.
      return ClampCents(DivideRounded(Wide(cents) * scale, digits));
  }
  return cents;
}

tstring ApplyPriceOperation(tstring_view price, BatchOperation operation, const DecimalOperand& operand) {
  return FormatPriceCents(ApplyPriceOperation(ReadPriceCents(price), operation, operand));
}

int32_t ApplyAmountOperation(int32_t quantity, BatchOperation operation, int32_t operand) {
  // Every product of two int32 values fits in int64, so the clamp below sees the exact result.
  int64_t result = quantity;
  switch (operation) {
    case BatchOperation::kAdd: result = int64_t{quantity} + operand; break;
    case BatchOperation::kSubtract: result = int64_t{quantity} - operand; break;
    case BatchOperation::kMultiply: result = int64_t{quantity} * operand; break;
    case BatchOperation::kDivide: result = int64_t{quantity} / (operand == 0 ? 1 : operand); break;
  }
  if (result < 0) return 0;
  if (result > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(result);
}
