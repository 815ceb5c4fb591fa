// The main frame, the main window and the dispatcher against the real plug-in, the in-process
// simulator and a temporary store: the top bar's menus, command routing, the log-in state and the
// marketplace time, the status-bar job, the account menu, the bridge's calls from other threads,
// and every command id of the dispatcher with what it does.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/ini_file.h"
#include "tests/ui/shell/shell_test_support.h"
#include "velqor/foundation/dates.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/headless_wait.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/shell/about_popup.h"
#include "velqor/ui/shell/command_dispatcher.h"
#include "velqor/ui/shell/main_window.h"
#include "velqor/ui/widgets/command_action.h"
#include "velqor/ui/widgets/ribbon_bar.h"
#include "velqor/ui/qt_text.h"

namespace {

namespace fs = std::filesystem;
using shelltest::OpenerRecorder;
using shelltest::PumpUntil;
using shelltest::ShellTest;
using shelltest::T;
using shelltest::U8;

// "id text" per action, "-" per separator.
std::vector<std::string> Entries(const QMenu& menu) {
  // Each entry is the action's command id and its text, for example "61402 准备上传", so a table row
  // checks both at once.
  std::vector<std::string> entries;
  for (const QAction* action : menu.actions())
    entries.push_back(action->isSeparator() ? "-"
                                            : std::to_string(CommandIdOf(action)) + " " + action->text().toStdString());
  return entries;
}

// Gives the first tool button whose text matches exactly, or nullptr.
QToolButton* ButtonByText(QWidget& parent, const char* text) {
  for (QToolButton* button : parent.findChildren<QToolButton*>())
    if (button->text().toStdString() == text) return button;
  return nullptr;
}

// A job that reports `positions` positions and then waits for its stop event.
class CountingJob final : public IWaitEngine {
 public:
  explicit CountingJob(int positions) : positions_(positions) {}
  void OnInit(IWait& wait) override {
    wait.SetText(u"正在计数");
    wait.SetRange(0, positions_, true);
  }
  // Run reports every position straight away, then blocks on the stop event with no time limit. It
  // returns only once the window sets stop, on cancel or on close. Both counters are atomics
  // because the test reads them while Run may still be going.
  void Run(IWait& wait, platform::Event& stop) override {
    for (int i = 1; i <= positions_; ++i) {
      wait.SetPos(i);
      reported = i;
    }
    stop.Wait(platform::kInfinite);
    stopped = true;
  }
  std::atomic<int> reported{0};
  std::atomic<bool> stopped{false};

