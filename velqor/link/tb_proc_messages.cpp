// The manager thread's messages: how other threads post them, and what the thread does with them.
#include "platform/thread_inbox.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/tb_proc.h"

void TbProcSignals::Post(unsigned id, uintptr_t wParam, std::shared_ptr<platform::Event> done) {
  intptr_t key = 0;
  if (done) {
    std::lock_guard<std::mutex> lock(doneLock_);
    key = nextKey_++;
    done_.emplace(key, std::move(done));
  }
  inbox.Post(platform::InboxMessage{id, wParam, key});
}

std::shared_ptr<platform::Event> TbProcSignals::TakeDoneEvent(intptr_t lParam) {
  if (lParam == 0) return nullptr;
  std::lock_guard<std::mutex> lock(doneLock_);
  const auto found = done_.find(lParam);
  if (found == done_.end()) return nullptr;
  std::shared_ptr<platform::Event> done = std::move(found->second);
  done_.erase(found);
  return done;
}

void CTbProc::HandleMessage(const platform::InboxMessage& message) {
  const std::shared_ptr<platform::Event> done = signals_->TakeDoneEvent(message.lParam);
  switch (message.id) {
    case kTbMsgReached:
      break;
    case kTbMsgSessionCheckIn:
      nextSessionCheck_ = ProgramClockNow() + static_cast<int64_t>(message.wParam);
      break;
    case kTbMsgAutoChanged:
      ChangeScheduling(message.wParam, done);
      return;
    default:
      break;  // not one of the thread's messages
  }
  if (done) done->Set();
}

void CTbProc::ChangeScheduling(uintptr_t flags, const std::shared_ptr<platform::Event>& done) {
  if (flags & (kAutoRelistOffsetChanged | kAutoShowcaseOffsetChanged)) {
    // The tasks were timed from the old offsets.
    DropAutoSet();
    // Each offset flag stands at the place of its scheduling bit; only the changed ones are read.
    const unsigned changed = static_cast<unsigned>(flags & (kAutoRelistOffsetChanged | kAutoShowcaseOffsetChanged));
    schedulingBits_ = (schedulingBits_ & ~changed) | (SchedulingBitsOf(CurrentAutoOffsets()) & changed);
  } else if (flags & kAutoRefillTaskView) {
    if (flags & kAutoRefillAfterAnswer) {
      // The poster goes on at once; the view is refilled meanwhile.
      if (done) done->Set();
      FillTaskView();
      return;
    }
    FillTaskView();
  } else if (flags & kAutoDropSet) {
    DropAutoSet();
  }
  if (done) done->Set();
}
