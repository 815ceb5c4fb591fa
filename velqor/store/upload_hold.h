#pragma once
// Keeps the manager thread's upload step off records that a job changes in place. A batch job
// changes the store's own records (not copies) on its worker thread, while the manager thread
// may publish a queued one of them: the job first waits until no entry of its records is being
// uploaded (as the store waits before it replaces a record), then holds them, and the upload step
// passes over held records until the hold ends. Entries stay in the queue meanwhile. The window
// thread holds a record the same way, without waiting, for the moment it changes it in place.
#include <vector>

#include "platform/event.h"

struct tag_TbGoods;
struct tag_TbUser;

class CUploadHold {
 public:
  // Waits until no entry of the records in the account's queue is busy, then holds them. The
  // wait gives up when `stop` is set (nothing is held then). A null account holds nothing and
  // counts as held: there is no queue to keep off.
  CUploadHold(tag_TbUser* account, std::vector<const tag_TbGoods*> records, const platform::Event* stop);
  // Without waiting, for the thread that changes the records where they live (the window's): holds
  // them only when none is being uploaded or held by another hand; Held() tells whether it did.
  struct NoWait {};
  CUploadHold(tag_TbUser* account, std::vector<const tag_TbGoods*> records, NoWait);
  // Ends the hold and lets the upload step at the records again.
  ~CUploadHold();
  CUploadHold(const CUploadHold&) = delete;
  CUploadHold& operator=(const CUploadHold&) = delete;

  // False when the wait was given up.
  bool Held() const { return held_; }

 private:
  tag_TbUser* account_;
  std::vector<const tag_TbGoods*> records_;
  bool held_ = false;
};
