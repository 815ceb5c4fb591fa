#pragma once
// The main window's command dispatcher: every command of the range 60000-65000 that the frame
// does not handle itself is handed to the code that does the work — the scheduling settings, the
// downloads and their option dialogs, the panes, the marketplace's pages, the log-in and log-out,
// the picture clean-up, the read-me, the desktop launcher and the update check. An id it does not
// know does nothing. User-interface thread only.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "shared/abort_handle.h"
#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/link/goods_downloader_entry.h"
#include "velqor/ui/shell/delist_offsets.h"
#include "velqor/ui/shell/shell_seams.h"

class CTbManager;

// The update check's results as the command reads them.
inline constexpr int kUpdateCheckFailed = 0;
inline constexpr int kUpdateUpToDate = 1;
inline constexpr int kUpdateDeclined = 2;
inline constexpr int kUpdateAccepted = 3;  // the program is closing; the download page opens after
inline constexpr int kUpdateAvailable = 4; // the version file names a newer version (not yet offered)

// The update check in two steps, so that the request runs as a job the seller can stop and the
// question comes once the wait dialog is gone.
struct UpdateCheckHooks {
  // The version file read on the job's thread, stopped through `abort`: kUpdateCheckFailed,
  // kUpdateUpToDate or kUpdateAvailable.
  std::function<int(AbortHandle abort)> readVersion;
  // The offer of the newer version, on the user-interface thread: kUpdateDeclined or kUpdateAccepted.
  std::function<int()> offerVersion;
};

// What the dispatcher asks of the program around it.
struct DispatcherHooks {
  std::function<int()> runLoginDialog;  // modal; 1 when it logged in
  UpdateCheckHooks updateCheck;
};

struct DispatcherSetup {
  CTbManager& manager;
  IPrompt& prompt;
  IJobRunner& jobs;
  IDownloadWindow& window;     // the status-bar jobs and the goods list, for the downloads
  IDownloadDialogs& dialogs;
  DelistOffsetTables& offsets;
  DispatcherHooks hooks;
  tstring programFolder;
  QWidget* parent;             // of the dialogs
  std::function<IPaneArea*()> panes;  // null while there is none
};

class CCommandDispatcher {
 public:
  explicit CCommandDispatcher(DispatcherSetup setup);

  void DispatchCommand(int commandId);

  // The marketplace page of the command, through the seller's session; offers the log-in first.
  void OpenTaobaoPage(int commandId);
  // Another seller's goods: a whole shop, goods picked from a list, or one item by its address.
  void RunCollectCommand(int commandId);
  // The own shop's goods on sale, or in stock, with the download dialog's choices.
  void RunGetListCommand(bool stock);
  // "velqor.txt" of the program folder in the desktop's text viewer; nothing when it is missing.
  void OpenReadme();
  void ShowLocalGoodsPane();
  // The desktop launcher; "在桌面成功创建了Velqor的快捷方式！" once written, failures silent.
  void CreateDesktopShortcut();

 private:
  // The pane area; null while there is none.
  IPaneArea* Panes() const;
  // The downloads' host; nothing while the plug-in is not bound.
  std::optional<DownloadHost> Host();
  // Logged in, or the seller agreed to log in and did: the question is the command's own.
  bool LoggedInOrLogIn(tstring_view question, tstring_view caption);
  void SetAutoOff(bool relist);
  void ToggleSetting(int commandId);
  void CheckNewVersion();

  DispatcherSetup setup_;
};