 private:
  const int positions_;
};

using ShellFrame = ShellTest;

TEST_F(ShellFrame, TopBarMenusCarryThePartsIdsAndTexts) {
  // A quiet frame, so no start-up job runs while the menus are read.
  CMainFrame& made = MakeQuietFrame();
  CBrenquilRibbonBar& ribbon = *made.RibbonBar();
  const struct {
    const char* caption;
    std::vector<std::string> entries;
  } menus[] = {
      {"同步管理",
       {"61402 准备上传", "-", "61403 同步下载邮费模板", "61404 同步下载店内类目", "-", "61400 下载线上在售宝贝",
        "61401 下载线上库存宝贝", "-", "61434 同步待售宝贝状态", "-", "61563 管理图片空间"}},
      {"店铺入口", {"61500 淘宝首页", "61504 我的淘宝", "61502 已卖出的宝贝", "61501 出售中的宝贝", "61505 店铺管理平台"}},
      {"高级设置", {"-", "61435 清理本地缓存文件", "-", "61567 检查版本更新"}},
      {"宝贝挖掘", {"61530 整店下载指定店铺的宝贝", "61532 单个下载指定店铺的宝贝", "61531 选择下载指定店铺的宝贝"}},
  };
  // Each menu is found through its button's caption and compared entry by entry, separators
  // included.
  for (const auto& expected : menus) {
    QToolButton* button = ButtonByText(ribbon, expected.caption);
    ASSERT_TRUE(button && button->menu()) << expected.caption;
    EXPECT_EQ(Entries(*button->menu()), expected.entries) << expected.caption;
  }
  // The system button's menu is the first of menu 128.
  QToolButton* system = nullptr;
  // The system button is found by its menu starting with the about command 32819, not by a
  // caption.
  for (QToolButton* button : ribbon.findChildren<QToolButton*>())
    if (button->menu() && Entries(*button->menu()).front() == "32819 关于") system = button;
  ASSERT_TRUE(system);
  EXPECT_EQ(Entries(*system->menu()), (std::vector<std::string>{"32819 关于", "-", "57665 退出"}));
  // The hot-site control carries the shipped list; the buttons and account controls are there.
  QToolButton* hotSites = ribbon.findChild<QToolButton*>(QString::number(kCmdHotSites));
  ASSERT_TRUE(hotSites);
  EXPECT_FALSE(hotSites->isHidden());
  EXPECT_FALSE(hotSites->menu()->actions().isEmpty());
  // These controls are found by their object names, their command ids.
  for (int id : {kCmdDesktopShortcutButton, kCmdReadme, kCmdNickButton})
    EXPECT_TRUE(ribbon.findChild<QToolButton*>(QString::number(id))) << id;
  EXPECT_EQ(made.LoginLabel()->text().toStdString(), "未登录");
  EXPECT_EQ(made.NickButton()->text().toStdString(), "游客");
  EXPECT_EQ(made.windowTitle().toStdString(), "Halcyra.Velqor（Velqor）");
  EXPECT_EQ(made.minimumSize(), QSize(800, 600));
}

TEST_F(ShellFrame, AboutCommandShowsOnePopupUntilItCloses) {
  CMainFrame& made = MakeQuietFrame();
  QAction* about = nullptr;
  for (QMenu* menu : made.Menus())
    if (QAction* found = menu->findChild<QAction*>(QString::number(kCmdAbout))) about = found;
  ASSERT_TRUE(about);
  // Two triggers still give one about popup; the popup appears only after events are processed,
  // hence the wait.
  about->trigger();
  about->trigger();
  PumpUntil([&] { return made.AboutPopup() != nullptr; });
  ASSERT_TRUE(made.AboutPopup());
  EXPECT_EQ(made.ShownPopups().size(), 1);
  CBrenquilAbout* first = made.AboutPopup();
  // Once expired, the popup is cleared from both AboutPopup() and ShownPopups() on a later event.
  first->Expire();  // its show delay ran out
  PumpUntil([&] { return !made.AboutPopup() && made.ShownPopups().isEmpty(); });
  EXPECT_FALSE(made.AboutPopup());
  EXPECT_TRUE(made.ShownPopups().isEmpty());
  // A posted about command opens the popup again once the first one has gone.
  made.PostCommand(kCmdAppAbout);
  PumpUntil([&] { return made.AboutPopup() != nullptr; });
  EXPECT_TRUE(made.AboutPopup());
  made.OnShowComingSoon();
  made.OnShowComingSoon();
  EXPECT_EQ(made.ShownPopups().size(), 2);
}

TEST_F(ShellFrame, LogInStateAndMarketTimeFollowTheManager) {
  // The full frame runs the start-up job, which starts the manager thread; HasTbProc is awaited
  // before logging in.
  CMainFrame& made = MakeFrame();  // with the start-up job and the manager thread
  ASSERT_TRUE(PumpUntil([&] { return manager.HasTbProc(); }));
  EXPECT_EQ(made.LoginLabel()->text().toStdString(), "未登录");
  LogInSeller();
  ASSERT_TRUE(PumpUntil([&] { return made.LoginLabel()->text() == QStringLiteral("已登录"); }));
  EXPECT_EQ(made.NickButton()->text().toStdString(), linktest::kSeller);
  EXPECT_EQ(made.RibbonBar()->QuickAccessButton()->toolTip().toStdString(), "退出登录");
  EXPECT_EQ(made.MainWindow()->AccountPane()->text().toStdString(), std::string("  ") + linktest::kSeller);
  // The manager thread synchronises the time; the third pane shows the marketplace's.
  ASSERT_TRUE(PumpUntil([&] { return !made.StatusPane(kFrameMarketTimePane)->text().isEmpty(); }));
  // The pane shows the frame's fixed clock, 1330144230, shifted by the manager's synchronised
  // offset.
  EXPECT_EQ(made.StatusPane(kFrameMarketTimePane)->text().toStdString(), U8(FormatTime(now + manager.TimeOffset())));
  // The program clock is set from the frame's clock hook, so it reads `now` exactly.
  made.OnProgramClockTimer();
  EXPECT_EQ(ProgramClockNow(), now);

  // A text put into pane 1 shows that logging out clears it.
  made.StatusPane(1)->setText(QStringLiteral("x"));
  manager.Logout();
  ASSERT_TRUE(PumpUntil([&] { return made.LoginLabel()->text() == QStringLiteral("未登录"); }));
  EXPECT_EQ(made.NickButton()->text().toStdString(), "游客");
  EXPECT_TRUE(made.StatusPane(1)->text().isEmpty());
  EXPECT_EQ(made.RibbonBar()->QuickAccessButton()->toolTip().toStdString(), "登录到淘宝网");
}

TEST_F(ShellFrame, NickButtonAndClockCommandsTellTheSeller) {
  CMainFrame& made = MakeQuietFrame();
  // Box 0: not logged in. Box 1: logged in but the market time is not yet known. Box 2: the nick
  // button's user information. After ShowMarketTime(120), the first sync tries now + 120 and the
  // setter refuses it, giving box 3. The last sync succeeds without a box, so two attempts, both
  // now + 120, are recorded.
  made.OnSyncClock();
  LogInSeller();
  made.OnSyncClock();
  made.OnNickButton();
  made.ShowMarketTime(120);
  made.OnSyncClock();  // the clock cannot be set
  clockSettable = true;
  made.OnSyncClock();
  const std::vector<shelltest::Box> shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, "请登录到淘宝");
  EXPECT_EQ(shown[1].text, "现在尚未同步到淘宝时间");
  EXPECT_EQ(shown[1].caption, "错误");
  EXPECT_EQ(shown[2].caption, "用户信息");
  EXPECT_EQ(shown[2].text.rfind(std::string("用户昵称：") + linktest::kSeller + "\r\n店铺名称：", 0), 0u);
  EXPECT_EQ(shown[3].text, "系统错误，无法同步淘宝时间");
  EXPECT_EQ(clockSettings, (std::vector<int64_t>{now + 120, now + 120}));
}

