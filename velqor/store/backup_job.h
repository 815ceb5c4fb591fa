#pragma once
// Backing up goods records into one ".tdb" file (backup_format.h): per record its goods file and
// description file exactly as they are on disk.
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/goods_record.h"

class CTbBackup : public CWaitObject {
 public:
  enum class Outcome {
    kNotRun,
    kWritten,         // the file holds every record
    kStopped,         // cancelled: nothing was written, an old file stays as it was
    kRecordUnreadable,  // a record's file exists but could not be read: nothing was written
    kWriteFailed,     // the backup file could not be written
  };

  // Takes each record's id and file names now, on the calling thread, so the job never touches
  // the records while it runs. The records stay the store's.
  explicit CTbBackup(const std::vector<tag_TbGoods*>& records);

  void SetFileName(tstring_view file) { file_ = file; }
  const tstring& FileName() const { return file_; }
  Outcome GetOutcome() const { return outcome_.load(); }

  // Range 0 to records + 1; the position is the number of records done. The whole file is made
  // in memory and replaces an old file in one step, or is not written at all.
  void Run(IWait& wait, platform::Event& stop) override;

 private:
  struct Entry {
    int64_t id = 0;
    std::optional<tstring> goodsFile;  // none: the record has no files
    std::optional<tstring> descFile;
  };

  tstring file_;
  std::vector<Entry> entries_;
  std::vector<unsigned char> compressBuffer_;
  std::atomic<Outcome> outcome_{Outcome::kNotRun};
};

// Asks for the file (save dialog, filter "备份文件（*.tdb）", ".tdb" appended when missing; an
// existing file is replaced without asking) and runs the job under a one-bar wait dialog. 1 when
// the file was written, 2 when the chooser was closed or the job cancelled, 0 when the job ended
// without writing the file.
int RunBackup(IFileChooser& chooser, IJobRunner& runner, CTbBackup& job);
