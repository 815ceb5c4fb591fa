/*
 * Turns what a page's edits and radios hold into job parameters or a refusal message, with no
 * widgets involved. Each Check function tests in a fixed order and refuses with the first failing
 * message. The SKU count texts and CTypedSinceRun are used around a job: the first after it ran,
 * the second to see whether leaving must ask.
 */
#include "velqor/ui/batch/batch_page_input.h"

#include <algorithm>
#include <limits>

#include "platform/format.h"
#include "velqor/foundation/numbers.h"

namespace {

PageInput<TextPair> Pair(tstring_view first, tstring_view second) {
  // The views are copied into owned strings, so the parameters outlive the edit texts they came
  // from.
  return PageInput<TextPair>::Accepted(TextPair{tstring(first), tstring(second)});
}

std::optional<BatchOperation> OperationOf(int operation) {
  if (operation < 1 || operation > 4) return std::nullopt;
  // The range 1 to 4 matches the enum's numbering, so the cast keeps the radio's meaning.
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
    // Checked after every digit, so the value stays below the int32 limit times 10 and the int64
    // never overflows.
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
  // Empty is tested before parsing, so an empty edit asks for an operand rather than calling it
  // illegal.
  if (operand.empty()) return PageInput<PriceChange>::Refused(kAskOperand);
  const std::optional<DecimalOperand> value = ParseDecimalOperand(operand);
  // A lone "." parses to zero, so as a divisor it is refused here as well.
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
  // Indexed by unit minus 1: minutes, hours, days.
  static constexpr int64_t kUnitSeconds[] = {60, 3600, 86400};
  if (unit < 1 || unit > 3) return PageInput<AutoTimeStart>::Refused(kNoTimeUnit);
  // The date comes from the date picker and the time of day from the time picker; milliseconds are
  // cleared so two runs with the same pickers give the same start.
  SystemTime start = date;
  start.hour = time.hour;
  start.minute = time.minute;
  start.second = time.second;
  start.milliseconds = 0;
  return PageInput<AutoTimeStart>::Accepted(
      AutoTimeStart{SystemTimeToTime(start), int64_t{TextToInt(interval)} * kUnitSeconds[unit - 1]});
}

namespace {

tstring LeftToSkusText(int leftToSkus) {
  // With no record left to its SKUs, no second line is added.
  if (leftToSkus <= 0) return {};
  return platform::Format(u"\r\n其中%d件宝贝按销售属性（SKU）出售，数量是各SKU数量的合计，没有改动。", leftToSkus);
}

}  // namespace

tstring FormSavedText(size_t records, int fields, int leftToSkus) {
  return platform::Format(u"已将%d项内容写入%d件宝贝。", fields, static_cast<int>(records)) + LeftToSkusText(leftToSkus);
}

tstring AmountDoneText(int leftToSkus) { return tstring(kChangeDone) + LeftToSkusText(leftToSkus); }

tstring DescriptionSavedText(size_t records) {
  return platform::Format(u"已更换%d件宝贝的描述。", static_cast<int>(records));
}

// A later run of the same action replaces the texts it ran with before.
void CTypedSinceRun::Ran(int action, std::vector<tstring> texts) { ran_[action] = std::move(texts); }

bool CTypedSinceRun::Pending(int action, const std::vector<tstring>& texts) const {
  const bool typed = std::any_of(texts.begin(), texts.end(), [](const tstring& text) { return !text.empty(); });
  if (!typed) return false;
  const auto ran = ran_.find(action);
  // Pending when the action never ran, or ran with texts that differ anywhere, order included.
  return ran == ran_.end() || ran->second != texts;
}
