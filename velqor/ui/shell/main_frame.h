#pragma once
// The main frame: the program's top-level window. It holds the top bar (the ribbon's stand-in with
// its menus, the quick-access log-in menu, the nick button and the log-in label), the main window
// as its central widget, and a status bar whose third pane shows the marketplace time. It keeps
// the program clock ticking, shows the about and coming-soon popups, and routes every command:
// first the main window's own, then the frame's, then the main window's dispatcher.
//
// Commands are posted (a queued call carrying the id), so a menu has closed before its command
// runs; the bridge posts the manager's commands the same way from any thread.
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "shared/tstring.h"
#include "velqor/ui/shell/about_popup.h"
#include "velqor/ui/shell/command_dispatcher.h"
#include "velqor/ui/qt_file_chooser.h"
#include "velqor/ui/shell/shell_seams.h"
#include "velqor/ui/wait_dialog.h"

class CBrenquilRibbonBar;
class CTbManager;
class CUiBridge;
class CVelqorWnd;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

struct FrameSetup {
  CTbManager& manager;
  CUiBridge& bridge;
  IPrompt& prompt;  // boxes from any thread
  ShellAreas areas;
  UpdateCheckHooks updateCheck;  // the command's update check (command_dispatcher.h)
  tstring buildStamp;
  tstring programFolder;
  // The current time in seconds since 1970 (the clocks' source), and the setter of the computer's
  // clock (false when it cannot be set).
  std::function<int64_t()> now;
  std::function<bool(int64_t)> setSystemClock;
};

class CMainFrame final : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kMinimumWidth = 800;
  static constexpr int kMinimumHeight = 600;
  static constexpr int kClockMs = 1000;

  explicit CMainFrame(FrameSetup setup);
  ~CMainFrame() override;

  // The frame's creation: status bar, main window (which starts the manager), timers, top bar.
  void Create();

  // Posts the command: it runs from the event loop, routed as every command is.
  void PostCommand(int commandId);
  // Runs the command now: the main window's own, the frame's, else the dispatcher's.
  void OnCommand(int commandId);

  // The manager thread's time synchronisation: the offset is kept and the marketplace time shown
  // every second from now on.
  void ShowMarketTime(int64_t offset);
  void OnMarketTimeTimer();
  void OnProgramClockTimer();

  void ShowLoggedIn(const QString& accountName);
  void ShowLoggedOut();
  void OnNickButton();
  void OnSyncClock();
  void OnAbout();
  void OnShowComingSoon();
  // Shows the popup with the frame as its parent and keeps it until it has closed.
  void ShowPopup(CBrenquilPopupControl* popup);

  // The modal log-in dialog over the frame; 1 when it logged in.
  int RunLoginDialog();
  // A second start asked this instance to come to the front.
  void ActivateFromOtherInstance();
  // The close ends the program once no status-bar job runs any more.
  void closeEvent(QCloseEvent* event) override;

  CVelqorWnd* MainWindow() const { return mainWindow_; }
  CBrenquilRibbonBar* RibbonBar() const { return ribbon_; }
  IJobRunner& Jobs() { return jobs_; }
  CBrenquilAbout* AboutPopup() const { return about_; }
  CBrenquilOpenSoon* ComingSoonPopup() const { return comingSoon_; }
  QList<CBrenquilPopupControl*> ShownPopups() const;
  // Every menu of the top bar, the system button's first (for the command-state updates and tests).
  const QList<QMenu*>& Menus() const { return menus_; }
  QMenu* QuickAccessMenu() const { return quickAccess_; }
  QLabel* LoginLabel() const { return loginLabel_; }
  QToolButton* NickButton() const { return nickButton_; }
  QLabel* StatusPane(int index) const;

 signals:
  // The frame has closed: the program's event loop ends.
  void closed();

 private:
  void CreateStatusBar();
  void BuildRibbon();
  void AddAccountControls();
  void ApplyTooltipKey(QToolButton* control, int key);
  // A top-level menu: its commands are posted, its check marks brought up to date before it opens.
  void AddMenu(QMenu* menu);
  void ForgetPopup(CBrenquilPopupControl* popup);

  FrameSetup setup_;
  CTbManager& manager_;
  CUiBridge& bridge_;
  IPrompt& prompt_;
  CDialogJobRunner jobs_;
  CQtFileChooser files_;
  CVelqorWnd* mainWindow_ = nullptr;
  CBrenquilRibbonBar* ribbon_ = nullptr;
  QList<QMenu*> menus_;
  QMenu* quickAccess_ = nullptr;
  QLabel* loginLabel_ = nullptr;
  QToolButton* nickButton_ = nullptr;
  QList<QLabel*> panes_;
  QTimer* marketTimer_ = nullptr;
  QTimer* clockTimer_ = nullptr;

  int64_t marketOffset_ = 0;
  bool timeSynchronised_ = false;

  QPointer<CBrenquilAbout> about_;
  QPointer<CBrenquilOpenSoon> comingSoon_;
  QList<QPointer<CBrenquilPopupControl>> shownPopups_;
};
