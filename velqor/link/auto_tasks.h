#pragma once
// Scheduled re-listing and shop window. Shortly before an on-sale item's delist time the manager
// thread can list it again (cancel its shop-window place, delist it, list it at once: a new
// listing period) and put it into the shop window. Each action is timed by an offset in seconds
// from the delist time, -1 when the action is off: the settings "TbAutoUpload" (re-listing) and
// "TbAutoShopWin" (shop window).
//
// Everything here but the offset setters runs on the manager thread; times are program-clock
// seconds (program_clock.h).
//
// A re-listing is a pair: once the delisting has gone out, the listing follows even when the
// abort event is set meanwhile, so that no item is left off sale. An abort that comes before
// the delisting leaves the item on sale and the re-listing pending.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "shared/abort_handle.h"
#include "shared/tstring.h"
#include "velqor/link/plug_taobao.h"


// Bits of tag_TbAutoItem::state.
inline constexpr uint32_t kAutoRelistDone = 0x01;
inline constexpr uint32_t kAutoShowcaseDone = 0x02;
inline constexpr uint32_t kAutoRelistSucceeded = 0x10;
inline constexpr uint32_t kAutoShowcaseSucceeded = 0x20;
inline constexpr uint32_t kAutoRelistFailed = 0x40;
inline constexpr uint32_t kAutoShowcaseFailed = 0x80;

// One task: an on-sale item with its two timed actions.
struct tag_TbAutoItem {
  int64_t num_iid = 0;
  tstring title;
  int64_t delistTime = 0;     // the item's delist time (local time converted)
  uint32_t state = 0;
  int64_t relistTime = 0;     // delist time + re-listing offset; 0 when re-listing is off
  int64_t showcaseTime = 0;   // delist time + shop-window offset; 0 when off
  int32_t relistResult = 0;
  int32_t showcaseResult = 0;
  tstring relistError;
  tstring showcaseError;
  int32_t quantity = 0;       // the item's num, listed again with it
  // The new delist time after a re-listing could not be read: the task keeps what it shows and
  // is left alone (neither run nor waited for) until the set is rebuilt.
  bool parked = false;
};

// Told where a re-listing left the shop's item, so that the local record of it shows what the
// shop holds: on sale, with the new listing period's list and delist times (empty when they could
// not be read), after a re-listing that succeeded; off sale (no times) when the listing failed
// after the delisting went out. Called on the manager thread.
using RelistOutcome =
    std::function<void(int64_t numIid, bool onSale, tstring_view listTime, tstring_view delistTime)>;

// The tasks of the logged-in shop's on-sale items, in the order of their delist times.
struct tag_TbAutoSet {
  int64_t builtAt = 0;
  int64_t nextWakeUp = 0;     // 0: unset, the set waits for its rebuild
  int64_t rebuildTime = 0;
  std::vector<std::unique_ptr<tag_TbAutoItem>> items;
};

// The goods list's task view. The manager thread calls it from its own thread; an implementation
// copies what it shows before it returns (the set changes and is freed on the manager thread).
class IAutoTaskView {
 public:
  // Refills the task view from the set; null empties it.
  virtual void FillAutoTaskReport(const tag_TbAutoSet* set) = 0;
  // Redraws one task's row.
  virtual void UpdateAutoTaskRow(const tag_TbAutoItem& task) = 0;

 protected:
  ~IAutoTaskView() = default;
};

// The two offsets as the settings hold them now.
struct AutoOffsets {
  int32_t relist = -1;
  int32_t showcase = -1;
};
AutoOffsets CurrentAutoOffsets();

// A new task set from the on-sale items, in the listing's order, up to the first item whose
// delist time lies beyond "TbGetLimit" from now; used until "TbGetRefresh" from now. Items
// whose delist time cannot be read get no task. Never null.
std::unique_ptr<tag_TbAutoSet> BuildAutoSet(CPlugTaobao& link, AbortHandle abort);
// Performs the due actions of the set and sets its next wake-up: 0 when the set holds no task
// (it waits for its rebuild); after a failed action at least a minute away. A set abort event
// ends the walk at once and leaves the wake-up as it was. `view` and `outcome` may be empty.
void RunAutoItems(tag_TbAutoSet& set, CPlugTaobao& link, IAutoTaskView* view, AbortHandle abort,
                  const RelistOutcome& outcome = {});
// Fetches the task's delist time afresh and schedules both actions again from it (state bits,
// results and error texts cleared). When the time cannot be read the task is parked instead.
// Returns the item's list and delist times as read; empty ones when they could not be.
CPlugTaobao::ListTimes ScheduleAutoItem(tag_TbAutoItem& task, CPlugTaobao& link);

// The offset setters' rules: the coupled other offset changes first, then the offset is set;
// each change is saved. Unless `internal`: a re-listing offset of -1800 moves a later shop
// window (or one that is off) to -3600, -900 moves a later one to -1800; a shop-window offset
// of -900 sets a re-listing offset of -900 or earlier to 0, and -1800 moves a re-listing offset
// of -1800 to -900. Returns the flags of the manager thread's message 0x3602 to post (bit 0:
// the re-listing offset changed, bit 1: the shop-window offset changed).
int ApplyAutoListOffset(int32_t offset, bool internal);
int ApplyAutoShowcaseOffset(int32_t offset, bool internal);
