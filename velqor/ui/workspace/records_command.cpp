/*
 * Walks the keyed records a slice at a time, resuming at next_ so that no record is taken twice. A
 * record found under the account's goods lock is acted on. A key whose record has left goes to the
 * gone callback, if one was set.
 */
#include "velqor/ui/workspace/records_command.h"

#include <mutex>
#include <optional>

#include "velqor/ui/workspace/goods_list_feed.h"

CRecordsCommand::CRecordsCommand(tag_TbUser& account, std::vector<const void*> keys, Act act, CGoodsListFeed* feed,
                                 SlicePace pace)
    : listed_(account, std::move(keys)), act_(std::move(act)), feed_(feed), pace_(pace) {}

void CRecordsCommand::OnInit(IWait& wait) {
  ISlicedWork::OnInit(wait);
  wait.SetRange(0, static_cast<int>(listed_.Count()), true);
}

bool CRecordsCommand::RunSlice(IWait& wait, std::chrono::steady_clock::time_point deadline) {
  // The slice's rows reach the list together, after it.
  std::optional<CGoodsListFeed::DeferScope> rows;
  if (feed_) rows.emplace(*feed_);
  for (size_t done = 0; next_ < listed_.Count() && pace_.GoesOn(done, deadline); ++done) {
    const size_t i = next_++;
    tag_TbGoods* record = nullptr;
    {
      // The lock is held only for the lookup, so act_ and gone_ run without it.
      std::lock_guard lock(listed_.Account().goodsLock);
      record = listed_.Find(i);
    }
    if (record) act_(*record);
    else if (gone_) gone_(listed_.Key(i));
  }
  wait.SetPos(static_cast<int>(next_));
  // Returning true ends the work once every index has been taken.
  return next_ == listed_.Count();
}