TEST_F(ShellFrame, FrameOwnCommandsOpenTheDistributionPageAndTheDesktopLauncher) {
  // The recorder must be on PATH before the frame opens anything.
  OpenerRecorder opener;
  const std::string home = std::string(getenv("VELQOR_STORE_ROOT")) + "/home";
  fs::create_directories(home + "/config");
  fs::create_directories(home + "/Desktop");
  // The desktop folder is named through user-dirs.dirs in XDG_CONFIG_HOME, so the launcher is
  // written under the test's own home.
  std::ofstream(home + "/config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"" << home << "/Desktop\"\n";
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  CMainFrame& made = MakeQuietFrame();
  made.OnCommand(kCmdDistributionPage);
  ASSERT_TRUE(PumpUntil([&] { return !opener.Lines().empty(); }));
  EXPECT_EQ(opener.Lines().front(), "http://gongxiao.taobao.localhost:18080/shop_home.htm?supplierId=1000001");

  // The launcher already exists with other content; the command must overwrite it, not refuse.
  std::ofstream(home + "/Desktop/Velqor（Velqor）.desktop") << "old";
  made.OnCommand(kCmdDesktopShortcutButton);
  std::ifstream launcher(home + "/Desktop/Velqor（Velqor）.desktop");
  const std::string text((std::istreambuf_iterator<char>(launcher)), std::istreambuf_iterator<char>());
  // The launcher must start the program from the build's bin folder and be executable by its
  // owner.
  EXPECT_NE(text.find("Exec=\"" + U8(BinFolder()) + "/velqor\"\n"), std::string::npos) << text;
  EXPECT_NE(fs::status(home + "/Desktop/Velqor（Velqor）.desktop").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"在桌面成功创建了Velqor的快捷方式！"});
}

TEST_F(ShellFrame, StatusBarJobShowsProgressAndStopsOnCancel) {
  CMainFrame& made = MakeQuietFrame();
  CVelqorWnd& window = *made.MainWindow();
  auto* progress = window.findChild<QProgressBar*>(QString::number(kIdJobProgressPane));
  auto* cancel = window.findChild<QToolButton*>(QString::number(kCmdCancelJob));
  auto* status = window.findChild<QLabel*>(QString::number(kIdStatusTextPane));
  ASSERT_TRUE(progress && cancel && status);
  // The progress bar stays hidden until a job runs.
  EXPECT_TRUE(progress->isHidden());
  CountingJob job(10000);
  CountingJob second(1);
  int refused = -1;
  // RunStatusBarJob blocks in its own event loop until the job returns. A zero-delay timer
  // therefore runs these checks while the job waits on its stop event.
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(PumpUntil([&] { return job.reported == 10000 && progress->value() == 10000; }));
    EXPECT_FALSE(progress->isHidden());
    EXPECT_EQ(status->text().toStdString(), "正在计数");
    // A second job while one is running is refused at once with 0, and the status text says so.
    refused = window.RunStatusBarJob(second);
    EXPECT_EQ(status->text().toStdString(), "已存在一个正在进行中的操作！");
    // Cancel sets the job's stop event and then disables itself; the second click must change
    // nothing.
    cancel->click();
    PumpUntil([&] { return !cancel->isEnabled(); });
    cancel->click();  // disabled: nothing more
  });
  // When the job has returned, the progress bar and the cancel button are hidden again and no job
  // is marked running.
  EXPECT_EQ(window.RunStatusBarJob(job), 2);
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(job.stopped);
  EXPECT_TRUE(progress->isHidden());
  EXPECT_TRUE(cancel->isHidden());
  EXPECT_FALSE(window.JobRunning());
}

