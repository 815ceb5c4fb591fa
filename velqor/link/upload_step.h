#pragma once
// The manager thread's half of the upload queue: one step per turn takes the head entry of the
// logged-in account's queue, publishes the record (or only puts it on sale) through the service
// link and moves the record to its next upload state. Also the cleaning of a record's shop
// directories before an upload, and the description saved through the HTML builder.
//
// The step holds the account's queue lock only for list operations. While the service call runs
// the entry stays in the queue marked busy, so the store waits before it frees or replaces the
// record; the step takes the entry off by identity when it is done with the record.
#include <cstdint>

#include "shared/abort_handle.h"
#include "shared/tstring.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/store/accounts.h"
#include "velqor/store/upload_states.h"

class CGoodsStore;

class CUploadStep {
 public:
  // The objects outlive the step (the manager owns them all). `store` writes the record once its
  // upload ended.
  CUploadStep(CAccountStore& accounts, CUploadQueue& queue, CPlugTaobao& link, CGoodsStore& store)
      : accounts_(accounts), queue_(queue), link_(link), store_(store) {}
  CUploadStep(const CUploadStep&) = delete;
  CUploadStep& operator=(const CUploadStep&) = delete;

  // One step on the account's queue, which must be the logged-in account's (`loggedIn`; only
  // that session may publish the account's goods). The status bar tells what is worked and how
  // it ended. `abort` stops the service calls. False when nothing was worked: another account,
  // an empty queue, or a head entry not yet due (moved to the tail).
  bool UploadNext(tag_TbUser& account, const tag_TbUser* loggedIn, AbortHandle abort);
  // Applies a result to the entry's record: success fetches the list and delist times and gives
  // state 4; a failure gives 5 for a listing, else 3 (from 2) or 8 (from 7), or, for an entry
  // cancelled while it was worked, 1 or 6 as the cancel would have. The record's row is redrawn.
  void FinishUpload(tag_TbUser& account, tag_UploadGoods& entry, bool ok);

 private:
  void ShowStatus(tstring_view text);

  CAccountStore& accounts_;
  CUploadQueue& queue_;
  CPlugTaobao& link_;
  CGoodsStore& store_;
};

// Keeps only the pieces of the record's `seller_cids` (comma-separated shop-directory ids) that
// are directories of the account's shop-directory tree, each followed by ",". The record is
// changed and stamped only when a piece was dropped. Nothing without an account, without
// `seller_cids`, or when the account has no directories to check against (its table was never
// downloaded, cannot be read, or holds none).
void DropUnknownSellerCids(tag_TbGoods& record, const tag_TbUser* account);

// The HTML builder's save: the current account's record whose num_iid number is `id` gets `html`
// as its description (loaded and changed). With `save` the description file is written, state 3
// becomes 1 and states 4, 5 and 8 become 6 (counted and shown), and the record's row is redrawn.
// Nothing without a current account or such a record.
void SaveDescriptionHtml(CAccountStore& accounts, CUploadQueue& queue, int64_t id, tstring_view html, bool save);
