/*
 * Builds the main window's body and runs its status-bar jobs. Create lays out the splitter and the
 * status bar, binds the bridge, starts the manager, then gets the pane and view areas from the
 * factories and hands them to the bridge; a single-shot timer loads the store later. HandleCommand
 * takes the window's own commands and DispatchCommand passes the rest to the dispatcher.
 * RunStatusBarJob keeps runningJob_ set while a job runs, so the cancel button, CloseAfterJob and
 * a second request can see it, while the job's view calls drive the progress bar and a nested
 * event loop.
 */
#include "velqor/ui/shell/main_window.h"

#include <QAction>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "velqor/link/plug_taobao.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/shell/ui_bridge.h"
#include "velqor/ui/widgets/icons.h"
#include "velqor/ui/qt_text.h"

namespace {

constexpr char16_t kJobRunning[] = u"已存在一个正在进行中的操作！";
constexpr int kAccountPaneWidth = 173;
constexpr int kProgressWidth = 300;
constexpr int kJobPollMs = 20;        // how soon a finished status-bar job is noticed
constexpr int kProgressPaintMs = 50;  // progress reports are painted at most this often
constexpr char kAccountProperty[] = "account";

}  // namespace

// The services offer this window as the job runner and a postCommand that emits the signal, so an
// area's command takes the same queued path as a button's.
CVelqorWnd::CVelqorWnd(const MainWindowSetup& setup, QWidget* parent)
    : QWidget(parent),
      manager_(setup.manager),
      bridge_(setup.bridge),
      prompt_(setup.prompt),
      jobs_(setup.jobs),
      files_(setup.files),
      areas_(setup.areas),
      services_{*this, setup.prompt, setup.files, setup.jobs, [this](int id) { emit postCommand(id); }} {
  setObjectName(QStringLiteral("VelqorWnd"));
  // dialogs_ must exist before the dispatcher is built, since the dispatcher is given *dialogs_;
  // with no dialogs factory, every dialog answers cancelled.
  dialogs_ = areas_.dialogs ? areas_.dialogs(services_) : std::make_unique<CNoDownloadDialogs>();
  dispatcher_ = std::make_unique<CCommandDispatcher>(DispatcherSetup{
      manager_, prompt_, jobs_, bridge_, *dialogs_, offsets_, setup.hooks, setup.programFolder, this,
      [this] { return panes_; }});
}

CVelqorWnd::~CVelqorWnd() {
  // The core may still call the bridge until the manager has exited; the areas go with this window.
  bridge_.SetViewArea(nullptr);
  bridge_.SetPaneArea(nullptr);
}

void CVelqorWnd::Create() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("Splitter"));
  layout->addWidget(splitter_, 1);
  // CreateStatusBar adds itself through layout(), so it must follow the layout's creation, and it
  // lands below the splitter because it is added after it.
  CreateStatusBar();
  bridge_.SetMainWindow(this);

  // The bridge tells the status bar about the account the manager selects while it reads the
  // accounts; the areas it forwards to come right after.
  manager_.SetStoreView(&bridge_);
  manager_.SetAutoTaskView(&bridge_);
  manager_.Init(&bridge_, &prompt_, &jobs_);
  // Set only once Init has returned.
  managerStarted_ = true;

  ViewAreaFactory views = areas_.views ? areas_.views : StandInAreas().views;
  PaneAreaFactory panes = areas_.panes ? areas_.panes : StandInAreas().panes;
  panes_ = panes(splitter_, services_);
  views_ = views(splitter_, services_);
  splitter_->addWidget(panes_->Widget());
  splitter_->addWidget(views_->Widget());
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  // At a width of 1000 the sizes are 165 and 835; at a width of 200 the second column still gets
  // 165, because of qMax.
  splitter_->setSizes({kFirstColumnWidth, qMax(width() - kFirstColumnWidth, kFirstColumnWidth)});
  bridge_.SetPaneArea(panes_);
  bridge_.SetViewArea(views_);
  // An account selected while Init read the accounts came before the areas existed, so its views
  // are refreshed now that they do.
  if (tag_TbUser* current = manager_.Accounts().Current()) manager_.Accounts().RefreshUserViews(current);

  startup_ = new QTimer(this);
  startup_->setObjectName(QString::number(kTimerStartup));
  startup_->setSingleShot(true);
  connect(startup_, &QTimer::timeout, this, &CVelqorWnd::OnStartupTimer);
  // The store is loaded from a 30 ms timer, so Create returns and the window can show before that
  // work starts.
  startup_->start(kStartupDelayMs);
}