TEST_F(ShellFrame, ClosingDuringAStatusBarJobStopsItFirst) {
  CMainFrame& made = MakeQuietFrame();
  int closed = 0;
  QObject::connect(&made, &CMainFrame::closed, [&] { ++closed; });
  CountingJob job(3);
  QTimer::singleShot(0, [&] {
    PumpUntil([&] { return job.reported == 3; });
    // A close during a job is held back. The window stays visible and `closed` is not emitted
    // until the job has stopped and returned, and it is emitted once, on a later event.
    made.close();
    EXPECT_EQ(closed, 0);  // the window stays until the job has returned
    EXPECT_TRUE(made.isVisible());
  });
  EXPECT_EQ(made.MainWindow()->RunStatusBarJob(job), 2);
  EXPECT_TRUE(job.stopped);
  EXPECT_EQ(closed, 0);
  ASSERT_TRUE(PumpUntil([&] { return closed == 1; }));
  EXPECT_FALSE(made.isVisible());
}

TEST_F(ShellFrame, AccountMenuListsTheAccountsAndSwitches) {
  CMainFrame& made = MakeQuietFrame();
  CVelqorWnd& window = *made.MainWindow();
  CAccountStore& accounts = manager.Accounts();
  // With no current account, BuildAccountMenu returns false and adds no actions.
  accounts.SelectUser(u"");
  QMenu none;
  EXPECT_FALSE(window.BuildAccountMenu(none));  // no current account: no menu
  EXPECT_TRUE(none.actions().isEmpty());
  // Both selected names are listed; only the current one, the last selected, is checked, shown
  // here as "*".
  accounts.SelectUser(u"杭州小店");
  accounts.SelectUser(T(linktest::kSeller));
  QMenu menu;
  ASSERT_TRUE(window.BuildAccountMenu(menu));
  std::vector<std::string> items;
  for (QAction* action : menu.actions()) items.push_back(action->text().toStdString() + (action->isChecked() ? "*" : ""));
  EXPECT_EQ(items, (std::vector<std::string>{"杭州小店", std::string(linktest::kSeller) + "*"}));
  // Choosing switches the account at once, but the account pane follows on a later event, hence
  // the wait.
  window.ChooseAccount(menu.actions()[0]);
  EXPECT_EQ(U8(accounts.CurrentName()), "杭州小店");
  PumpUntil([&] { return window.AccountPane()->text() == QStringLiteral("  杭州小店"); });
  EXPECT_EQ(window.AccountPane()->text().toStdString(), "  杭州小店");
}

TEST_F(ShellFrame, AnAccountNameWithAnAmpersandShowsAsItIs) {
  CMainFrame& made = MakeQuietFrame();
  CVelqorWnd& window = *made.MainWindow();
  CAccountStore& accounts = manager.Accounts();
  // The raw name holds a single ampersand, which Qt would otherwise take as a mnemonic marker.
  const QString name = QStringLiteral("A&B 小店");
  const QString shown = QStringLiteral("A&&B 小店");  // Qt shows "&&" as "&" and takes no shortcut
  accounts.SelectUser(FromQString(name));
  PumpUntil([&] { return window.AccountPane()->text() == QStringLiteral("  ") + shown; });
  EXPECT_EQ(window.AccountPane()->text(), QStringLiteral("  ") + shown);
  // An empty mnemonic shows the ampersand was doubled and no shortcut letter was taken.
  EXPECT_TRUE(QKeySequence::mnemonic(window.AccountPane()->text()).isEmpty());
  made.ShowLoggedIn(name);
  EXPECT_EQ(made.NickButton()->text(), shown);
  EXPECT_TRUE(QKeySequence::mnemonic(made.NickButton()->text()).isEmpty());

  accounts.SelectUser(T(linktest::kSeller));
  QMenu menu;
  ASSERT_TRUE(window.BuildAccountMenu(menu));
  const QAction* entry = nullptr;
  // The menu entry carries the doubled text, yet choosing it must switch to the raw name.
  for (const QAction* action : menu.actions())
    if (action->text() == shown) entry = action;
  ASSERT_NE(entry, nullptr) << "the menu shows the name as it is";
  window.ChooseAccount(entry);
  EXPECT_EQ(accounts.CurrentName(), FromQString(name)) << "and switches to the account of that name";
}

