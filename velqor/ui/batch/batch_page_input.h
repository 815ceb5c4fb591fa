#pragma once
// What the adjustment pages check before a batch job runs, without widgets: each check gives the
// job's parameters, or the message the page shows instead (and then no job runs).
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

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

// The field form's "保存" with nothing filled in: nothing is written.
inline constexpr char16_t kNothingFilled[] = u"没有填写要修改的内容，宝贝没有改动。";
// "退出" while a page holds what the seller typed and did not apply.
inline constexpr char16_t kUnappliedQuestion[] = u"您填写的修改内容还没有执行或保存，退出后将被丢弃。确定要退出吗？";

// What the field form's "保存" did: the fields written into the records, and the goods whose SKUs
// kept their quantity (CSkuQuantityRule).
tstring FormSavedText(size_t records, int fields, int leftToSkus);
// What a quantity change did ("修改成功！"), and the goods whose SKUs kept their quantity.
tstring AmountDoneText(int leftToSkus);
// What the description page's "保存" did.
tstring DescriptionSavedText(size_t records);

// What the seller typed into a page's edits and has not run yet, so that leaving the dialog asks
// first. Each action of a page (a button and the edits it reads) is known by a number.
class CTypedSinceRun {
 public:
  // The action ran (to its end) with these texts.
  void Ran(int action, std::vector<tstring> texts);
  // Whether some of the texts are typed (not empty) and the action did not run with them.
  bool Pending(int action, const std::vector<tstring>& texts) const;

 private:
  std::map<int, std::vector<tstring>> ran_;
};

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
