/*
 * The program's main window holds the central CVelqorWnd, a ribbon top bar, a three-pane status
 * bar and the popups. The constructor only sizes and places the window; Create must follow it to
 * register the frame and the log-in dialog with the bridge, start the program clock and build the
 * main window, then the ribbon. Menus, the ribbon and the main window all report commands through
 * PostCommand, which queues OnCommand, and the main window gets the first chance to handle each
 * one. The frame also shows the log-in state and the market time, keeps each shown popup so it can
 * be closed with the frame, and defers a close while a job runs.
 */
#include "velqor/ui/shell/main_frame.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <ctime>

#include "platform/format.h"
#include "velqor/foundation/browser.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/shell/about_popup.h"
#include "velqor/ui/shell/frame_menus.h"
#include "velqor/ui/shell/hot_sites.h"
#include "velqor/ui/shell/login_dialog.h"
#include "velqor/ui/shell/main_window.h"
#include "velqor/ui/shell/shop_pages.h"
#include "velqor/ui/shell/ui_bridge.h"
#include "velqor/ui/widgets/command_action.h"
#include "velqor/ui/widgets/icons.h"
#include "velqor/ui/widgets/ribbon_bar.h"
#include "velqor/ui/qt_text.h"

namespace {

constexpr char16_t kTitle[] = u"Halcyra.Velqor（Velqor）";
constexpr int kInitialHeight = 640;
constexpr int kPaneCount = 3;
constexpr unsigned kFrameInformation = kMbOk | kMbIconInformation;

}  // namespace

CMainFrame::CMainFrame(FrameSetup setup)
    : setup_(std::move(setup)),
      manager_(setup_.manager),
      bridge_(setup_.bridge),
      prompt_(setup_.prompt),
      jobs_(this, &setup_.prompt),
      files_(this) {
  setObjectName(QStringLiteral("MainFrame"));
  setWindowTitle(ToQString(kTitle));
  setWindowIcon(ProgramIcon(kIconProgram));
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(kMinimumWidth, kInitialHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The top-left corner is where an 800 x 640 window would be centred; the size is what a
    // desktop gives a new main window, three quarters of the screen, as far as the free area
    // reaches from that corner, and never below the minimum.
    const QSize size = screen->size();
    // Example: a 1920 x 1080 screen with a 1920 x 1040 free area gives the corner (560, 220), a
    // width of min(1440, 1360) = 1360 and a height of min(810, 820) = 810.
    const QPoint corner((size.width() - kMinimumWidth) / 2, (size.height() - kInitialHeight) / 2);
    const QRect free = screen->availableGeometry();
    const int width = std::min(size.width() * 3 / 4, free.right() + 1 - corner.x());
    const int height = std::min(size.height() * 3 / 4, free.bottom() + 1 - corner.y());
    move(corner);
    // On a small screen the minimum wins, and the window may then reach past the free area.
    resize(std::max(width, int(kMinimumWidth)), std::max(height, kInitialHeight));
  }
  // Every clock reading goes through setup_.now; when none was given, it is the system time in
  // seconds.
  if (!setup_.now) setup_.now = [] { return static_cast<int64_t>(time(nullptr)); };
}

CMainFrame::~CMainFrame() {
  // The bridge holds this frame and a callback capturing it; clearing them keeps later calls
  // through the bridge from reaching a destroyed frame.
  bridge_.SetLoginDialog(nullptr);
  bridge_.SetMainWindow(nullptr);
  bridge_.SetFrame(nullptr);
}