TEST_F(ShellFrame, BridgeCallsFromAnotherThreadArriveInOrderAndCountsCoalesce) {
  CMainFrame& made = MakeQuietFrame();
  panes->counts.clear();
  // The worker floods 2000 count and status calls and is joined before any pumping, so every call
  // is already queued when the window starts handling them.
  std::thread worker([&] {
    for (int i = 0; i < 2000; ++i) {
      GoodsCountTexts texts;
      texts.local = T("本地宝贝共计 " + std::to_string(i) + " 件");
      bridge->ShowGoodsCounts(texts);
      bridge->ShowStatusText(texts.local);
    }
    bridge->ShowAccountName(u"远方的帐户");
    bridge->PostCommand(kCommandLoggedIn);
  });
  worker.join();
  auto* status = made.MainWindow()->findChild<QLabel*>(QString::number(kIdStatusTextPane));
  ASSERT_NE(status, nullptr);
  // The last values must win: a status of 1999 shows the calls kept their order.
  PumpUntil([&] {
    return status && status->text() == QStringLiteral("本地宝贝共计 1999 件") && !panes->counts.empty() &&
           U8(panes->counts.back().local) == "本地宝贝共计 1999 件" &&
           made.MainWindow()->AccountPane()->text() == QStringLiteral("  远方的帐户");
  });
  EXPECT_EQ(status->text().toStdString(), "本地宝贝共计 1999 件");
  ASSERT_FALSE(panes->counts.empty());
  // 2000 count calls from another thread collapse into a few pane updates.
  EXPECT_LT(panes->counts.size(), 10u);  // a burst is one update, not one per call
  EXPECT_EQ(U8(panes->counts.back().local), "本地宝贝共计 1999 件");
  EXPECT_EQ(made.MainWindow()->AccountPane()->text().toStdString(), "  远方的帐户");
  // On the user-interface thread a call acts at once. A text that no longer holds is taken off
  // only while it is still the one shown.
  bridge->ShowStatusText(u"此刻");
  EXPECT_EQ(status->text().toStdString(), "此刻");
  bridge->ClearStatusText(u"早先");
  EXPECT_EQ(status->text().toStdString(), "此刻");
  bridge->ClearStatusText(u"此刻");
  EXPECT_EQ(status->text().toStdString(), "");
}

// A command over many checked rows changes the counts once per record on the user-interface
// thread: the pane shows the last texts once, at the next turn of the event loop.
TEST_F(ShellFrame, CountsAskedManyTimesOnTheWindowThreadShowOnce) {
  MakeQuietFrame();
  // Counts queued while the frame was made are handled first, so after the clear only this loop's
  // updates can arrive.
  QCoreApplication::processEvents();  // what the frame's making queued
  panes->counts.clear();
  for (int i = 0; i < 5000; ++i) {
    GoodsCountTexts texts;
    texts.local = T("本地宝贝共计 " + std::to_string(i) + " 件");
    bridge->ShowGoodsCounts(texts);
  }
  // Unlike status text, counts asked on the window thread wait for the event loop. The 5000 calls
  // give no update yet, and then one update with the last texts.
  EXPECT_TRUE(panes->counts.empty());
  PumpUntil([&] { return !panes->counts.empty(); });
  ASSERT_EQ(panes->counts.size(), 1u);
  EXPECT_EQ(U8(panes->counts.back().local), "本地宝贝共计 4999 件");
}

// ---- The dispatcher, driven directly ----

class RecordingDialogs final : public IDownloadDialogs {
 public:
  // Each dialog records its name and returns the scripted choice; nullopt stands for a cancelled
  // dialog. SampleShop and Collect are always cancelled.
  std::optional<GetListChoices> RunGetList(QWidget*) override {
    calls.push_back("GetList");
    return getList;
  }
  std::optional<SampleChoices> RunSample(QWidget*) override {
    calls.push_back("Sample");
    return sample;
  }
  std::optional<SampleShopChoices> RunSampleShop(QWidget*) override {
    calls.push_back("SampleShop");
    return std::nullopt;
  }
  std::optional<CollectChoices> RunCollect(QWidget*) override {
    calls.push_back("Collect");
    return std::nullopt;
  }
  std::vector<std::string> calls;
  std::optional<GetListChoices> getList;
  std::optional<SampleChoices> sample;
};

