#pragma once
// The main window: the window the seller works in, the main frame's central widget. A splitter
// holds the pane area at the left and the view area at the right (shell_seams.h); below, its own
// status bar shows the current account (a button that opens the account menu), the status text,
// and while a status-bar job runs, the job's progress and a cancel button.
//
// Its creation starts the manager (reads the accounts, binds the plug-in); 30 ms later the
// start-up job loads the store under a wait dialog and the manager thread starts. The commands of
// the range 60000-65000 that the frame does not handle itself come to DispatchCommand.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/event.h"
#include "shared/tstring.h"
#include "velqor/foundation/wait_no_ui.h"
#include "velqor/ui/shell/command_dispatcher.h"
#include "velqor/ui/shell/delist_offsets.h"
#include "velqor/ui/shell/shell_seams.h"

class CTbManager;
class CUiBridge;
class QEventLoop;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QTimer;
class QToolButton;
struct tag_TbUser;

// What the main window works with; every reference outlives it.
struct MainWindowSetup {
  CTbManager& manager;
  CUiBridge& bridge;
  IPrompt& prompt;      // boxes from any thread
  IJobRunner& jobs;     // the modal wait dialogs over the frame
  IFileChooser& files;  // the file dialogs
  ShellAreas areas;
  DispatcherHooks hooks;  // the log-in dialog, the update check
  tstring programFolder;
};

class CVelqorWnd final : public QWidget, public IStatusBarJobView, public IStatusBarJobRunner {
  Q_OBJECT

 public:
  static constexpr int kFirstColumnWidth = 165;
  static constexpr int kStartupDelayMs = 30;

  CVelqorWnd(const MainWindowSetup& setup, QWidget* parent);
  ~CVelqorWnd() override;

  // The creation's steps that may fail or touch the core: the column sets, the status bar, the
  // manager (accounts read, plug-in bound; a failure there is shown and the program asked to
  // quit), the splitter with the areas, the views handed to the manager, the start-up timer.
  void Create();
  // Whether the manager was initialised: the accounts were read, so the exit must save them.
  bool ManagerStarted() const { return managerStarted_; }

  // The commands the main window handles itself (3200, 3201, 3202, 61200); false for others.
  bool HandleCommand(int commandId);
  void DispatchCommand(int commandId) { dispatcher_->DispatchCommand(commandId); }

  void SetStatusText(tstring_view text);
  // Empties the text pane if it still shows `shown`.
  void ClearStatusText(tstring_view shown);
  // The account pane shows "  <name>" in red.
  void SetAccountPaneText(tstring_view text);
  // The start-up timer's work: the store loaded under its wait dialog, then the manager thread.
  void OnStartupTimer();

  // The account menu: one item per local account, in the list's order, the current one checked;
  // false (and nothing built) when the current account is not among them.
  bool BuildAccountMenu(QMenu& menu) const;
  // A chosen item of that menu: its account becomes the current one.
  void ChooseAccount(const QAction* item);
  void OnAccountMenu();

  // IStatusBarJobRunner: 0 when a job runs already ("已存在一个正在进行中的操作！" in the status
  // text), else the job's result.
  int RunStatusBarJob(IWaitEngine& job) override;
  bool JobRunning() const { return runningJob_ != nullptr; }
  // The cancel button: the running job's stop event is set and the button is disabled.
  void OnCancelJob();
  // The frame is closing while a job runs: the job is stopped, and closeAfterJob is emitted once
  // RunStatusBarJob has returned.
  void CloseAfterJob();

  // IStatusBarJobView
  void PostToUi(std::function<void()> call) override;
  void SetJobText(tstring_view text) override;
  void SetJobRange(int low, int high, bool reset) override;
  void SetJobPos(int position) override;
  IPrompt& JobPrompt() override { return prompt_; }
  bool ProcessEventsUntil(platform::Event& done) override;

  DelistOffsetTables& OffsetTables() { return offsets_; }
  IViewArea* Views() const { return views_; }
  IPaneArea* Panes() const { return panes_; }
  QToolButton* AccountPane() const { return accountPane_; }

 signals:
  // A command the main window sends (the account pane's 3200), to be posted to the frame.
  void postCommand(int commandId);
  // Commands 3201 and 3202: the frame shows the log-in state.
  void loggedIn(const QString& accountName);
  void loggedOut();
  void closeAfterJob();

 private:
  void CreateStatusBar();
  void ApplyJobPos();
  void ShowJobControls(bool shown);

  CTbManager& manager_;
  CUiBridge& bridge_;
  IPrompt& prompt_;
  IJobRunner& jobs_;
  IFileChooser& files_;
  ShellAreas areas_;
  ShellServices services_;
  DelistOffsetTables offsets_;
  std::unique_ptr<IDownloadDialogs> dialogs_;
  std::unique_ptr<CCommandDispatcher> dispatcher_;
  bool managerStarted_ = false;

  QSplitter* splitter_ = nullptr;
  IPaneArea* panes_ = nullptr;
  IViewArea* views_ = nullptr;
  QToolButton* accountPane_ = nullptr;
  QLabel* statusText_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QToolButton* cancel_ = nullptr;
  QTimer* startup_ = nullptr;
  QTimer* progressPaint_ = nullptr;
  int pendingPos_ = 0;

  CWaitNoUI* runningJob_ = nullptr;
  bool closeAfterJob_ = false;
};
