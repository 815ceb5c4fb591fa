/*
 * Starts each exchange-file job from the goods list. A file or folder is asked for through
 * IFileChooser and handed to the job. The job then runs in IJobRunner's modal wait dialog. After
 * the dialog closes, IPrompt reports from the job's own counters or result text. Each function
 * returns 0 when nothing ran, otherwise the runner's result, where 2 means cancelled.
 */
#include "velqor/store/exchange_run.h"

#include <filesystem>
#include <system_error>

#include "platform/format.h"
#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"

namespace {

// Compares the last four characters without regard to ASCII letter case. "Backup.CSV" counts and
// is left as it is, while "backup" becomes "backup.csv".
bool EndsWithCsv(tstring_view name) {
  constexpr tstring_view kExtension = u".csv";
  return name.size() >= kExtension.size() &&
         platform::EqualsNoCaseAscii(name.substr(name.size() - kExtension.size()), kExtension);
}

// Uses the error_code overload, so a path that cannot be checked counts as absent instead of
// throwing.
bool PathExists(tstring_view path) {
  std::error_code error;
  return std::filesystem::exists(NativePath(path), error);
}

}  // namespace

std::optional<tstring> ChooseCsvFile(IFileChooser& chooser) {
  return chooser.ChooseOpenFile(u"CSV文件（*.csv）", u"请选择CSV文件");
}

int RunCsvExport(IFileChooser& chooser, IPrompt& prompt, IJobRunner& runner, CTbOutCsv& job) {
  if (!job.HasColumns()) return 0;
  // The loop repeats only when the user answers No to overwriting. Every other path leaves it.
  for (;;) {
    std::optional<tstring> file = chooser.ChooseSaveFile(u"备份文件（*.csv）");
    if (!file) return 2;
    if (!EndsWithCsv(*file)) *file += u".csv";
    if (PathExists(*file)) {
      const int answer = prompt.MessageBox(u"指定的文件已经存在，要覆盖吗？", u"", kMbYesNoCancel);
      if (answer == kIdNo) continue;
      // Cancel, or any answer other than Yes or No, gives up as cancelled.
      if (answer != kIdYes) return 2;
    }
    job.SetFile(std::move(*file));
    const int result = runner.RunWaitDialog(job);
    // A file that could not be written was told by the job itself.
    if (job.Written())
      prompt.MessageBox(platform::Format(u"成功导出%d条记录到文件%s", static_cast<int>(job.Count()), job.File()), u"",
                        kMbOk | kMbIconInformation);
    else if (result == 2)
      prompt.MessageBox(u"操作被您取消，文件没有写入", u"", kMbOk | kMbIconInformation);
    return result;
  }
}

int RunCsvImport(IFileChooser& chooser, IPrompt& prompt, IJobRunner& runner, CTbImportCsv& job) {
  if (!job.HasColumns()) return 0;
  std::optional<tstring> file = ChooseCsvFile(chooser);
  if (!file) return 0;
  job.SetFile(std::move(*file));
  const int result = runner.RunWaitDialog(job);
  // An empty text means the job was refused before reading rows, so nothing more is shown here.
  if (!job.ResultText().empty()) prompt.MessageBox(job.ResultText(), u"", kMbOk | kMbIconInformation);
  return result;
}

int RunImageExport(IFileChooser& chooser, IPrompt& prompt, IJobRunner& runner, CTbImageExport& job) {
  if (!job.HasRecords()) {
    prompt.MessageBox(u"请选择要导出图片的记录", u"", kMbOk | kMbIconInformation);
    return 0;
  }
  std::optional<tstring> folder = chooser.ChooseFolder();
  if (!folder) return 0;
  // The folder is copied because the original moves into the job, and the message still needs it.
  const tstring shown = *folder;
  job.SetFolder(std::move(*folder));
  const int result = runner.RunWaitDialog(job);
  // For example, cancelled with 5 copied and 2 failed, the message reads "操作被您取消，已导出5张图片到…"
  // followed by the "2张图片没有导出" note, with a warning icon.
  tstring text = platform::Format(result == 2 ? u"操作被您取消，已导出%d张图片到%s" : u"成功导出%d张图片到%s",
                                  job.Copied(), shown);
  if (job.NotCopied() > 0) text += platform::Format(u"，%d张图片没有导出（图片文件不存在或无法写入）", job.NotCopied());
  prompt.MessageBox(text, u"", kMbOk | (job.NotCopied() > 0 ? kMbIconWarning : kMbIconInformation));
  return result;
}
