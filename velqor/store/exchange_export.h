#pragma once
// The export of selected goods records to the marketplace's exchange file, with their pictures
// copied as "<id>.tbi" into the folder beside the file.
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/exchange_template.h"
#include "velqor/store/goods_record.h"

struct tag_TbUser;

class CTbOutCsv final : public CWaitObject {
 public:
  // The template and the records (in the order given; they stay the store's) must outlive the job.
  // The records are `account`'s: the job holds them while it reads them (reading fills their
  // parsed lists), so that neither the upload step nor the window changes one meanwhile; a null
  // account is for records no other thread has.
  CTbOutCsv(const tag_TbCsvTable& table, std::vector<tag_TbGoods*> records, tag_TbUser* account = nullptr)
      : table_(table), records_(std::move(records)), account_(account) {}

  // A template without columns lets no job start.
  bool HasColumns() const { return !table_.items.empty(); }
  void SetFile(tstring file) { file_ = std::move(file); }
  const tstring& File() const { return file_; }
  // True once the file was written.
  bool Written() const { return written_; }
  size_t Count() const { return records_.size(); }

  // One line per record under the template's header line. A stop before the end leaves the file
  // as it was. A file that cannot be written is reported in a message box with the system's
  // reason. When the file is not written, a picture folder the export made is removed again.
  void Run(IWait& wait, platform::Event& stop) override;

 private:
  const tag_TbCsvTable& table_;
  std::vector<tag_TbGoods*> records_;
  tag_TbUser* account_;
  tstring file_;
  bool written_ = false;
};
