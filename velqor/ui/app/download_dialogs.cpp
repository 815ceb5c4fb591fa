#include "velqor/ui/app/download_dialogs.h"

#include "velqor/link/goods_downloader_classes.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/batch/collect_dialog.h"
#include "velqor/ui/batch/collect_history.h"
#include "velqor/ui/batch/get_list_dialog.h"
#include "velqor/ui/batch/sample_dialog.h"
#include "velqor/ui/batch/sample_shop_dialog.h"
#include "velqor/ui/pickers/category_select.h"

namespace {

// The marketplace's category tree behind the dialogs' "..." button; any category may be chosen.
std::optional<CategoryChoice> PickCategory(QWidget* parent) {
  CCategorySelect dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const tag_TbCategory* node = dialog.ChosenNode();
  return CategoryChoice{dialog.CategoryId(), node ? FormatCategoryPath(*node) : tstring()};
}

}  // namespace

CDownloadDialogs::CDownloadDialogs(CTbManager& manager, const ShellServices& services)
    : manager_(manager), prompt_(services.prompt), jobs_(services.jobs) {}

tstring CDownloadDialogs::HistoryFile() const { return CollectHistoryFile().value_or(tstring()); }

std::optional<GetListChoices> CDownloadDialogs::RunGetList(QWidget* parent) {
  const tstring account = manager_.Accounts().CurrentName();
  CGetListDialog dialog(
      GetListSources{ResMgr().GetUserCategories(), account.empty() ? nullptr : TbResMgr().GetUserShopDirs(account),
                     &PickCategory},
      parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const GetListChoice& chosen = dialog.Choice();
  return GetListChoices{chosen.skipExisting, chosen.categoryId, chosen.keyword, chosen.shopDirectory};
}

std::optional<SampleChoices> CDownloadDialogs::RunSample(QWidget* parent) {
  CSampleDialog dialog(&prompt_, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const SampleChoice& chosen = dialog.Choice();
  return SampleChoices{chosen.address, chosen.skipExisting, chosen.saleProperties};
}

std::optional<SampleShopChoices> CDownloadDialogs::RunSampleShop(QWidget* parent) {
  CSampleShopDialog dialog(SampleShopSources{manager_.Link(), &jobs_, &prompt_, HistoryFile()}, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const SampleShopChoice& chosen = dialog.Choice();
  return SampleShopChoices{chosen.nick, chosen.skipExisting, chosen.categoryFilter, chosen.saleProperties};
}

std::optional<CollectChoices> CDownloadDialogs::RunCollect(QWidget* parent) {
  CCollectDialog dialog(
      CollectDialogSources{manager_.Link(), ResMgr().GetUserCategories(), HistoryFile(), &PickCategory, &prompt_}, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  CollectChoice chosen = dialog.TakeChoice();
  if (chosen.chosen.empty()) return std::nullopt;
  return CollectChoices{std::move(chosen.chosen), chosen.skipExisting, chosen.saleProperties};
}

DownloadDialogsFactory MakeDownloadDialogsFactory(CTbManager& manager) {
  return [&manager](const ShellServices& services) -> std::unique_ptr<IDownloadDialogs> {
    return std::make_unique<CDownloadDialogs>(manager, services);
  };
}