class Dispatcher : public ShellTest {
 protected:
  // The pane area is owned by the test, with no frame. The manager is set up with the bridge, the
  // prompt and the headless job runner, and Init must return 1. The hooks count log-in dialogs and
  // update offers, and record the stop handle's state on each update check.
  void SetUp() override {
    ShellTest::SetUp();
    panesOwner = std::make_unique<shelltest::RecordingPanes>(nullptr);
    manager.SetStoreView(bridge.get());
    ASSERT_EQ(manager.Init(bridge.get(), prompt.get(), &jobs), 1);
    dispatcher = std::make_unique<CCommandDispatcher>(DispatcherSetup{
        manager, *prompt, jobs, *bridge, dialogs, offsets,
        DispatcherHooks{[this] {
                          ++loginDialogs;
                          return 0;
                        },
                        UpdateCheckHooks{[this](AbortHandle abort) {
                                           // The handle goes with the job: only its state is kept.
                                           updateReads.push_back(!abort ? "no stop" : abort->IsSet() ? "stopped" : "running");
                                           return updateResult;
                                         },
                                         [this] {
                                           ++offers;
                                           return offerResult;
                                         }}},
        BinFolder(), nullptr, [this] { return static_cast<IPaneArea*>(panesOwner.get()); }});
  }
  // The dispatcher goes first, before the manager exits in ShellTest::TearDown. The pane area goes
  // last because the dispatcher's pane callback hands it out.
  void TearDown() override {
    dispatcher.reset();
    ShellTest::TearDown();
    panesOwner.reset();
  }
  std::string SavedSetting(const char* section, const char* key) {
    platform::IniFile file;
    file.Load(NativePath(StoreRoot() + u"/Config/Preferences.ini"), platform::kSystemCodePage);
    return U8(file.Get(T(section), T(key)).value_or(u"<none>"));
  }

  CHeadlessWait jobs;
  RecordingDialogs dialogs;
  DelistOffsetTables offsets;
  std::unique_ptr<shelltest::RecordingPanes> panesOwner;
  std::unique_ptr<CCommandDispatcher> dispatcher;
  int loginDialogs = 0;
  int updateResult = kUpdateUpToDate;
  std::vector<std::string> updateReads;
  int offers = 0;
  int offerResult = kUpdateDeclined;
};

TEST_F(Dispatcher, SchedulingAndSettingCommandsChangeAndSaveTheSettings) {
  // The slot commands read these tables: kCmdAutoRelistFirst is slot 0 (-1800), and
  // kCmdAutoShowcaseFirst + 2 is slot 2 (-900).
  offsets.relist[0] = -1800;
  offsets.showcase[2] = -900;
  // Starting values that differ from each command's result, so every row shows a change.
  ChangePreferences([](tag_Preferences& p) {
    p.TbAutoUpload = 300;
    p.TbAutoShopWin = -60;
    p.TbAdvanceUpload = 0;
    p.web_shopwin = 1;
  });
  const struct {
    int id;
    std::function<bool()> effect;
    const char* what;
  } table[] = {
      {kCmdAutoRelistOff, [&] { return GetPreferences().TbAutoUpload == -1 && SavedSetting("TbSetup", "TbAutoUpload") == "-1"; },
       "re-listing off, saved"},
      {kCmdAutoShowcaseOff, [&] { return GetPreferences().TbAutoShopWin == -1 && SavedSetting("TbSetup", "TbAutoShopWin") == "-1"; },
       "shop window off, saved"},
      {kCmdAutoRelistFirst, [&] { return GetPreferences().TbAutoUpload == -1800; }, "slot 0's re-listing offset"},
      {kCmdAutoShowcaseFirst + 2, [&] { return GetPreferences().TbAutoShopWin == -900; }, "slot 2's shop-window offset"},
      {kCmdAdvanceUpload, [&] { return GetPreferences().TbAdvanceUpload == 1 && SavedSetting("TbSetup", "TbAdvanceUpload") == "1"; },
       "advance upload toggled on"},
      {kCmdToggleWebShopwin, [&] { return GetPreferences().web_shopwin == 0 && SavedSetting("Brenquil", "web_shopwin") == "0"; },
       "web shop window toggled off"},
      {kCmdToggleWebShopwin, [&] { return GetPreferences().web_shopwin == 1 && SavedSetting("Brenquil", "web_shopwin") == "1"; },
       "and back on"},
      {kCmdPrepareUpload, [&] { return panesOwner->calls == std::vector<std::string>{"ShowLocalGoodsPane"}; },
       "the local goods pane"},
      {kCmdDownloadPostages, [&] { return panesOwner->calls.back() == "DownloadPostages"; }, "the postage download"},
      {kCmdDownloadShopCategories, [&] { return panesOwner->calls.back() == "DownloadShopCategories"; },
       "the shop-category download"},
      {61999, [&] { return boxes.Boxes().empty() && panesOwner->calls.size() == 3; }, "an unknown id does nothing"},
  };
  // Rows run in order and build on each other. The two toggles of web_shopwin go 1 to 0 and back
  // to 1, and the unknown id's count of 3 is the three pane calls made by earlier rows.
  for (const auto& row : table) {
    dispatcher->DispatchCommand(row.id);
    EXPECT_TRUE(row.effect()) << row.id << ": " << row.what;
  }
}

