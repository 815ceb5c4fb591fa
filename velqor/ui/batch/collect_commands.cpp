/*
 * Routes the collect and own-shop commands. Each Run* function shows its dialog modally over
 * host.parent and, when it is accepted, hands the dialog's choice to the matching Download*
 * function, which calls a download entry point with host.download. A cancelled dialog or an empty
 * choice returns 0 and downloads nothing. Only RunCollectCommand asks for a log-in;
 * RunGetListCommand goes straight to its dialog.
 */
#include "velqor/ui/batch/collect_commands.h"

#include "velqor/link/shop_downloads_items.h"
#include "velqor/ui/batch/batch_command_ids.h"
#include "velqor/ui/batch/get_list_dialog.h"
#include "velqor/ui/batch/sample_dialog.h"
#include "velqor/ui/batch/sample_shop_dialog.h"

namespace {

// Logged in, or logged in now at the user's wish.
bool EnsureLoggedIn(const CollectCommandHost& host) {
  // Only a "yes" answer goes on to EnsureLogin(1), whose nonzero result counts as logged in.
  if (host.download.login.IsLoggedIn()) return true;
  if (host.download.prompt.MessageBox(u"您当前尚未登录淘宝网，要现在登录吗？", u"", kMbYesNo | kMbIconInformation) !=
      kIdYes)
    return false;
  return host.download.login.EnsureLogin(1) != 0;
}

void ShowLocalGoods(const CollectCommandHost& host) {
  // The callback is optional; an empty one is skipped.
  if (host.showLocalGoods) host.showLocalGoods();
}

int RunCollectDialog(const CollectCommandHost& host) {
  CCollectDialog dialog(CollectDialogSources{host.link, host.classes, host.historyFile, host.pickCategory,
                                             &host.download.prompt},
                        host.parent);
  // TakeChoice moves the choice out before the dialog goes at the end of this scope.
  if (dialog.exec() != QDialog::Accepted) return 0;
  return DownloadCollected(host, dialog.TakeChoice());
}

int RunSampleDialog(const CollectCommandHost& host) {
  CSampleDialog dialog(&host.download.prompt, host.parent);
  if (dialog.exec() != QDialog::Accepted) return 0;
  return DownloadSampleAddress(host, dialog.Choice());
}

int RunSampleShopDialog(const CollectCommandHost& host) {
  CSampleShopDialog dialog(SampleShopSources{host.link, &host.download.jobs, &host.download.prompt, host.historyFile},
                           host.parent);
  if (dialog.exec() != QDialog::Accepted) return 0;
  return DownloadSampleShop(host, dialog.Choice());
}

}  // namespace

// The log-in is offered before the switch, so even an unknown id can ask for it before returning
// 0.
int RunCollectCommand(int commandId, const CollectCommandHost& host) {
  if (!EnsureLoggedIn(host)) return 0;
  switch (commandId) {
    case batch_ids::kCollectGoods: return RunCollectDialog(host);
    case batch_ids::kCollectOneItem: return RunSampleDialog(host);
    case batch_ids::kCollectShop: return RunSampleShopDialog(host);
    default: return 0;
  }
}

int RunGetListCommand(const CollectCommandHost& host, bool stock) {
  CGetListDialog dialog(GetListSources{host.classes, host.shopDirs, host.pickCategory}, host.parent);
  if (dialog.exec() != QDialog::Accepted) return 0;
  return DownloadOwnShop(host, dialog.Choice(), stock);
}

int DownloadCollected(const CollectCommandHost& host, CollectChoice choice) {
  // With nothing chosen it returns before the library pane is switched.
  if (choice.chosen.empty()) return 0;
  ShowLocalGoods(host);
  const int result = DownloadItemList(host.download, choice.chosen, choice.skipExisting, choice.saleProperties);
  // The items are freed after the download returns, whatever its result.
  FreeGoodsItems(choice.chosen);
  return result;
}

int DownloadSampleAddress(const CollectCommandHost& host, const SampleChoice& choice) {
  const PageInput<tstring> id = ItemIdOfAddress(choice.address);
  // A refused address shows the check's own message in an information box and downloads nothing.
  if (!id.value) {
    host.download.prompt.MessageBox(id.message, u"", kMbOk | kMbIconInformation);
    return 0;
  }
  ShowLocalGoods(host);
  return DownloadOneItem(host.download, *id.value, choice.skipExisting, choice.saleProperties);
}

int DownloadSampleShop(const CollectCommandHost& host, const SampleShopChoice& choice) {
  // An empty nick returns 0 before the library pane is switched.
  if (choice.nick.empty()) return 0;
  ShowLocalGoods(host);
  return DownloadSellersGoods(host.download, choice.nick, choice.skipExisting, choice.categoryFilter,
                              choice.saleProperties);
}

int DownloadOwnShop(const CollectCommandHost& host, const GetListChoice& choice, bool stock) {
  // The two optional filters are passed empty, and this path does not switch the library pane.
  return DownloadShopGoodsFiltered(host.download, choice.skipExisting, stock, choice.categoryId, std::nullopt,
                                   std::nullopt, choice.keyword, choice.shopDirectory);
}
