/*
 * Each Run method builds one modal dialog on the stack from the service link, the current
 * account's shop folders, the user categories, the collect-history file and the main window's
 * prompt and jobs. It then runs exec() and returns nullopt on anything but Accepted, else the
 * dialog's choice. The factory captures the manager by reference, so the manager must outlive
 * every dialogs object it makes.
 */
#include "velqor/ui/app/download_dialogs.h"

#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/batch/category_choice.h"
#include "velqor/ui/batch/collect_dialog.h"
#include "velqor/ui/batch/collect_history.h"
#include "velqor/ui/batch/get_list_dialog.h"
#include "velqor/ui/batch/sample_dialog.h"
#include "velqor/ui/batch/sample_shop_dialog.h"

std::optional<GetListChoices> CDownloadDialogs::RunGetList(QWidget* parent) {
  const tag_TbUser* account = manager_.Accounts().Current();
  // With no current account, no shop folders are looked up and the dialog gets null for them.
  const tag_TbShopDirTable* shopDirs = account ? TbResMgr().GetUserShopDirs(account->name) : nullptr;
  CGetListDialog dialog(GetListSources{ResMgr().GetUserCategories(), shopDirs, MarketCategoryPicker(&prompt_)}, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

std::optional<SampleChoices> CDownloadDialogs::RunSample(QWidget* parent) {
  CSampleDialog dialog(&prompt_, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

std::optional<SampleShopChoices> CDownloadDialogs::RunSampleShop(QWidget* parent) {
  // When no collect-history file is known, the dialog is given an empty path.
  CSampleShopDialog dialog(
      SampleShopSources{manager_.Link(), &jobs_, &prompt_, CollectHistoryFile().value_or(tstring())}, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

std::optional<CollectChoices> CDownloadDialogs::RunCollect(QWidget* parent) {
  CCollectDialog dialog(CollectDialogSources{manager_.Link(), ResMgr().GetUserCategories(),
                                             CollectHistoryFile().value_or(tstring()), MarketCategoryPicker(&prompt_),
                                             &prompt_},
                        parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.TakeChoice();
}

DownloadDialogsFactory MakeDownloadDialogsFactory(CTbManager& manager) {
  // The prompt and the job runner come from the services given at each call; only the manager is
  // fixed when the factory is made.
  return [&manager](const ShellServices& services) -> std::unique_ptr<IDownloadDialogs> {
    return std::make_unique<CDownloadDialogs>(manager, services.prompt, services.jobs);
  };
}
