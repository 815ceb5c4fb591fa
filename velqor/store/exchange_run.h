#pragma once
// Where the goods list starts the exchange-file jobs: the file or folder is asked for, then the
// job runs under a modal wait dialog.
#include <optional>

#include "shared/tstring.h"
#include "velqor/foundation/file_chooser.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/store/exchange_export.h"
#include "velqor/store/exchange_import.h"
#include "velqor/store/exchange_pictures.h"

// An open-file dialog for an exchange file ("CSV文件（*.csv）", "请选择CSV文件").
std::optional<tstring> ChooseCsvFile(IFileChooser& chooser);

// Asks for the file to write (".csv" appended when the name lacks it; an existing file asks
// "指定的文件已经存在，要覆盖吗？": Yes writes over it, No asks for a name again, Cancel gives up),
// then runs the export and, its wait dialog gone, tells how many records it wrote to which file
// (or that a stop left the file unwritten). The runner's result (1 finished, 2 cancelled); 2 when
// no file was chosen;
// 0, with nothing asked, for a template without columns.
int RunCsvExport(IFileChooser& chooser, IPrompt& prompt, IJobRunner& runner, CTbOutCsv& job);
// Asks for the file to read, then runs the import and, its wait dialog gone, tells how many records
// it imported. The runner's result; 0 when no file was chosen or the template has no columns.
int RunCsvImport(IFileChooser& chooser, IPrompt& prompt, IJobRunner& runner, CTbImportCsv& job);
// Without records shows "请选择要导出图片的记录"; otherwise asks for the folder, then runs the
// picture export and tells how many pictures it copied to the folder, and how many it could not.
// The runner's result; 0 when nothing ran.
int RunImageExport(IFileChooser& chooser, IPrompt& prompt, IJobRunner& runner, CTbImageExport& job);
