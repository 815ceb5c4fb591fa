#pragma once
// The manager thread's half of the upload queue: one step per turn takes the head entry of the
// logged-in account's queue, publishes the record (or only puts it on sale) through the service
// link and moves the record to its next upload state. Also the cleaning of a record's shop
// directories before an upload, and the description saved through the HTML builder.
//
// The step holds the account's queue lock only for list operations. While the service call runs
// the entry stays in the queue marked busy and the step works on a copy of the record: the
// listed record may be read meanwhile, or replaced by an edit, which then takes what the upload
// learned (CGoodsStore::SettleUpload); the step takes the entry off by identity when it is done.
// What must never be lost reaches the listed record and the disk on the way (upload_progress.h):
// the mark of an add before it is sent, the new item's id before anything else is asked. After
// an upload the record holds the quantities the shop answered.
#include <cstdint>
#include <functional>
#include <utility>

#include "shared/abort_handle.h"
#include "shared/tstring.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/prompt.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/store/accounts.h"
#include "velqor/store/upload_states.h"

class CGoodsStore;

class CUploadStep {
 public:
  // The marketplace's clock, seconds since 1970, as the program keeps it.
  using MarketClock = std::function<int64_t()>;
  // The objects outlive the step (the manager owns them all). `store` writes the record once its
  // upload ended. `prompt` (may be null: no box) tells what the status line alone would let go.
  // `marketClock` dates the mark of an add (new_item_way.h); without one the program clock stands
  // for the marketplace's.
  CUploadStep(CAccountStore& accounts, CUploadQueue& queue, CPlugTaobao& link, CGoodsStore& store,
              IPrompt* prompt = nullptr, MarketClock marketClock = {})
      : accounts_(accounts),
        queue_(queue),
        link_(link),
        store_(store),
        prompt_(prompt),
        marketClock_(marketClock ? std::move(marketClock) : MarketClock(&ProgramClockNow)) {}
  CUploadStep(const CUploadStep&) = delete;
  CUploadStep& operator=(const CUploadStep&) = delete;

  // One step on the account's queue, which must be the logged-in account's (`loggedIn`; only
  // that session may publish the account's goods). The status bar tells what is worked and how
  // it ended. `abort` stops the service calls; once the record is deleted the upload sends no
  // request more but for an add already on its way. A record deleted after its upload made its
  // item is told of with the item's id in a box as well. False when nothing was worked: another
  // account, an empty queue, or a head entry not yet due (moved to the tail).
  bool UploadNext(tag_TbUser& account, const tag_TbUser* loggedIn, AbortHandle abort);
  // Applies a result to the upload's copy of the entry's record: success fetches the list and
  // delist times and gives state 4 (a listing's record is on sale then); a failure gives 5 for a
  // listing, else 3 (from 2) or 8 (from 7), or, for an entry cancelled while it was worked, 1 or 6
  // as the cancel would have. The copy is stamped; the store counts it and redraws the row when it
  // puts it in place.
  void FinishUpload(tag_TbUser& account, tag_UploadGoods& entry, tag_TbGoods& record, bool ok);

 private:
  void ShowStatus(tstring_view text);

  CAccountStore& accounts_;
  CUploadQueue& queue_;
  CPlugTaobao& link_;
  CGoodsStore& store_;
  IPrompt* prompt_;
  const MarketClock marketClock_;
};

// Keeps only the pieces of the record's `seller_cids` (comma-separated shop-directory ids) that
// are directories of the account's shop-directory tree, each followed by ",". The record is
// changed and stamped only when a piece was dropped. Nothing without an account, without
// `seller_cids`, or when the account has no directories to check against (its table was never
// downloaded, cannot be read, or holds none).
void DropUnknownSellerCids(tag_TbGoods& record, const tag_TbUser* account);

// The HTML builder's save: the current account's record whose num_iid number is `id` (or that
// took a marketplace id in place of that local one) gets `html` as its description (loaded and
// changed). With `save` state 3 becomes 1 and states 4, 5 and 8 become 6 (counted and shown), the
// record's files are written (a failure is told, and the record stays unsaved so that a later
// save writes it) and its row is redrawn. A record being uploaded is not changed under the
// upload: the change takes its place as an edit would (CGoodsStore::StoreGoods), written at once
// and uploaded after that upload; an upload that ends meanwhile changes nothing of that.
enum class DescriptionSave {
  kSaved,
  kNoRecord,     // no current account, or it has no such record
  kNotWritten,   // changed, but the files could not be written (told)
  kHeldByJob,    // a job changes the record now: nothing changed
};
DescriptionSave SaveDescriptionHtml(CAccountStore& accounts, CUploadQueue& queue, CGoodsStore& store, int64_t id,
                                    tstring_view html, bool save);
