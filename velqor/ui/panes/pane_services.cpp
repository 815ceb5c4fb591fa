/*
 * Small helpers through which the panes reach the manager's accounts, goods list, link and log-in,
 * and the main window's prompt.
 */
#include "velqor/ui/panes/pane_services.h"

#include "velqor/link/tb_manager.h"

tstring CurrentAccountName(const PaneServices& services) { return services.manager.Accounts().CurrentName(); }

void ShowGoodsList(const PaneServices& services, const GoodsListChoice& choice) {
  services.manager.ShowGoodsList(choice.type, choice.shopDirs, choice.goodsClasses);
}

void RefreshEditorLists(const PaneServices& services) {
  // The store view may be absent, and then there is nothing to refresh.
  if (IStoreView* view = services.manager.Accounts().View()) view->RefreshEditorLists();
}

std::optional<DownloadHost> DownloadHostOf(const PaneServices& services) {
  CTbManager& manager = services.manager;
  CPlugTaobao* link = manager.Link();
  if (!link) return std::nullopt;
  return DownloadHost{DownloadStore{*link, manager.Accounts(), manager.Goods(), manager.Pictures()}, manager,
                      services.window.prompt, services.window.jobs, &services.downloads};
}

bool LoggedInOrLogIn(const PaneServices& services, tstring_view question) {
  CTbManager& manager = services.manager;
  if (manager.IsLoggedIn()) return true;
  // Any answer but Yes returns false without trying to log in; only an EnsureLogin result of 1
  // counts as logged in.
  if (services.window.prompt.MessageBox(question, u"提示", kMbYesNo | kMbIconInformation) != kIdYes) return false;
  return manager.EnsureLogin(1) == 1;
}
