// The manager thread's loop and its turn.
#include "velqor/link/tb_proc.h"

#include <cerrno>

#include "platform/format.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/tb_manager.h"
#include "velqor/link/upload_step.h"

namespace {

constexpr char16_t kQueueWaitsText[] = u"队列中有%d条待上传记录，请登录淘宝网！";

// The order of the wait: the two abort events, the exit event, then the inbox.
enum WaitIndex { kValidCookieSet = 0, kUploadGoodsSet = 1, kExitSet = 2, kMessageReady = 3 };

}  // namespace

unsigned SchedulingBitsOf(const AutoOffsets& offsets) {
  return (offsets.relist != -1 ? 0x1u : 0u) | (offsets.showcase != -1 ? 0x2u : 0u);
}

namespace {

}  // namespace

CTbProc::CTbProc(CTbManager& manager, std::shared_ptr<TbProcSignals> signals)
    : manager_(manager),
      signals_(std::move(signals)),
      nextTimeSync_(ProgramClockNow()),
      schedulingBits_(SchedulingBitsOf(CurrentAutoOffsets())) {}

CTbProc::~CTbProc() = default;

void CTbProc::Loop() {
  bool firstTurn = true;
  for (;;) {
    if (!firstTurn && WaitForTurn(kTurnWaitMs) == TurnWait::kExit) break;
    firstTurn = false;
    RunTurn();
  }
  autoSet_.reset();
}

CTbProc::TurnWait CTbProc::WaitForTurn(int timeoutMs) {
  for (;;) {
    const int result = platform::Event::WaitAny(
        {&signals_->validCookie, &signals_->uploadGoods, &signals_->exit, &signals_->inbox.ready()}, timeoutMs);
    switch (result) {
      case kValidCookieSet:
        signals_->validCookie.Reset();
        continue;
      case kUploadGoodsSet:
        signals_->uploadGoods.Reset();
        continue;
      case kExitSet:
        return TurnWait::kExit;
      case kMessageReady:
        if (const std::optional<platform::InboxMessage> message = signals_->inbox.Take()) HandleMessage(*message);
        return TurnWait::kTurn;
      case platform::kWaitTimeout:
        return TurnWait::kTurn;
      default:
        WriteLog(u"gl:up 无效的返回值 0x%08x [%d]", static_cast<uint32_t>(result), errno);
        return TurnWait::kExit;
    }
  }
}

void CTbProc::RunTurn() {
  const bool refused = SessionRefusedSinceLastLook();
  if (refused || (nextSessionCheck_ != 0 && ProgramClockNow() >= nextSessionCheck_)) CheckSession();
  if (!signals_->exit.IsSet()) WorkQueueOrRemind();
  // The upload may just have been refused for the session: renewed (or logged out) now.
  if (SessionRefusedSinceLastLook() && !signals_->exit.IsSet()) CheckSession();
  if (ProgramClockNow() >= nextTimeSync_) SynchroniseTime();
}

bool CTbProc::SessionRefusedSinceLastLook() {
  CPlugTaobao* link = manager_.Link();
  if (!link) return false;
  const uint64_t refusals = link->SessionRefusals();
  if (refusals == seenRefusals_) return false;
  seenRefusals_ = refusals;
  return true;
}

void CTbProc::CheckSession() {
  if (!manager_.IsLoggedIn()) {
    nextSessionCheck_ = ProgramClockNow() + kLoggedOutCheckSeconds;
    return;
  }
  CPlugTaobao* link = manager_.Link();
  IPelmora2* service = link ? link->Service() : nullptr;
  platform::Event* abort = &signals_->exit;
  if ((service && service->RefreshSession(abort) == 0) || (link && link->Relogin(abort))) {
    nextSessionCheck_ = ProgramClockNow() + kSessionCheckSeconds;
    return;
  }
  // A check cut short because the thread is ending says nothing about the session.
  if (signals_->exit.IsSet()) return;
  manager_.MarkLoggedOut();
  DropAutoSet();
  nextSessionCheck_ = ProgramClockNow() + kLoggedOutCheckSeconds;
}

void CTbProc::WorkQueueOrRemind() {
  if (manager_.IsLoggedIn()) {
    // Only the logged-in shop's queue can be published, whichever account the workspace shows.
    CUploadStep* step = manager_.UploadStep();
    tag_TbUser* loggedIn = manager_.LoggedInAccount();
    ForgetQueueReminder();
    if (loggedIn && step) step->UploadNext(*loggedIn, loggedIn, &signals_->uploadGoods);
    if (schedulingBits_ != 0) RunScheduledTasks();
    return;
  }
  // The tasks belong to the shop that was logged in; the next log-in may be another one.
  if (autoSet_) DropAutoSet();
  tag_TbUser* current = manager_.Accounts().Current();
  const int waiting = current ? CUploadQueue::QueueLength(*current) : 0;
  if (waiting == 0) {
    ForgetQueueReminder();
    return;
  }
  queueReminder_ = platform::Format(kQueueWaitsText, waiting);
  manager_.SetStatusText(queueReminder_);
}

void CTbProc::ForgetQueueReminder() {
  if (queueReminder_.empty()) return;
  manager_.ClearStatusText(queueReminder_);
  queueReminder_.clear();
}

void CTbProc::RunScheduledTasks() {
  CPlugTaobao* link = manager_.Link();
  if (!link) return;
  if (!autoSet_) {
    autoSet_ = BuildAutoSet(*link, &signals_->exit);
    if (!autoSet_) return;
  }
  FillTaskView();
  // The tasks are the logged-in shop's items: its records show where a re-listing left them.
  const auto relisted = [this](int64_t numIid, bool onSale, tstring_view listTime, tstring_view delistTime) {
    if (tag_TbUser* account = manager_.LoggedInAccount())
      manager_.Goods().SetItemListingState(*account, numIid, onSale, listTime, delistTime);
  };
  if (autoSet_->nextWakeUp != 0 && ProgramClockNow() >= autoSet_->nextWakeUp)
    RunAutoItems(*autoSet_, *link, manager_.TaskView(), &signals_->exit, relisted);
  // Built again next turn.
  if (ProgramClockNow() >= autoSet_->rebuildTime) autoSet_.reset();
}

void CTbProc::SynchroniseTime() {
  CPlugTaobao* link = manager_.Link();
  IPelmora2* service = link ? link->Service() : nullptr;
  if (!service) return;
  int64_t marketTime = 0;
  // A failed fetch is tried again next turn.
  if (service->GetServerTime(&marketTime, &signals_->exit) != 0) return;
  const int64_t now = ProgramClockNow();
  manager_.KeepTimeOffset(marketTime - now);
  nextTimeSync_ = now + kTimeSyncSeconds;
}

void CTbProc::DropAutoSet() {
  autoSet_.reset();
  if (IAutoTaskView* view = manager_.TaskView()) view->FillAutoTaskReport(nullptr);
}

void CTbProc::FillTaskView() {
  if (IAutoTaskView* view = manager_.TaskView()) view->FillAutoTaskReport(autoSet_.get());
}

int32_t TbProcThreadMain(void* parameter) {
  CTbManager& manager = *static_cast<CTbManager*>(parameter);
  CTbProc proc(manager, manager.ProcSignals());
  proc.Loop();
  return 0;
}