TEST_F(Dispatcher, CommandsThatNeedALogInOfferItFirst) {
  // Every box is answered No, declining the log-in.
  boxes.Answer({}, kIdNo);
  const struct {
    int id;
    const char* question;
  } table[] = {
      {kCmdPageHome, "您需要登录到淘宝后才可以执行此操作，要现在登录吗？"},
      {kCmdPagePictureSpace, "您需要登录到淘宝后才可以执行此操作，要现在登录吗？"},
      {kCmdCollectOne, "您当前尚未登录淘宝网，要现在登录吗？"},
      {kCmdCollectChosen, "您当前尚未登录淘宝网，要现在登录吗？"},
      {kCmdCollectWholeShop, "您当前尚未登录淘宝网，要现在登录吗？"},
      {kCmdSyncGoodsState, "您当前尚未登录淘宝网，要现在登录吗？"},
  };
  for (const auto& row : table) {
    const size_t before = boxes.Boxes().size();
    dispatcher->DispatchCommand(row.id);
    ASSERT_EQ(boxes.Boxes().size(), before + 1) << row.id;
    EXPECT_EQ(boxes.Boxes().back().text, row.question) << row.id;
  }
  // None of the commands went past the declined log-in to its dialog.
  EXPECT_TRUE(dialogs.calls.empty());  // a declined log-in ends the command
}

TEST_F(Dispatcher, PagesOpenThroughTheSellersSession) {
  OpenerRecorder opener;
  LogInSeller();
  dispatcher->DispatchCommand(kCmdPageMyTaobao);
  dispatcher->DispatchCommand(kCmdPageSold);
  ASSERT_TRUE(PumpUntil([&] { return opener.Lines().size() == 2; }));
  // Each page is one opener call with the sign-on address; the two may finish in either order.
  const std::string login = HostOf("login") + "/member/loginByIm.do?";
  int myTaobao = 0;
  int sold = 0;
  for (const std::string& line : opener.Lines()) {
    EXPECT_EQ(line.rfind(login, 0), 0u) << line;
    if (line.find("&url=http%3A%2F%2Fi.taobao.localhost%3A18080%2Fmy_taobao.htm&") != std::string::npos) ++myTaobao;
    if (line.find("%2Ftrade%2Fitemlist%2Flist_sold_items.htm%3Fnekot%3D") != std::string::npos) ++sold;
  }
  EXPECT_EQ(myTaobao, 1);
  EXPECT_EQ(sold, 1);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Dispatcher, LogInCommandsLogOutFirstAndLogOutEndsTheSession) {
  LogInSeller();
  // Re-login first logs out, then opens the log-in dialog. Login opens it again, while Logout ends
  // the session without a dialog, so the count stays 2.
  dispatcher->DispatchCommand(kCmdRelogin);
  EXPECT_FALSE(manager.IsLoggedIn());
  EXPECT_EQ(loginDialogs, 1);
  dispatcher->DispatchCommand(kCmdLogin);
  EXPECT_EQ(loginDialogs, 2);
  LogInSeller();
  dispatcher->DispatchCommand(kCmdLogout);
  EXPECT_FALSE(manager.IsLoggedIn());
  EXPECT_EQ(loginDialogs, 2);
}

