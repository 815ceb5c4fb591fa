// Building the task set from the shop's on-sale items, and running its due actions.
#include "velqor/link/auto_tasks.h"

#include <algorithm>
#include <optional>

#include "shared/result_codes.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/plug_taobao.h"

namespace {

constexpr uint32_t kAllStateBits = kAutoRelistDone | kAutoShowcaseDone | kAutoRelistSucceeded |
                                   kAutoShowcaseSucceeded | kAutoRelistFailed | kAutoShowcaseFailed;

// A failed action is tried again at the latest this long after the run...
constexpr int64_t kRetryWithin = 600;
// ...and not sooner than this, so that a refusing marketplace is not asked again every turn.
constexpr int64_t kRetryNotBefore = 60;
// An action is run this long after its time, so that the clock has surely passed it.
constexpr int64_t kWakeMargin = 5;
// A set whose actions are all done looks again this much later, until its rebuild.
constexpr int64_t kIdleWake = 30;

constexpr char16_t kAbortedText[] = u"线程将要退出";

int64_t ActionTime(int64_t delistTime, int32_t offset) { return offset == -1 ? 0 : delistTime + offset; }

void ScheduleFrom(tag_TbAutoItem& task, int64_t delistTime, const AutoOffsets& offsets) {
  task.delistTime = delistTime;
  task.relistTime = ActionTime(delistTime, offsets.relist);
  task.showcaseTime = ActionTime(delistTime, offsets.showcase);
}

tstring LastErrorText(CPlugTaobao& link) { return link.GetLastErrorText().value_or(tstring()); }

uint32_t Hex(int32_t result) { return static_cast<uint32_t>(result); }

// Cancels the shop-window place, delists and lists the item again. True when the listing
// succeeded (the task is then scheduled from its new delist time).
bool Relist(tag_TbAutoItem& task, CPlugTaobao& link, bool viaWeb, AbortHandle abort, const RelistOutcome& outcome) {
  const int32_t unrecommended =
      viaWeb ? link.WebUnrecommendItems(task.num_iid, abort) : link.UnrecommendItem(task.num_iid, abort);
  if (unrecommended != rc::kOk) WriteLogLevel(9, u"自动上架前取消橱窗推荐失败 0x%08x", Hex(unrecommended));

  if (IsAbortSet(abort)) {
    // Nothing has taken the item off sale yet: leave it on sale and try again another time.
    task.relistResult = rc::kFail;
    task.relistError = kAbortedText;
    task.state |= kAutoRelistFailed;
    return false;
  }

  const int32_t delisted = link.DelistItem(task.num_iid, abort);
  if (delisted != rc::kOk) WriteLogLevel(9, u"自动上架前下架失败 0x%08x", Hex(delisted));
  // The delisting went out (it may have taken effect even when it reports a failure), so the
  // listing follows whatever the abort event says: the item must not stay off sale.
  const int32_t listed = link.ListItem(task.num_iid, task.quantity, nullptr);
  task.relistResult = listed;
  task.relistError.clear();
  if (listed == rc::kOk) {
    task.state = (task.state | kAutoRelistDone | kAutoRelistSucceeded) & ~kAutoRelistFailed;
    const CPlugTaobao::ListTimes times = ScheduleAutoItem(task, link);
    if (outcome) outcome(task.num_iid, true, times.listTime, times.delistTime);
    return true;
  }
  // Taken off sale and not listed again: the shop holds the item in stock until a retry lists
  // it. After a failed delisting nobody knows, and the record is left as it is.
  if (delisted == rc::kOk && outcome) outcome(task.num_iid, false, {}, {});
  task.relistError = LastErrorText(link);
  WriteLog(u"tbAutoUpload %s 0x%08x %s", task.title, Hex(listed), task.relistError);
  task.state |= kAutoRelistFailed;
  return false;
}

// Puts the item into the shop window. True on success.
bool Recommend(tag_TbAutoItem& task, CPlugTaobao& link, bool viaWeb, AbortHandle abort) {
  const int32_t result =
      viaWeb ? link.WebRecommendItems(task.num_iid, abort) : link.RecommendItem(task.num_iid, abort);
  task.showcaseResult = result;
  task.showcaseError.clear();
  if (result == rc::kOk) {
    task.state = (task.state | kAutoShowcaseDone | kAutoShowcaseSucceeded) & ~kAutoShowcaseFailed;
    return true;
  }
  if (IsAbortSet(abort)) {
    task.showcaseError = kAbortedText;
  } else {
    task.showcaseError = LastErrorText(link);
    WriteLog(u"tbAutoShopWin %d 0x%08x %s", task.num_iid, Hex(result), task.showcaseError);
  }
  task.state |= kAutoShowcaseFailed;
  return false;
}

// What one walk over the set found for its wake-up.
struct WalkNotes {
  std::optional<int64_t> earliestDelist;
  std::optional<int64_t> earliestPending;
  int failures = 0;