void CVelqorWnd::CreateStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QString::number(kIdMainStatusBar));
  bar->setSizeGripEnabled(false);
  layout()->addWidget(bar);

  accountPane_ = new QToolButton(bar);
  accountPane_->setObjectName(QString::number(kCmdAccountMenu));
  accountPane_->setIcon(ProgramIcon(kIconAccountPane));
  accountPane_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  accountPane_->setAutoRaise(true);
  accountPane_->setFixedWidth(kAccountPaneWidth);
  QPalette red = accountPane_->palette();
  red.setColor(QPalette::ButtonText, QColor(255, 0, 0));
  accountPane_->setPalette(red);
  // The tooltip is set only when the resource exists and carries text.
  if (const tag_Tooltip* tip = ResMgr().FindTooltip(kTipAccountPane); tip && tip->text)
    accountPane_->setToolTip(ToQString(*tip->text));
  // A click posts the command rather than opening the menu, so it goes through the frame's routing
  // like any menu command.
  connect(accountPane_, &QToolButton::clicked, this, [this] { emit postCommand(kCmdAccountMenu); });
  bar->addWidget(accountPane_);

  statusText_ = new QLabel(bar);
  statusText_->setObjectName(QString::number(kIdStatusTextPane));
  statusText_->setTextFormat(Qt::PlainText);
  bar->addWidget(statusText_, 1);

  progress_ = new QProgressBar(bar);
  progress_->setObjectName(QString::number(kIdJobProgressPane));
  progress_->setFixedWidth(kProgressWidth);
  progress_->setTextVisible(false);
  progress_->setValue(0);
  progress_->hide();
  bar->addPermanentWidget(progress_);

  cancel_ = new QToolButton(bar);
  cancel_->setObjectName(QString::number(kCmdCancelJob));
  cancel_->setIcon(ProgramIcon(kIconCancelJob));
  cancel_->setText(QStringLiteral("取消当前操作"));
  cancel_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  cancel_->setAutoRaise(true);
  cancel_->hide();
  connect(cancel_, &QToolButton::clicked, this, [this] { emit postCommand(kCmdCancelJob); });
  bar->addPermanentWidget(cancel_);

  // Single-shot and started only when idle, so a burst of SetJobPos calls leads to at most one
  // paint per 50 ms.
  progressPaint_ = new QTimer(this);
  progressPaint_->setSingleShot(true);
  connect(progressPaint_, &QTimer::timeout, this, &CVelqorWnd::ApplyJobPos);
}

void CVelqorWnd::OnStartupTimer() {
  // Without the plug-in the program is on its way out: nothing is loaded.
  CPlugTaobao* link = manager_.Link();
  if (!link || !link->IsLoaded()) return;
  manager_.InitializeStore(nullptr);
}

bool CVelqorWnd::HandleCommand(int commandId) {
  switch (commandId) {
    case kCmdAccountMenu:
      OnAccountMenu();
      return true;
    case kCommandLoggedIn:
      // With no current account nothing is emitted, yet the command still counts as handled.
      if (tag_TbUser* current = manager_.Accounts().Current()) emit loggedIn(ToQString(current->name));
      return true;
    case kCommandLoggedOut:
      emit loggedOut();
      return true;
    case kCmdCancelJob:
      OnCancelJob();
      return true;
    default:
      return false;
  }
}

void CVelqorWnd::SetStatusText(tstring_view text) {
  statusText_->setText(ToQString(text));
  statusText_->repaint();
}

void CVelqorWnd::ClearStatusText(tstring_view shown) {
  // Only a text that is still shown is cleared, so a newer status text set meanwhile stays.
  if (statusText_->text() == ToQString(shown)) SetStatusText(u"");
}

void CVelqorWnd::SetAccountPaneText(tstring_view text) {
  accountPane_->setText(QStringLiteral("  ") + EscapeMnemonics(ToQString(text)));
  accountPane_->repaint();
}