TEST_F(Dispatcher, SingleItemDownloadTakesOnlyWellFormedAddresses) {
  LogInSeller();
  // The address is built from the simulated shop's first item, so a real download can succeed.
  const uint64_t itemId = shop().With([](marketsim::ShopData& data) { return data.items.front().numIid; });
  const std::string longAddress = "http://item.taobao.localhost:18080/item.htm?ali_refid=a1&id=" + std::to_string(itemId);
  ASSERT_GE(longAddress.size(), 40u);
  // The 35-character address is refused with a box. The second address, asserted to be at least 40
  // characters, is downloaded into the current account and shows the local goods pane once.
  dialogs.sample = SampleChoices{T("http://item.taobao.com/item.htm?id=12"), true, false};  // 35 characters
  dispatcher->DispatchCommand(kCmdCollectOne);
  dialogs.sample = SampleChoices{T(longAddress), true, false};
  dispatcher->DispatchCommand(kCmdCollectOne);
  ASSERT_FALSE(boxes.Boxes().empty());
  EXPECT_EQ(boxes.Boxes().front().text, "请输入合法淘宝网址");
  EXPECT_EQ(panesOwner->calls, std::vector<std::string>{"ShowLocalGoodsPane"});
  tag_TbUser* account = manager.Accounts().Current();
  ASSERT_TRUE(account);
  // The account's goods are read under their lock.
  std::lock_guard guard(account->goodsLock);
  ASSERT_EQ(account->goods.size(), 1u);
  EXPECT_EQ(U8(account->goods.front()->num_iid), std::to_string(itemId));
}

TEST_F(Dispatcher, DownloadDialogsThatAreCancelledStartNothing) {
  // With no choices, both downloads stop at the cancelled dialog, before any log-in check, so no
  // box appears.
  dispatcher->DispatchCommand(kCmdDownloadOnSale);
  dispatcher->DispatchCommand(kCmdDownloadInStock);
  EXPECT_EQ(dialogs.calls, (std::vector<std::string>{"GetList", "GetList"}));
  EXPECT_TRUE(boxes.Boxes().empty());
  // With the choices made, the download checks the log-in itself.
  boxes.Answer({}, kIdNo);
  dialogs.getList = GetListChoices{};
  dispatcher->DispatchCommand(kCmdDownloadOnSale);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "您当前尚未登录淘宝网，要现在登录吗？");
}

TEST_F(Dispatcher, UpdateCheckCleanUpAndReadMeCommands) {
  OpenerRecorder opener;
  // The version file is read as a job with its stop event; a newer version is offered after it.
  dispatcher->DispatchCommand(kCmdCheckUpdate);
  updateResult = kUpdateCheckFailed;
  dispatcher->DispatchCommand(kCmdCheckUpdate);
  updateResult = kUpdateAvailable;
  dispatcher->DispatchCommand(kCmdCheckUpdate);
  offerResult = kUpdateAccepted;
  dispatcher->DispatchCommand(kCmdCheckUpdate);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "你所使用的版本是最新版本！");
  EXPECT_EQ(boxes.Boxes()[1].text, "读取服务器版本信息出错！");
  EXPECT_EQ(boxes.Boxes()[1].caption, "");  // the application's title
  EXPECT_EQ(boxes.Boxes()[1].type, kMbOk | kMbIconInformation);
  EXPECT_EQ(offers, 2);
  EXPECT_EQ(updateReads, std::vector<std::string>(4, "running"));
  size_t jobTexts = 0;
  for (const CHeadlessWait::Call& call : jobs.Calls())
    if (call.kind == CHeadlessWait::Call::Kind::kSetText && call.text == CWaitObject::kDefaultWaitText) ++jobTexts;
  EXPECT_EQ(jobTexts, 4u);

  // Stopped by the seller while the request runs: nothing is offered or told.
  jobs.Cancel();
  updateResult = kUpdateAvailable;
  dispatcher->DispatchCommand(kCmdCheckUpdate);
  EXPECT_EQ(updateReads.back(), "stopped");
  EXPECT_EQ(offers, 2);
  EXPECT_EQ(boxes.Boxes().size(), 2u);

  // With no pictures to delete, the clean-up reports through the job runner's message box,
  // recorded in jobs.Calls() and not in `boxes`.
  dispatcher->DispatchCommand(kCmdCleanCache);
  bool told = false;
  for (const CHeadlessWait::Call& call : jobs.Calls())
    if (call.kind == CHeadlessWait::Call::Kind::kMessageBox && U8(call.text) == "没有图片被删除") told = true;
  EXPECT_TRUE(told);

  // The read-me opens the text file in the build's bin folder through the desktop opener.
  dispatcher->DispatchCommand(kCmdReadme);
  ASSERT_TRUE(PumpUntil([&] { return !opener.Lines().empty(); }));
  EXPECT_EQ(opener.Lines(), std::vector<std::string>{U8(BinFolder()) + "/velqor.txt"});
}

}  // namespace
