#include "velqor/link/goods_sync.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/format.h"
#include "velqor/foundation/threads.h"
#include "velqor/link/goods_downloader_lists.h"
#include "velqor/store/goods_store.h"

CGoodsSyncState::CGoodsSyncState(const DownloadStore& store) : store_(store) {}

CGoodsSyncState::~CGoodsSyncState() = default;

void CGoodsSyncState::OnInit(IWait& wait) {
  wait.SetText(u"正在检索宝贝列表，请稍候……");
  wait.SetRange(0, 10000, true);
  target_ = store_.accounts.Current();
  snapshot_.clear();
  if (!target_) return;
  {
    std::lock_guard<std::mutex> lock(target_->goodsLock);
    snapshot_.reserve(target_->goods.size());
    for (size_t i = 0; i < target_->goods.size(); ++i)
      snapshot_.push_back(Entry{target_->goods[i]->numIidNumber, i, false});
  }
  // By id, each once: the first record of an id is the one a walk over the list finds.
  const auto byId = [](const Entry& a, const Entry& b) { return a.id < b.id; };
  std::stable_sort(snapshot_.begin(), snapshot_.end(), byId);
  snapshot_.erase(std::unique(snapshot_.begin(), snapshot_.end(),
                              [](const Entry& a, const Entry& b) { return a.id == b.id; }),
                  snapshot_.end());
}

void CGoodsSyncState::Run(IWait& wait, platform::Event& stop) {
  std::unique_ptr<CEvtThread> thread(CEvtThread::Create(&ListProc, this, tstring(kListThreadName), false));
  if (!thread) return;
  listStop_ = thread->SharedExitEvent();
  const std::shared_ptr<platform::Event> ended = thread->EndedEvent();
  thread->Resume();

  // The first signal is the total; the list thread may have handled references by the time it
  // is seen, so the count alone cannot tell it.
  bool totalShown = false;
  while (!stop.IsSet()) {
    const int index = platform::Event::WaitAny({signal_.Ready(), ended.get(), &stop}, platform::kInfinite);
    if (index != 0) break;
    if (!signal_.TryAcquire()) continue;
    const int32_t handled = handled_.load();
    const int32_t total = total_.load();
    if (!totalShown) {
      totalShown = true;
      wait.SetText(platform::Format(u"共找到%d件商品，正在下载数据……", total));
      wait.SetRange(0, total, true);
    } else {
      wait.SetText(platform::Format(u"共找到%d件商品，当前正在同步第%d件", total, handled));
      wait.SetPos(handled);
    }
  }

  // The list thread works on this job: it ends before the job goes on, also after a cancel.
  thread->SignalExit();
  thread->CloseHandles();
  if (complete_.load() && !stop.IsSet()) ClearUnmatched();
  snapshot_.clear();
}

int32_t CGoodsSyncState::ListProc(void* parameter) {
  CGoodsSyncState& job = *static_cast<CGoodsSyncState*>(parameter);
  static constexpr std::array<int32_t, 3> kStates{kListOnSale, kListInStock, kListIrregular};
  const OwnListingSink sink{
      [&job](int32_t total) {
        job.total_.store(total);
        job.signal_.Release();
      },
      [&job](std::vector<tag_GoodsItem>& references) {
        for (const tag_GoodsItem& reference : references) {
          job.Apply(reference);
          job.handled_.fetch_add(1);
          job.signal_.Release();
        }
        references.clear();
      }};
  job.complete_.store(ListOwnGoods(job.store_.link, kStates, *job.listStop_, sink));
  return 0;
}

bool CGoodsSyncState::TargetIsCurrent() const { return target_ && store_.accounts.Current() == target_; }

void CGoodsSyncState::Apply(const tag_GoodsItem& reference) {
  const auto entry = std::lower_bound(snapshot_.begin(), snapshot_.end(), reference.numIid,
                                      [](const Entry& e, int64_t id) { return e.id < id; });
  if (entry == snapshot_.end() || entry->id != reference.numIid || entry->matched) return;
  entry->matched = true;
  if (!TargetIsCurrent()) return;
  // Looked up and changed under the goods lock, so that the record cannot be freed meanwhile.
  std::lock_guard<std::mutex> lock(target_->goodsLock);
  tag_TbGoods* goods = FindGoodsLocked(*target_, reference.numIid, entry->position);
  if (!goods) return;
  if (ShowsShopListing(*goods, reference.onSale)) return;
  if (reference.onSale) store_.goods.SetGoodsOnsale(*goods);
  else store_.goods.SetGoodsInstock(*goods);
}

void CGoodsSyncState::ClearUnmatched() {
  if (!TargetIsCurrent()) return;
  std::lock_guard<std::mutex> lock(target_->goodsLock);
  for (const Entry& entry : snapshot_) {
    if (entry.matched) continue;
    tag_TbGoods* goods = FindGoodsLocked(*target_, entry.id, entry.position);
    // Goods not yet on the marketplace keep the state they are to be listed in.
    if (goods && (goods->s_flags & kGoodsOnMarketplace) && !goods->approve_status.empty())
      store_.goods.ClearGoodsApprove(*goods);
  }
}
