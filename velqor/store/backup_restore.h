#pragma once
// Restoring a ".tdb" backup (backup_format.h) into the current account's store.
//
// The whole file is checked before anything is stored: the header, every frame and every length
// in it, every compressed piece, and that it holds exactly the header's "Total" frames and nothing
// after them. A file that fails any check is refused as a whole. Then each frame's goods file and
// description file are written into the current account's folders byte for byte, and the record
// read from them takes its place in the store. A record that the account already has (same
// num_iid) is replaced by the backup's in kRestoreReplaceExisting mode and kept as it is in
// kRestoreKeepExisting mode.
#include <atomic>
#include <cstdint>
#include <string>

#include "shared/tstring.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/accounts.h"
#include "velqor/store/backup_format.h"
#include "velqor/store/backup_header.h"
#include "velqor/store/goods_store.h"

// The restore modes of the goods list's two restore commands (3211 and 3212).
inline constexpr int kRestoreReplaceExisting = 1;
inline constexpr int kRestoreKeepExisting = 0;

class CTbRestore : public CWaitObject {
 public:
  using CBackupParser = ::CBackupParser;

  enum class Outcome {
    kNotRun,
    kRestored,    // every frame was handled (restored, or skipped as described below)
    kStopped,     // cancelled; records restored before stay
    kCannotOpen,  // the file could not be opened
    kRefused,     // the file failed a check: nothing was stored
    kNoAccount,   // no current account to restore into: nothing was stored
    kIncomplete,  // a record's files could not be written, or the file changed while it was read
  };

  // `mode` is kRestoreReplaceExisting or kRestoreKeepExisting. The stores outlive the job.
  CTbRestore(CAccountStore& accounts, CGoodsStore& store, int mode);

  void SetFileName(tstring_view file) { file_ = file; }
  const tstring& FileName() const { return file_; }
  int Mode() const { return mode_; }

  // Range 0 to the header's "Total" once the file passed its checks; the position is the number
  // of frames handled.
  void Run(IWait& wait, platform::Event& stop) override;

  Outcome GetOutcome() const { return outcome_.load(); }
  // Records put into the store.
  int Restored() const { return restored_.load(); }
  // Frames left out: the account's own record was kept, or the frame's goods file was empty or
  // did not read as a goods record of the frame's id.
  int Skipped() const { return skipped_.load(); }

 private:
  enum class FrameResult { kRestored, kSkipped, kFailed };

  // Walks `total` frames after the header without storing anything; kRefused, kStopped, or
  // kRestored when the file is sound.
  Outcome CheckFrames(CBackupFileReader& file, int64_t total, platform::Event& stop);
  FrameResult RestoreRecord(tag_TbUser& account, int64_t id, const std::string& goods, const std::string& desc);

  CAccountStore& accounts_;
  CGoodsStore& store_;
  const int mode_;
  tstring file_;
  BackupReadBuffers buffers_;
  std::atomic<Outcome> outcome_{Outcome::kNotRun};
  std::atomic<int> restored_{0};
  std::atomic<int> skipped_{0};
};

// Asks for the file (open dialog, filter "备份文件（*.tdb）", title "请选择备份的数据文件：", ".tdb"
// appended when missing) and runs the job under a one-bar wait dialog. 1 when the file was
// restored, 2 when the chooser was closed or the job cancelled, 0 when the job ended otherwise
// (see CTbRestore::Outcome).
int RunRestore(IFileChooser& chooser, IJobRunner& runner, CTbRestore& job);