void CMainFrame::Create() {
  // The panes exist before the bridge can route anything to the frame, since the clock and log-in
  // displays write into them.
  CreateStatusBar();
  bridge_.SetFrame(this);
  bridge_.SetLoginDialog([this] { return RunLoginDialog(); });

  clockTimer_ = new QTimer(this);
  clockTimer_->setObjectName(QString::number(kTimerProgramClock));
  connect(clockTimer_, &QTimer::timeout, this, &CMainFrame::OnProgramClockTimer);
  clockTimer_->start(kClockMs);
  // This timer is only created here; ShowMarketTime starts it once a market offset is known.
  marketTimer_ = new QTimer(this);
  marketTimer_->setObjectName(QString::number(kTimerMarketTime));
  connect(marketTimer_, &QTimer::timeout, this, &CMainFrame::OnMarketTimeTimer);

  MainWindowSetup window{manager_,
                         bridge_,
                         prompt_,
                         jobs_,
                         files_,
                         setup_.areas,
                         DispatcherHooks{[this] { return RunLoginDialog(); }, setup_.updateCheck},
                         setup_.programFolder};
  // The main window must exist before BuildRibbon, whose menus read mainWindow_->OffsetTables().
  mainWindow_ = new CVelqorWnd(window, this);
  setCentralWidget(mainWindow_);
  connect(mainWindow_, &CVelqorWnd::postCommand, this, &CMainFrame::PostCommand);
  connect(mainWindow_, &CVelqorWnd::loggedIn, this, &CMainFrame::ShowLoggedIn);
  connect(mainWindow_, &CVelqorWnd::loggedOut, this, &CMainFrame::ShowLoggedOut);
  // Queued, so the close runs after the finishing job's signal has returned rather than inside it.
  connect(mainWindow_, &CVelqorWnd::closeAfterJob, this, &QWidget::close, Qt::QueuedConnection);
  mainWindow_->Create();
  BuildRibbon();
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QString::number(kIdFrameStatusBar));
  // Pane 0 stretches on the left and the others sit on the right; each pane's object name is its
  // index, which StatusPane uses.
  for (int i = 0; i < kPaneCount; ++i) {
    auto* pane = new QLabel(bar);
    pane->setObjectName(QString::number(i));
    pane->setTextFormat(Qt::PlainText);
    if (i == 0) {
      pane->setContentsMargins(8, 1, 2, 1);
      bar->addWidget(pane, 1);
    } else {
      bar->addPermanentWidget(pane);
    }
    panes_.append(pane);
  }
}

// Returns null for an index outside the panes, so callers must check.
QLabel* CMainFrame::StatusPane(int index) const { return index >= 0 && index < panes_.size() ? panes_[index] : nullptr; }

void CMainFrame::ApplyTooltipKey(QToolButton* control, int key) {
  // Key 0 or a key with no tooltip leaves the control unchanged.
  const tag_Tooltip* tip = key ? ResMgr().FindTooltip(key) : nullptr;
  if (!tip) return;
  ApplyTooltip(control, ToQString(tip->label.value_or(tstring())), ToQString(tip->text.value_or(tstring())));
}

void CMainFrame::AddMenu(QMenu* menu) {
  menus_.append(menu);
  // Actions of submenus are reported by their top-level menu too: one connection per tree.
  connect(menu, &QMenu::triggered, this, [this](QAction* action) {
    const int id = CommandIdOf(action);
    // Actions without a command id (0 or less) are ignored.
    if (id > 0) PostCommand(id);
  });
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    // Enabled and checked states are refreshed from the preferences and offset tables each time
    // the menu opens.
    UpdateCommandStates(*menu, GetPreferences(), mainWindow_->OffsetTables());
  });
}

void CMainFrame::BuildRibbon() {
  ribbon_ = new CBrenquilRibbonBar(this);
  setMenuWidget(ribbon_);
  connect(ribbon_, &CBrenquilRibbonBar::commandTriggered, this, &CMainFrame::PostCommand);

  quickAccess_ = new QMenu(this);
  quickAccess_->setObjectName(QString::number(kMenuQuickAccess));
  // The ribbon calls this again before showing the menu, so it reflects the log-in state at that
  // moment, not only at build time.
  ribbon_->SetQuickAccess(quickAccess_, [this](QMenu& menu) { PrepareQuickAccessMenu(menu, manager_.IsLoggedIn()); });
  PrepareQuickAccessMenu(*quickAccess_, manager_.IsLoggedIn());
  AddMenu(quickAccess_);
  if (const tag_Tooltip* tip = ResMgr().FindTooltip(kTipQuickAccess); tip && tip->text)
    ribbon_->SetAccountCaption(ToQString(*tip->text));

  const std::vector<TopMenu>& menus = MainMenuDefinition();
  const TopMenu* advanced = nullptr;
  for (size_t i = 0; i < menus.size(); ++i) {
    const TopMenu& top = menus[i];
    // The first top menu becomes the system button's menu rather than a popup button.
    if (i == 0) {
      QMenu* system = BuildCommandMenu(top.items, this);
      AddMenu(system);
      ApplyTooltipKey(ribbon_->SetSystemButton(ProgramIcon(kIconProgram), system), kTipSystemButton);
      continue;
    }
    // The advanced menu is found by its caption and set aside, so it is added on the right after
    // the shortcut button.
    if (tstring_view(top.caption) == u"高级设置") {
      advanced = &top;
      continue;
    }
    QToolButton* control = nullptr;
    if (top.id == kCmdHotSites) {
      control = ribbon_->AddPopupButton(ToQString(top.caption), nullptr);
      control->setObjectName(QString::number(kCmdHotSites));
      // This popup is filled from the web list in the program folder, not from the menu items.
      FillWebListPopup(*control, LoadWebList(setup_.programFolder));
      AddMenu(control->menu());
    } else {
      QMenu* menu = BuildCommandMenu(top.items, this);
      AddMenu(menu);
      control = ribbon_->AddPopupButton(ToQString(top.caption), menu);
    }
    ApplyTooltipKey(control, CaptionTooltipKey(top.caption));
  }

  ApplyTooltipKey(ribbon_->AddCommandButton(kCmdDesktopShortcutButton, QStringLiteral("桌面快捷方式"),
                                            StripIcon(kIconStripTopBar, 1, 16), CBrenquilRibbonBar::Side::kRight, true),
                  kTipDesktopShortcut);
  if (advanced) {
    QMenu* menu = BuildCommandMenu(advanced->items, this);
    FillDelistOffsetMenus(*menu, mainWindow_->OffsetTables());
    AddMenu(menu);
    ApplyTooltipKey(ribbon_->AddPopupButton(ToQString(advanced->caption), menu, CBrenquilRibbonBar::Side::kRight),
                    kTipAdvancedMenu);
  }
  ApplyTooltipKey(ribbon_->AddCommandButton(kCmdReadme, QStringLiteral("使用说明"), StripIcon(kIconStripTopBar, 0, 16),
                                            CBrenquilRibbonBar::Side::kRight, true),
                  kTipReadme);
  AddAccountControls();
}

