#pragma once
// What the adjustment pages check before a batch job runs, without widgets: each check gives the
// job's parameters, or the message the page shows instead (and then no job runs).
#include <cstdint>
#include <optional>

#include "shared/tstring.h"
#include "velqor/foundation/dates.h"
#include "velqor/ui/batch/batch_rules.h"
#include "velqor/ui/batch/page_input.h"

inline constexpr char16_t kAskPrefixOrSuffix[] = u"请输入前缀或后缀！";
inline constexpr char16_t kAskTitleFind[] = u"请输入查找字符串！";
inline constexpr char16_t kAskDescFind[] = u"请输入查找内容！";
inline constexpr char16_t kAskOperation[] = u"请选择操作方式！";
inline constexpr char16_t kAskOperand[] = u"请输入操作数";
inline constexpr char16_t kOperandIllegal[] = u"输入非法，请重试！";
inline constexpr char16_t kNoTimeUnit[] = u"系统内部错误！";

// The messages after a job ran.
inline constexpr char16_t kFixDone[] = u"设置成功！";
inline constexpr char16_t kReplaceDone[] = u"替换成功！";
inline constexpr char16_t kChangeDone[] = u"修改成功！";
inline constexpr char16_t kDescFixDone[] = u"添加成功！";

struct TextPair {
  tstring first;
  tstring second;
};

// Title or description prefix and suffix: at least one of them.
PageInput<TextPair> CheckFixInput(tstring_view prefix, tstring_view suffix);
// Title replace (find and replacement): a search text.
PageInput<TextPair> CheckTitleReplaceInput(tstring_view find, tstring_view replacement);
PageInput<TextPair> CheckDescReplaceInput(tstring_view find, tstring_view replacement);

// `operation`: the checked radio, 1 to 4 (0: none). The price operand: digits with at most one
// "."; a division by 0 has no price as its result and is refused like any illegal operand.
PageInput<PriceChange> CheckPriceInput(int operation, tstring_view operand);
// The quantity operand: decimal digits (at most the largest quantity), else "输入非法，请重试！" as
// for the price; a divisor of 0 divides by 1.
PageInput<AmountChange> CheckAmountInput(int operation, tstring_view operand);

// Timed listing: the start from the date of one picker and the time of the other (local time),
// the interval's number in minutes (unit 1), hours (2) or days (3); unit 0 is refused.
struct AutoTimeStart {
  int64_t start = 0;
  int64_t interval = 0;  // seconds
};
PageInput<AutoTimeStart> CheckAutoTimeInput(const SystemTime& date, const SystemTime& time, tstring_view interval,
                                            int unit);
