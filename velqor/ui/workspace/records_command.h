#pragma once
// A command of the goods list over many records (the checked rows), run on the user-interface
// thread a slice at a time (ISlicedWork): 100,000 checked rows never hold the window for longer
// than a slice. Each record is looked up in its account's list when its turn comes, so a record
// that left meanwhile is passed over; the command acts on the others without any lock held. The
// rows a slice redraws through the feed are applied together once the slice is done, and the
// progress bar counts the records.
#include <functional>
#include <vector>

#include "velqor/foundation/wait.h"
#include "velqor/store/listed_records.h"

class CGoodsListFeed;

class CRecordsCommand final : public ISlicedWork {
 public:
  // What the command does to one record that is still listed.
  using Act = std::function<void(tag_TbGoods& record)>;

  // The records of `account` by their rows' keys, in the order the command takes them; `feed`
  // (may be null) gathers the rows each slice redraws.
  CRecordsCommand(tag_TbUser& account, std::vector<const void*> keys, Act act, CGoodsListFeed* feed,
                  SlicePace pace = {});
  // Told the key of each record that had left the account when its turn came.
  void OnGone(std::function<void(const void* key)> gone) { gone_ = std::move(gone); }

  void OnInit(IWait& wait) override;
  bool RunSlice(IWait& wait, std::chrono::steady_clock::time_point deadline) override;

 private:
  CListedRecords listed_;
  Act act_;
  std::function<void(const void* key)> gone_;
  CGoodsListFeed* feed_;
  SlicePace pace_;
  size_t next_ = 0;
};