void CMainFrame::AddAccountControls() {
  nickButton_ = ribbon_->AddCommandButton(kCmdNickButton, QStringLiteral("游客"), ProgramIcon(kIconAccountPane),
                                          CBrenquilRibbonBar::Side::kRight);
  ApplyTooltipKey(nickButton_, kTipNickButton);
  loginLabel_ = ribbon_->AddLabel(QStringLiteral("未登录"), CBrenquilRibbonBar::Side::kRight);
  loginLabel_->setObjectName(QStringLiteral("LoginLabel"));
}

// ---- Commands ----

void CMainFrame::PostCommand(int commandId) {
  // Queued, so the command runs after the menu or signal that raised it has finished.
  QMetaObject::invokeMethod(this, [this, commandId] { OnCommand(commandId); }, Qt::QueuedConnection);
}

void CMainFrame::OnCommand(int id) {
  // Only ids the main window does not handle reach the frame's own cases.
  if (mainWindow_ && mainWindow_->HandleCommand(id)) return;
  switch (id) {
    case kCmdAbout:
    case kCmdAppAbout:
      OnAbout();
      return;
    case kCmdNickButton:
      OnNickButton();
      return;
    case kCmdSyncClock:
      OnSyncClock();
      return;
    case kCmdExit:
      close();
      return;
    default:
      break;
  }
  // Ids outside the command range are dropped here.
  if (id < kCommandRangeFirst || id > kCommandRangeLast || !mainWindow_) return;
  if (id == kCmdDesktopShortcutButton) {
    // The ribbon button's id is translated to the desktop shortcut command.
    mainWindow_->DispatchCommand(kCmdDesktopShortcut);
  } else if (id == kCmdDistributionPage) {
    // Without an address nothing happens.
    if (const std::optional<tstring> page = DistributionPageAddress(setup_.programFolder)) OpenUrlInIE(*page);
  } else {
    mainWindow_->DispatchCommand(id);
  }
}

// ---- Log-in state ----

void CMainFrame::ShowLoggedIn(const QString& accountName) {
  // Before BuildRibbon there are no account controls to update.
  if (!ribbon_) return;
  loginLabel_->setText(QStringLiteral("已登录"));
  nickButton_->setText(EscapeMnemonics(accountName));
  ribbon_->SetAccountCaption(QStringLiteral("退出登录"));
}

void CMainFrame::ShowLoggedOut() {
  if (!ribbon_) return;  // the manager's first 3202 may come before the top bar exists
  loginLabel_->setText(QStringLiteral("未登录"));
  nickButton_->setText(QStringLiteral("游客"));
  // The panes exist from Create's start, so pane 1 is there once the ribbon check has passed.
  StatusPane(1)->clear();
  ribbon_->SetAccountCaption(QStringLiteral("登录到淘宝网"));
}

