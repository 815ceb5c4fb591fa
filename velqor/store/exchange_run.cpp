#include "velqor/store/exchange_run.h"

#include <filesystem>
#include <system_error>

#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"

namespace {

bool EndsWithCsv(tstring_view name) {
  constexpr tstring_view kExtension = u".csv";
  return name.size() >= kExtension.size() &&
         platform::EqualsNoCaseAscii(name.substr(name.size() - kExtension.size()), kExtension);
}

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
  for (;;) {
    std::optional<tstring> file = chooser.ChooseSaveFile(u"备份文件（*.csv）");
    if (!file) return 2;
    if (!EndsWithCsv(*file)) *file += u".csv";
    if (PathExists(*file)) {
      const int answer = prompt.MessageBox(u"指定的文件已经存在，要覆盖吗？", u"", kMbYesNoCancel);
      if (answer == kIdNo) continue;
      if (answer != kIdYes) return 2;
    }
    job.SetFile(std::move(*file));
    return runner.RunWaitDialog(job);
  }
}

int RunCsvImport(IFileChooser& chooser, IPrompt& prompt, IJobRunner& runner, CTbImportCsv& job) {
  if (!job.HasColumns()) return 0;
  std::optional<tstring> file = ChooseCsvFile(chooser);
  if (!file) return 0;
  job.SetFile(std::move(*file));
  const int result = runner.RunWaitDialog(job);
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
  job.SetFolder(std::move(*folder));
  return runner.RunWaitDialog(job);
}
