/*
 * Backs up goods records into one file. The constructor copies each record's id and file paths.
 * Run reads those files, appends the header and one frame per record to an in-memory string, and
 * writes the whole string at the end. RunBackup sets the file name before it runs the job under a
 * wait dialog, and compressBuffer_ is reused by every block.
 */
#include "velqor/store/backup_job.h"

#include <string>

#include "platform/atomic_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/text_files.h"
#include "velqor/store/backup_format.h"
#include "velqor/store/backup_header.h"
#include "velqor/store/goods_file.h"

namespace {

// The file's bytes; empty for no file name or a missing file. Nothing when the file exists but
// cannot be read: a backup that silently lacked it would restore an empty record.
std::optional<std::string> ReadRecordFile(const std::optional<tstring>& path) {
  // A record without file paths is backed up with empty blocks rather than failing the backup.
  if (!path) return std::string();
  platform::ReadFailure why = platform::ReadFailure::kNone;
  std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(*path), &why);
  if (bytes) return bytes;
  // Only a missing file counts as empty; any other read failure ends the whole backup.
  if (why == platform::ReadFailure::kMissing) return std::string();
  return std::nullopt;
}

}  // namespace

CTbBackup::CTbBackup(const std::vector<tag_TbGoods*>& records) {
  entries_.reserve(records.size());
  for (const tag_TbGoods* record : records) {
    // Null records are left out, so the header's count covers only the records kept.
    if (!record) continue;
    entries_.push_back(Entry{record->numIidNumber, GoodsFilePath(*record), GoodsDescPath(*record)});
  }
}

void CTbBackup::Run(IWait& wait, platform::Event& stop) {
  const int count = int(entries_.size());
  // There are count + 1 steps: one per record, and a last one for writing the file.
  wait.SetRange(0, count + 1, true);

  std::string out;
  AppendBackupBlock(out, kBackupHeaderTag, BuildBackupHeader(count, ProgramClockNow()), compressBuffer_);
  for (int i = 0; i < count; ++i) {
    // Stop is checked before each record and once more before the write, so a cancel never leaves
    // a partial file.
    if (stop.IsSet()) {
      outcome_ = Outcome::kStopped;
      return;
    }
    const Entry& entry = entries_[size_t(i)];
    const std::optional<std::string> goods = ReadRecordFile(entry.goodsFile);
    const std::optional<std::string> desc = ReadRecordFile(entry.descFile);
    if (!goods || !desc) {
      outcome_ = Outcome::kRecordUnreadable;
      return;
    }
    AppendBackupU32(out, kBackupFrameStartTag);
    AppendBackupI64(out, entry.id);
    AppendBackupBlock(out, kBackupGoodsTag, *goods, compressBuffer_);
    AppendBackupBlock(out, kBackupDescTag, *desc, compressBuffer_);
    AppendBackupU32(out, kBackupFrameEndTag);
    wait.SetPos(i + 1);
  }
  if (stop.IsSet()) {
    outcome_ = Outcome::kStopped;
    return;
  }
  // The whole backup goes to WriteWholeFile at once, and the progress bar reaches its end even
  // when the write failed.
  outcome_ = WriteWholeFile(file_, out) ? Outcome::kWritten : Outcome::kWriteFailed;
  wait.SetPos(count + 1);
}

int RunBackup(IFileChooser& chooser, IJobRunner& runner, CTbBackup& job) {
  const std::optional<tstring> chosen = chooser.ChooseSaveFile(kBackupFileFilter);
  if (!chosen) return 2;
  job.SetFileName(WithBackupExtension(*chosen));
  const int result = runner.RunWaitDialog(job);
  // A runner result of 1 with any outcome but kWritten becomes 0; every other result is passed
  // through as it is.
  if (result == 1 && job.GetOutcome() != CTbBackup::Outcome::kWritten) return 0;
  return result;
}
