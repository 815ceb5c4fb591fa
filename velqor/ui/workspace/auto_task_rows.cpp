/*
 * Turns a scheduled task into the four cell texts of its row. The relist and showcase columns
 * share ActionText, which picks the done, disabled, retrying or pending text from the task's state
 * bits and the action's time.
 */
#include "velqor/ui/workspace/auto_task_rows.h"

#include "platform/format.h"
#include "velqor/foundation/dates.h"
#include "velqor/ui/qt_text.h"

namespace {

// The texts of one action, re-listing or shop window.
struct ActionTexts {
  uint32_t doneBit;
  uint32_t succeededBit;
  uint32_t retryBit;
  const char16_t* succeeded;  // "%s ..." with the action's time
  const char16_t* failed;     // "%s ...（%08x）" with the time and the result
  const char16_t* disabled;
  const char16_t* pending;    // "%s ..." with the time
};

constexpr ActionTexts kRelist{kAutoRelistDone, kAutoRelistSucceeded, kAutoRelistFailed,
                              u"%s 已上架成功", u"%s 上架失败（%08x）", u"自动上架禁用", u"%s 等待操作"};
constexpr ActionTexts kShowcase{kAutoShowcaseDone, kAutoShowcaseSucceeded, kAutoShowcaseFailed,
                                u"%s 已推荐成功", u"%s 推荐失败（%08x）", u"自动推荐禁用", u"%s 等待推荐"};

tstring ActionText(const ActionTexts& texts, uint32_t state, int64_t time, int32_t result) {
  const tstring when = FormatTime(time);
  // Done wins over everything else: a finished action shows its result even with a zero time or
  // the retry bit set.
  if (state & texts.doneBit) {
    if (state & texts.succeededBit) return platform::Format(texts.succeeded, when);
    return platform::Format(texts.failed, when, static_cast<uint32_t>(result));
  }
  // A zero time on an action that is not done means it is disabled; this is checked before the
  // retry bit.
  if (time == 0) return texts.disabled;
  // The result prints as eight hex digits, so -1 shows as ffffffff.
  if (state & texts.retryBit) return platform::Format(u"等待重试（%08x）", static_cast<uint32_t>(result));
  return platform::Format(texts.pending, when);
}

}  // namespace

tstring AutoTaskCellText(int columnId, const tag_TbAutoItem& task) {
  switch (columnId) {
    case kTaskColumnTitle: return task.title;
    case kTaskColumnDelist: return FormatTime(task.delistTime);
    case kTaskColumnRelist: return ActionText(kRelist, task.state, task.relistTime, task.relistResult);
    case kTaskColumnShowcase: return ActionText(kShowcase, task.state, task.showcaseTime, task.showcaseResult);
    default: return {};
  }
}

const QString& AutoTaskRowData::Cell(int columnId) const {
  static const QString empty;
  // Ids outside 1 to 4 get a shared empty string, which keeps the returned reference valid.
  return columnId >= 1 && columnId <= 4 ? cells[size_t(columnId - 1)] : empty;
}

AutoTaskRowData BuildAutoTaskRow(const tag_TbAutoItem& task) {
  AutoTaskRowData row;
  for (int id = 1; id <= 4; ++id) row.cells[size_t(id - 1)] = ToQString(AutoTaskCellText(id, task));
  return row;
}
