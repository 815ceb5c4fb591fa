#pragma once
// What the panes work with: the manager (accounts, tables, queue, log-in, the link), the main
// frame's command post, what the goods downloads report to, and the services of the main window
// (status-bar jobs, message boxes, wait dialogs). Every reference outlives the panes.
#include <optional>

#include "shared/tstring.h"
#include "velqor/link/goods_downloader_entry.h"
#include "velqor/link/manager_shell.h"
#include "velqor/ui/panes/pane_items.h"
#include "velqor/ui/shell/shell_seams.h"

class CTbManager;

struct PaneServices {
  CTbManager& manager;
  IManagerShell& frame;         // commands posted to the main frame
  IDownloadWindow& downloads;   // the goods list and trees the goods downloads refresh
  ShellServices window;         // the main window's services
  tstring programFolder;        // where the marketplace's hosts are configured
};

// The current account's name; empty without one.
tstring CurrentAccountName(const PaneServices& services);
// The goods list in the view area, switched to the list type with its filters.
void ShowGoodsList(const PaneServices& services, const GoodsListChoice& choice);
// The editor's lists (goods classes, postage templates, shop categories) read again.
void RefreshEditorLists(const PaneServices& services);
// What the goods downloads need; nothing while the plug-in is not bound.
std::optional<DownloadHost> DownloadHostOf(const PaneServices& services);
// Logged in, or the seller agreed to log in (asked with `question`, caption "提示") and did.
bool LoggedInOrLogIn(const PaneServices& services, tstring_view question);
