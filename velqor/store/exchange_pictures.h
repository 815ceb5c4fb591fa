#pragma once
// Pictures leaving the store: copies of the picture folder's files beside an exchange file (as
// "<id>.tbi") or in a folder the user chose (as "<id>.jpg"), and the job that exports the item
// pictures of selected records.
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/goods_record.h"

struct tag_TbUser;

// Copies the picture "<id>.jpg" of the picture folder into `folder` as "<id><extension>",
// replacing a file of that name. False when the id is no picture id or the copy failed.
bool CopyStorePicture(tstring_view id, tstring_view folder, tstring_view extension);

// Copies every item picture of the records as "<id>.jpg" into a folder; property pictures stay.
// A picture that cannot be copied is skipped.
class CTbImageExport final : public CWaitObject {
 public:
  // The records stay the store's and must outlive the job; `account` is the one whose upload
  // queue holds their entries (null: none), kept off them while the job reads them.
  explicit CTbImageExport(std::vector<tag_TbGoods*> records, tag_TbUser* account = nullptr)
      : records_(std::move(records)), account_(account) {}

  bool HasRecords() const { return !records_.empty(); }
  void SetFolder(tstring folder) { folder_ = std::move(folder); }

  void Run(IWait& wait, platform::Event& stop) override;
  // The pictures copied into the folder, and those that could not be.
  int Copied() const { return copied_; }
  int NotCopied() const { return notCopied_; }

 private:
  std::vector<tag_TbGoods*> records_;
  tag_TbUser* account_;
  tstring folder_;
  int copied_ = 0;
  int notCopied_ = 0;
};
