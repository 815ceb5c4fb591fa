// The goods list page's exchange-file menu: the marketplace's exchange file out and in. The
// handler also knows the backup of the checked goods and the two restores, which the menu does
// not offer.
#include <QMenu>
#include <QPushButton>

#include "velqor/store/backup_job.h"
#include "velqor/store/backup_restore.h"
#include "velqor/store/exchange_run.h"
#include "velqor/ui/widgets/command_action.h"
#include "velqor/ui/workspace/tb_list.h"
#include "velqor/ui/command_ids.h"

using namespace workspace_ids;

void CTbList::BuildExchangeMenu(QMenu& menu) const {
  AddCommandAction(menu, kExportCsv, QStringLiteral("导出选中数据到CSV文件（淘宝格式）"));
  AddCommandAction(menu, kImportCsv, QStringLiteral("导入CSV文件（淘宝格式）"));
}

void CTbList::ShowExchangeMenu() {
  QMenu menu(this);
  BuildExchangeMenu(menu);
  QPushButton* button = Button(kExchange);
  RunExchangeCommand(CommandIdOf(menu.exec(button->mapToGlobal(QPoint(0, button->height())))));
}

const tag_TbCsvTable* CTbList::CsvTemplate() {
  if (!csvTemplate_) {
    const std::optional<tstring> path =
        host_.resFolder.empty() ? ProgramCsvTemplatePath() : std::optional<tstring>(host_.resFolder + u"/tb_csv.xml");
    if (path) csvTemplate_ = LoadCsvTemplate(*path);
    // Not kept: the next use tries again.
    if (!csvTemplate_) {
      host_.prompt.MessageBox(u"系统错误！", u"", kMbOk | kMbIconError);
      return nullptr;
    }
  }
  if (csvTemplate_->items.empty()) {
    host_.prompt.MessageBox(u"tb_csv.xml加载失败！", u"", kMbOk);
    return nullptr;
  }
  return csvTemplate_.get();
}

void CTbList::RunExchangeCommand(int id) {
  CTbManager& manager = host_.manager;
  switch (id) {
    case kExportCsv: {
      const tag_TbCsvTable* table = CsvTemplate();
      if (!table) return;
      CTbOutCsv job(*table, LiveRecords(CheckedKeys()), manager.Accounts().Current());
      RunCsvExport(host_.files, host_.prompt, host_.jobs, job);
      return;
    }
    case kImportCsv: {
      const tag_TbCsvTable* table = CsvTemplate();
      if (!table) return;
      CTbImportCsv job(*table, manager.Accounts(), manager.Goods(), manager.Pictures());
      // Asked on the job's thread, which this page outlives; the main window answers on its own
      // thread (the call is dropped if the page is gone by then).
      if (host_.showLocalGoods)
        job.SetShowLocalGoods([this, show = host_.showLocalGoods] { QMetaObject::invokeMethod(this, show, Qt::QueuedConnection); });
      RunCsvImport(host_.files, host_.prompt, host_.jobs, job);
      return;
    }
    case kBackupChecked: {
      CTbBackup job(LiveRecords(CheckedKeys()));
      RunBackup(host_.files, host_.jobs, job);
      return;
    }
    case kRestoreReplacing:
    case kRestoreKeeping: {
      CTbRestore job(manager.Accounts(), manager.Goods(), id == kRestoreReplacing ? kRestoreReplaceExisting : kRestoreKeepExisting);
      if (RunRestore(host_.files, host_.jobs, job) != 2) ShowListType();
      return;
    }
    default:
      return;
  }
}
