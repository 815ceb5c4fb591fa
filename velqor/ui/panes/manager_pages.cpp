/*
 * Builds a management page's address from the host setting that the page picks, followed by that
 * page's fixed path.
 */
#include "velqor/ui/panes/manager_pages.h"

#include "velqor/link/plugin_settings.h"

std::optional<tstring> ManagerPageAddress(ManagerPage page, tstring_view programFolder) {
  const bool postages = page == ManagerPage::kPostages;
  std::optional<tstring> host = PluginSetting(programFolder, postages ? "seller" : "mytaobao");
  if (!host) return std::nullopt;
  while (!host->empty() && host->back() == u'/') host->pop_back();
  if (host->empty()) return std::nullopt;
  return *host + (postages ? u"/mytaobao/postage/list_postages.htm" : u"/seller_admin-404.htm?full=true");
}