bool CVelqorWnd::BuildAccountMenu(QMenu& menu) const {
  const std::vector<tag_TbUser*> accounts = manager_.Accounts().Users();
  const tag_TbUser* current = manager_.Accounts().Current();
  // Nothing is built when no account is current or the current one is missing from the list.
  if (!current || std::find(accounts.begin(), accounts.end(), current) == accounts.end()) return false;
  for (const tag_TbUser* account : accounts) {
    QAction* item = menu.addAction(EscapeMnemonics(ToQString(account->name)));
    // The item text is escaped, so the unescaped name is kept in the property, and ChooseAccount
    // selects by that property.
    item->setProperty(kAccountProperty, ToQString(account->name));
    item->setCheckable(true);
    item->setChecked(account == current);
  }
  return true;
}

void CVelqorWnd::ChooseAccount(const QAction* item) {
  // exec returns null when the menu closes without a choice.
  if (!item) return;
  const QVariant name = item->property(kAccountProperty);
  if (name.isValid()) manager_.Accounts().SelectUser(FromQString(name.toString()));
}

void CVelqorWnd::OnAccountMenu() {
  QMenu menu(this);
  if (!BuildAccountMenu(menu)) return;
  // The menu opens at the pane's bottom-left corner; exec blocks until it closes.
  ChooseAccount(menu.exec(accountPane_->mapToGlobal(accountPane_->rect().bottomLeft())));
}

// ---- The status-bar job ----

void CVelqorWnd::ShowJobControls(bool shown) {
  cancel_->setEnabled(shown);
  cancel_->setVisible(shown);
  progress_->setVisible(shown);
}

int CVelqorWnd::RunStatusBarJob(IWaitEngine& job) {
  // Only one job at a time: a second call shows the message and returns 0 without touching the
  // running job.
  if (runningJob_) {
    SetStatusText(kJobRunning);
    return 0;
  }
  ShowJobControls(true);
  int result = 2;
  {
    // The runner lives only in this block, and runningJob_ is cleared before it is destroyed, so
    // OnCancelJob never reaches a destroyed runner.
    CWaitNoUI runner(job, *this);
    runningJob_ = &runner;
    result = runner.Run();
    runningJob_ = nullptr;
  }
  ShowJobControls(false);
  // Emitted only after the controls are hidden and runningJob_ cleared, so whoever closes finds no
  // job left.
  if (closeAfterJob_) {
    closeAfterJob_ = false;
    emit closeAfterJob();
  }
  return result;
}

void CVelqorWnd::OnCancelJob() {
  if (!runningJob_) return;
  runningJob_->Cancel();
  // Disabled so the button cannot be pressed again while the job winds down; ShowJobControls
  // enables it for the next job.
  cancel_->setEnabled(false);
}

void CVelqorWnd::CloseAfterJob() {
  // The flag is set before the cancel, so the nested loop in ProcessEventsUntil quits at its next
  // poll.
  closeAfterJob_ = true;
  OnCancelJob();
}

void CVelqorWnd::PostToUi(std::function<void()> call) {
  // Queued, so the call runs from this object's event loop whatever thread posts it.
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void CVelqorWnd::SetJobText(tstring_view text) { SetStatusText(text); }

void CVelqorWnd::SetJobRange(int low, int high, bool reset) {
  // qMax keeps the range valid: low 10 with high 5 gives the range 10 to 10.
  progress_->setRange(low, qMax(low, high));
  if (reset) {
    pendingPos_ = low;
    progress_->setValue(low);
  }
}

void CVelqorWnd::SetJobPos(int position) {
  // Only the latest position is kept; ApplyJobPos paints it when the timer fires.
  pendingPos_ = position;
  if (!progressPaint_->isActive()) progressPaint_->start(kProgressPaintMs);
}

// Clamped to the range: with a range of 0 to 100, a pending 130 shows as 100.
void CVelqorWnd::ApplyJobPos() { progress_->setValue(qBound(progress_->minimum(), pendingPos_, progress_->maximum())); }

bool CVelqorWnd::ProcessEventsUntil(platform::Event& done) {
  // Already done: no nested loop is started.
  if (done.IsSet()) return true;
  QEventLoop loop;
  QTimer poll;
  // The event is checked by polling every 20 ms; the loop also quits once a close after the job
  // has been asked for.
  connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done.IsSet() || closeAfterJob_) loop.quit();
  });
  poll.start(kJobPollMs);
  // When a close was asked for before this point the loop is not entered, and the answer is just
  // whether done is set.
  if (!closeAfterJob_) loop.exec();
  // Also false when the program was told to quit, which ends every event loop.
  return done.IsSet();
}