void CMainFrame::OnNickButton() {
  if (!manager_.IsLoggedIn()) {
    // While logged out, the nick button acts as the log-in command.
    PostCommand(kCmdLogin);
    return;
  }
  const tag_TbUser* account = manager_.Accounts().Current();
  if (!account) {
    prompt_.MessageBox(u"系统错误", u"用户信息", kFrameInformation);
    return;
  }
  // An empty shop title shows as not yet open.
  const tstring shop = account->shopTitle.empty() ? tstring(u"暂未开店") : account->shopTitle;
  prompt_.MessageBox(platform::Format(u"用户昵称：%s\r\n店铺名称：%s\r\n", account->name, shop), u"用户信息",
                     kFrameInformation);
}

void CMainFrame::OnSyncClock() {
  // The message depends on whether the seller is logged in.
  if (!timeSynchronised_) {
    if (manager_.IsLoggedIn()) prompt_.MessageBox(u"现在尚未同步到淘宝时间", u"错误", kFrameInformation);
    else prompt_.MessageBox(u"请登录到淘宝", u"提示", kFrameInformation);
    return;
  }
  // A desktop program may not be allowed to set the clock: that counts as the time not taken.
  const int64_t marketTime = setup_.now() + marketOffset_;
  if (!setup_.setSystemClock || !setup_.setSystemClock(marketTime))
    prompt_.MessageBox(u"系统错误，无法同步淘宝时间", u"提示", kFrameInformation);
}

// ---- Clocks ----

void CMainFrame::ShowMarketTime(int64_t offset) {
  marketOffset_ = offset;
  timeSynchronised_ = true;
  // The timer starts only the first time; later calls update the offset and repaint the pane at
  // once.
  if (!marketTimer_->isActive()) marketTimer_->start(kClockMs);
  OnMarketTimeTimer();
}

void CMainFrame::OnMarketTimeTimer() {
  if (QLabel* pane = StatusPane(kFrameMarketTimePane)) pane->setText(ToQString(FormatTime(setup_.now() + marketOffset_)));
}

void CMainFrame::OnProgramClockTimer() { SetProgramClock(setup_.now()); }

// ---- Popups ----

void CMainFrame::OnAbout() {
  // Only one about popup exists at a time; ForgetPopup clears about_ when it closes.
  if (about_) return;
  about_ = new CBrenquilAbout(setup_.buildStamp, this);
  ShowPopup(about_);
}

void CMainFrame::OnShowComingSoon() {
  if (comingSoon_) return;
  comingSoon_ = new CBrenquilOpenSoon(this);
  ShowPopup(comingSoon_);
}

void CMainFrame::ShowPopup(CBrenquilPopupControl* popup) {
  // The closed connection is made once per popup, so showing it again does not add a second
  // forget.
  if (!shownPopups_.contains(popup)) {
    shownPopups_.append(popup);
    connect(popup, &CBrenquilPopupControl::closed, this, [this, popup] { ForgetPopup(popup); });
  }
  popup->ShowPopup();
}

void CMainFrame::ForgetPopup(CBrenquilPopupControl* popup) {
  shownPopups_.removeAll(popup);
  if (about_ == popup) about_ = nullptr;
  if (comingSoon_ == popup) comingSoon_ = nullptr;
  // deleteLater, because closed is raised from the popup itself.
  popup->deleteLater();
}

QList<CBrenquilPopupControl*> CMainFrame::ShownPopups() const {
  QList<CBrenquilPopupControl*> shown;
  // Entries whose popup has already been destroyed read null through QPointer and are skipped.
  for (const QPointer<CBrenquilPopupControl>& popup : shownPopups_)
    if (popup) shown.append(popup.data());
  return shown;
}

// ---- Log-in, activation, close ----

int CMainFrame::RunLoginDialog() { return ::RunLoginDialog(manager_, jobs_, prompt_, this); }

void CMainFrame::ActivateFromOtherInstance() {
  show();
  raise();
  activateWindow();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // No widget may go while a status-bar job still reports into it: the job is stopped first, and
  // the close comes again once it has returned.
  if (mainWindow_ && mainWindow_->JobRunning()) {
    mainWindow_->CloseAfterJob();
    event->ignore();
    return;
  }
  // The loop runs over a copy, so ForgetPopup removing entries while popups close does not disturb
  // it.
  for (CBrenquilPopupControl* popup : ShownPopups()) popup->ClosePopup();
  event->accept();
  // closed is emitted only once the close has been accepted.
  emit closed();
}
