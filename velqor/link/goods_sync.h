#pragma once
// CGoodsSyncState: brings the listing state (`approve_status`) of the current account's goods in
// line with the marketplace. A list thread lists the shop's items on sale, in stock and irregular;
// each listed item that the account holds becomes on sale or in stock locally. Only a listing
// that came through complete (no failed page, no cancel) also clears the state of the account's
// goods on the marketplace that no listing named.
//
// CRefreshTbGoods: the goods list's refresh job, which has nothing to do.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/event.h"
#include "platform/semaphore.h"
#include "velqor/foundation/wait.h"
#include "velqor/link/goods_downloader.h"
#include "velqor/link/goods_item.h"

class CGoodsSyncState final : public IWaitEngine {
 public:
  static constexpr char16_t kListThreadName[] = u"SyncState::ListProc";

  explicit CGoodsSyncState(const DownloadStore& store);
  ~CGoodsSyncState() override;
  CGoodsSyncState(const CGoodsSyncState&) = delete;
  CGoodsSyncState& operator=(const CGoodsSyncState&) = delete;

  // Takes the snapshot of the current account's goods ids; that account is the one synchronised.
  void OnInit(IWait& wait) override;
  // Runs the list thread and shows its progress; on cancel the list thread is stopped and waited
  // for before the job goes on.
  void Run(IWait& wait, platform::Event& stop) override;

  int32_t Handled() const { return handled_.load(); }
  int32_t Total() const { return total_.load(); }
  // Whether every state was listed to its end.
  bool ListingComplete() const { return complete_.load(); }

 private:
  struct Entry {
    int64_t id = 0;
    // Where the account's list held the record when the snapshot was taken: most often it is
    // still there, and a look there spares a walk over the whole list for each listed item.
    size_t position = 0;
    bool matched = false;
  };

  static int32_t ListProc(void* parameter);
  // The listed item's goods, when the account holds them, take its listing state.
  void Apply(const tag_GoodsItem& reference);
  // The goods on the marketplace that no listing named lose their listing state.
  void ClearUnmatched();
  bool TargetIsCurrent() const;

  DownloadStore store_;
  tag_TbUser* target_ = nullptr;
  std::vector<Entry> snapshot_;  // by id; written by the list thread only while it runs
  std::shared_ptr<platform::Event> listStop_;
  platform::Semaphore signal_;  // one count when the total is known, one per listed reference
  std::atomic<int32_t> handled_{0};
  std::atomic<int32_t> total_{0};
  std::atomic<bool> complete_{false};
};

class CRefreshTbGoods final : public IWaitEngine {
 public:
  void OnInit(IWait& wait) override { wait.EnableCancel(false); }
  void Run(IWait&, platform::Event&) override {}
};
