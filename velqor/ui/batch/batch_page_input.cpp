#include "velqor/ui/batch/batch_page_input.h"

#include <limits>

#include "velqor/foundation/numbers.h"

namespace {

PageInput<TextPair> Pair(tstring_view first, tstring_view second) {
  return PageInput<TextPair>::Accepted(TextPair{tstring(first), tstring(second)});
}

std::optional<BatchOperation> OperationOf(int operation) {
  if (operation < 1 || operation > 4) return std::nullopt;
  return static_cast<BatchOperation>(operation);
}

// The quantity operand: decimal digits only, of a value a quantity can hold. Anything else would
// be read as some other number (a leading one, or 0) and change every record by it.
std::optional<int32_t> QuantityOperand(tstring_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

}  // namespace

PageInput<TextPair> CheckFixInput(tstring_view prefix, tstring_view suffix) {
  if (prefix.empty() && suffix.empty()) return PageInput<TextPair>::Refused(kAskPrefixOrSuffix);
  return Pair(prefix, suffix);
}

PageInput<TextPair> CheckTitleReplaceInput(tstring_view find, tstring_view replacement) {
  if (find.empty()) return PageInput<TextPair>::Refused(kAskTitleFind);
  return Pair(find, replacement);
}

PageInput<TextPair> CheckDescReplaceInput(tstring_view find, tstring_view replacement) {
  if (find.empty()) return PageInput<TextPair>::Refused(kAskDescFind);
  return Pair(find, replacement);
}

PageInput<PriceChange> CheckPriceInput(int operation, tstring_view operand) {
  const std::optional<BatchOperation> op = OperationOf(operation);
  if (!op) return PageInput<PriceChange>::Refused(kAskOperation);
  if (operand.empty()) return PageInput<PriceChange>::Refused(kAskOperand);
  const std::optional<DecimalOperand> value = ParseDecimalOperand(operand);
  if (!value || (*op == BatchOperation::kDivide && value->IsZero()))
    return PageInput<PriceChange>::Refused(kOperandIllegal);
  return PageInput<PriceChange>::Accepted(PriceChange{*op, *value});
}

PageInput<AmountChange> CheckAmountInput(int operation, tstring_view operand) {
  const std::optional<BatchOperation> op = OperationOf(operation);
  if (!op) return PageInput<AmountChange>::Refused(kAskOperation);
  if (operand.empty()) return PageInput<AmountChange>::Refused(kAskOperand);
  const std::optional<int32_t> value = QuantityOperand(operand);
  if (!value) return PageInput<AmountChange>::Refused(kOperandIllegal);
  return PageInput<AmountChange>::Accepted(AmountChange{*op, *value});
}

PageInput<AutoTimeStart> CheckAutoTimeInput(const SystemTime& date, const SystemTime& time, tstring_view interval,
                                            int unit) {
  static constexpr int64_t kUnitSeconds[] = {60, 3600, 86400};
  if (unit < 1 || unit > 3) return PageInput<AutoTimeStart>::Refused(kNoTimeUnit);
  SystemTime start = date;
  start.hour = time.hour;
  start.minute = time.minute;
  start.second = time.second;
  start.milliseconds = 0;
  return PageInput<AutoTimeStart>::Accepted(
      AutoTimeStart{SystemTimeToTime(start), int64_t{TextToInt(interval)} * kUnitSeconds[unit - 1]});
}
