#pragma once
// The manager thread "CTbManager::TbProc": it keeps the marketplace session alive, keeps the
// offset between the marketplace's clock and the program clock, works the logged-in account's
// upload queue one entry per turn and runs the scheduled re-listing and shop-window tasks.
//
// A turn runs at once at the start, then whenever something arrives or 5 s have passed. Other
// threads reach the thread only through its messages and its three events; the events are
// objects of this process, each keeping the name the thread's design gives it.
//
// CTbProc is the thread's own state. The thread procedure builds one on its stack and runs
// Loop(); tests build one without a thread and drive it a turn at a time (WaitForTurn with a
// time-out of 0 handles a message posted before, RunTurn runs the turn), stepping the program
// clock themselves.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/event.h"
#include "platform/thread_inbox.h"
#include "velqor/link/auto_tasks.h"

class CTbManager;

// Messages the manager thread accepts. wParam as said; lParam: the event to set once handled
// (none for 0).
inline constexpr unsigned kTbMsgReached = 0x3600;       // sets the event: the loop is running
inline constexpr unsigned kTbMsgSessionCheckIn = 0x3601; // next session check in wParam seconds
inline constexpr unsigned kTbMsgAutoChanged = 0x3602;   // scheduling changed, flags in wParam

// Flags of kTbMsgAutoChanged.
inline constexpr uintptr_t kAutoRelistOffsetChanged = 0x1;
inline constexpr uintptr_t kAutoShowcaseOffsetChanged = 0x2;
inline constexpr uintptr_t kAutoRefillTaskView = 0x1000;
inline constexpr uintptr_t kAutoRefillAfterAnswer = 0x2000;  // with 0x1000: the event first
inline constexpr uintptr_t kAutoDropSet = 0x4000;

// What the manager and its thread share: the three events and the thread's inbox. The manager
// makes a fresh set before it starts a thread; both hold it, so whichever ends last frees it.
struct TbProcSignals {
  static constexpr char16_t kValidCookieName[] = u"tbIsValidCookie_Velqor";
  static constexpr char16_t kUploadGoodsName[] = u"tbUploadGoods_Velqor";
  static constexpr char16_t kExitName[] = u"tbProcExit_TbManager";

  // Abort the session calls (with `exit`) and the upload step; set only to stop the thread.
  platform::Event validCookie{platform::Event::Mode::kManualReset, false};
  platform::Event uploadGoods{platform::Event::Mode::kManualReset, false};
  // Ends the loop; also aborts the session check, the time fetch and the scheduled tasks.
  platform::Event exit{platform::Event::Mode::kManualReset, false};
  platform::ThreadInbox inbox;

  // Posts a message; `done` (may be null) is set once the thread has handled it. The thread owns
  // a share of the event until then, so a poster that stops waiting may let go of it.
  void Post(unsigned id, uintptr_t wParam, std::shared_ptr<platform::Event> done);
  // The event posted with a message, taken out of the keeping; null for none.
  std::shared_ptr<platform::Event> TakeDoneEvent(intptr_t lParam);

 private:
  std::mutex doneLock_;
  std::map<intptr_t, std::shared_ptr<platform::Event>> done_;
  intptr_t nextKey_ = 1;
};

class CTbProc {
 public:
  static constexpr int kTurnWaitMs = 5000;
  static constexpr int64_t kSessionCheckSeconds = 600;
  static constexpr int64_t kLoggedOutCheckSeconds = 10;
  static constexpr int64_t kTimeSyncSeconds = 21600;

  enum class TurnWait { kTurn, kExit };

  // The thread's state at its start: the first session check due at once, the first time
  // synchronisation due now, the scheduling bits from the two offset settings.
  CTbProc(CTbManager& manager, std::shared_ptr<TbProcSignals> procSignals);
  ~CTbProc();
  CTbProc(const CTbProc&) = delete;
  CTbProc& operator=(const CTbProc&) = delete;

  // The thread's loop: a turn at once, then a wait before each further turn, until the exit
  // event is set. The auto set is freed at the end.
  void Loop();
  // Waits up to `timeoutMs` for the events or a message. The first two events are reset and
  // waited on again; a message is handled (one per wait). kExit once the exit event is set.
  TurnWait WaitForTurn(int timeoutMs);
  // One message of the table.
  void HandleMessage(const platform::InboxMessage& message);
  // The session check when due, the upload step and the scheduled tasks (or the queue's
  // reminder while logged out), the time synchronisation when due. A session that a call's answer
  // refused since the last turn is checked at once, also right after this turn's upload step.
  void RunTurn();

  // Program-clock seconds of the next session check (0: none planned) and of the next time
  // synchronisation.
  int64_t NextSessionCheck() const { return nextSessionCheck_; }
  int64_t NextTimeSync() const { return nextTimeSync_; }
  // Bit 0: re-listing on; bit 1: shop window on.
  unsigned SchedulingBits() const { return schedulingBits_; }
  const tag_TbAutoSet* AutoSet() const { return autoSet_.get(); }

 private:
  void CheckSession();
  // True once when the link has seen a refused session since the last call.
  bool SessionRefusedSinceLastLook();
  void WorkQueueOrRemind();
  // The reminder of the waiting queue taken off the status bar (if it still shows there): the
  // queue emptied, or the shop is logged in.
  void ForgetQueueReminder();
  void RunScheduledTasks();
  void SynchroniseTime();
  void ChangeScheduling(uintptr_t flags, const std::shared_ptr<platform::Event>& done);
  // Drops the auto set and empties the task view.
  void DropAutoSet();
  void FillTaskView();

  CTbManager& manager_;
  const std::shared_ptr<TbProcSignals> signals_;
  int64_t nextSessionCheck_ = 1;
  uint64_t seenRefusals_ = 0;
  int64_t nextTimeSync_ = 0;
  unsigned schedulingBits_ = 0;
  std::unique_ptr<tag_TbAutoSet> autoSet_;
  tstring queueReminder_;  // the reminder last shown; empty: none
};

// The scheduling bits the offsets give: bit 0 when re-listing is on, bit 1 when the shop window is.
unsigned SchedulingBitsOf(const AutoOffsets& offsets);

// The thread procedure; `parameter` is the manager.
int32_t TbProcThreadMain(void* parameter);