  void NoteDelist(int64_t time) {
    if (!earliestDelist || time < *earliestDelist) earliestDelist = time;
  }
  void NotePending(int64_t time) {
    if (time != 0 && (!earliestPending || time < *earliestPending)) earliestPending = time;
  }
};

int64_t NextWakeUp(const tag_TbAutoSet& set, const WalkNotes& notes, int64_t now) {
  if (notes.failures > 0) {
    const int64_t soonest = std::min(notes.earliestDelist.value_or(now + kRetryWithin), now + kRetryWithin);
    return std::max(soonest + kWakeMargin, now + kRetryNotBefore);
  }
  if (notes.earliestPending) return *notes.earliestPending + kWakeMargin;
  return set.items.empty() ? 0 : now + kIdleWake;
}

}  // namespace

std::unique_ptr<tag_TbAutoSet> BuildAutoSet(CPlugTaobao& link, AbortHandle abort) {
  const tag_Preferences settings = GetPreferences();
  const AutoOffsets offsets{settings.TbAutoUpload, settings.TbAutoShopWin};
  const int64_t now = ProgramClockNow();
  auto set = std::make_unique<tag_TbAutoSet>();
  set->builtAt = now;
  set->nextWakeUp = now;
  set->rebuildTime = now + settings.TbGetRefresh;
  const int64_t limit = now + settings.TbGetLimit;

  // The listing comes ordered by delist time, so the first item beyond the limit ends it.
  size_t read = 0;
  for (int32_t page = 1;; ++page) {
    int32_t total = 0;
    std::vector<tag_GoodsItem> items;
    if (!link.GetItemsOnsale(total, page, abort, items)) break;
    for (const tag_GoodsItem& item : items) {
      const int64_t delistTime = ParseDateTimeToTime(item.delistTime);
      if (delistTime > limit) return set;
      // Without a delist time every action would be due at once, at every run.
      if (delistTime == 0) continue;
      auto task = std::make_unique<tag_TbAutoItem>();
      task->num_iid = item.numIid;
      task->title = item.title;
      task->quantity = item.num;
      ScheduleFrom(*task, delistTime, offsets);
      set->items.push_back(std::move(task));
    }
    read += items.size();
    if (items.empty() || total <= 0 || read >= static_cast<size_t>(total)) break;
  }
  return set;
}

CPlugTaobao::ListTimes ScheduleAutoItem(tag_TbAutoItem& task, CPlugTaobao& link) {
  CPlugTaobao::ListTimes times = link.GetListTimes(task.num_iid).value_or(CPlugTaobao::ListTimes{});
  const int64_t delistTime = ParseDateTimeToTime(times.delistTime);
  if (delistTime == 0) {
    // Scheduling from 0 would make both actions due at once, again and again.
    task.parked = true;
    return times;
  }
  task.state &= ~kAllStateBits;
  task.relistResult = 0;
  task.showcaseResult = 0;
  task.relistError.clear();
  task.showcaseError.clear();
  ScheduleFrom(task, delistTime, CurrentAutoOffsets());
  return times;
}

void RunAutoItems(tag_TbAutoSet& set, CPlugTaobao& link, IAutoTaskView* view, AbortHandle abort,
                  const RelistOutcome& outcome) {
  const bool viaWeb = GetPreferences().web_shopwin != 0;
  const int64_t now = ProgramClockNow();
  WalkNotes notes;
  for (const std::unique_ptr<tag_TbAutoItem>& owned : set.items) {
    if (IsAbortSet(abort)) return;
    tag_TbAutoItem& task = *owned;
    if (task.parked) continue;
    notes.NoteDelist(task.delistTime);
    bool tried = false;

    if (!(task.state & kAutoRelistDone)) {
      if (task.relistTime == 0 || task.relistTime > now) {
        notes.NotePending(task.relistTime);
      } else {
        tried = true;
        if (!Relist(task, link, viaWeb, abort, outcome)) ++notes.failures;
      }
    }

    if (!task.parked && !(task.state & kAutoShowcaseDone) && !IsAbortSet(abort)) {
      if (task.showcaseTime == 0 || task.showcaseTime > now) {
        notes.NotePending(task.showcaseTime);
      } else {
        tried = true;
        if (!Recommend(task, link, viaWeb, abort)) ++notes.failures;
      }
    }

    if (tried && view) view->UpdateAutoTaskRow(task);
  }
  if (IsAbortSet(abort)) return;
  set.nextWakeUp = NextWakeUp(set, notes, ProgramClockNow());
}
