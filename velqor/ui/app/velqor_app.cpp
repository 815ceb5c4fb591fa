#include "velqor/ui/app/velqor_app.h"

#include <time.h>

#include <cerrno>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QMessageBox>
#include <QStyleFactory>

#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/format.h"
#include "velqor/foundation/browser.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/log_file.h"
#include "velqor/foundation/preferences.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/system_reason.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/image_library.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/app/chinese_language.h"
#include "velqor/ui/app/goods_save_timer.h"
#include "velqor/ui/app/program_areas.h"
#include "velqor/ui/app/single_instance.h"
#include "velqor/ui/app/stop_signals.h"
#include "velqor/ui/app/timer_thread.h"
#include "velqor/ui/app/update_check.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/description/web_engine_warm_up.h"
#include "velqor/ui/shell/main_frame.h"
#include "velqor/ui/shell/main_window.h"
#include "velqor/ui/qt_text.h"

namespace {

constexpr char16_t kFoldersFailed[] = u"无法建立数据文件夹：%s\r\n系统无法继续！";
constexpr char16_t kStoreInUse[] = u"数据文件夹“%s”正被另一个Velqor程序使用，本程序将退出。";
constexpr char16_t kStoreUnlocked[] =
    u"无法锁定数据文件夹“%s”：%s\r\n本程序照常运行，但无法阻止另一个Velqor程序同时打开这个数据文件夹；"
    u"两个程序同时修改会互相覆盖数据，请勿同时运行。";
constexpr char16_t kOtherStoreOpen[] = u"Velqor已经在运行，打开的数据文件夹是“%s”。\r\n要打开“%s”，请先退出Velqor再启动。";
// The lock file in the store root: one program per store, whatever its runtime folder.
constexpr char16_t kStoreLockName[] = u"Velqor.lock";
constexpr char16_t kCaptionNotice[] = u"提示";
constexpr char16_t kExitLine[] = u"Velqor正常退出";
// The fonts the program's looks name, and the one that shows their Chinese text here.
constexpr const char* kNamedFonts[] = {"宋体", "SimSun", "Segoe UI"};
constexpr char kChineseFont[] = "WenQuanYi Micro Hei";
constexpr int kListFontPoints = 9;

int64_t SystemNow() { return static_cast<int64_t>(::time(nullptr)); }

bool SetSystemClock(int64_t seconds) {
  const timespec when{static_cast<time_t>(seconds), 0};
  return ::clock_settime(CLOCK_REALTIME, &when) == 0;
}

}  // namespace

CVelqorApp::CVelqorApp(AppSetup setup)
    : setup_(std::move(setup)), prompt_(setup_.boxes ? *setup_.boxes : windowBoxes_, bridge_.Queue()) {
  if (!setup_.now) setup_.now = &SystemNow;
  if (!setup_.setSystemClock) setup_.setSystemClock = &SetSystemClock;
  // Before any window or box: Qt's own texts in Chinese whatever the desktop's locale.
  UseChineseLanguage(*qApp);
  bridge_.SetQuit([this] { RequestClose(); });
}

CVelqorApp::~CVelqorApp() { ExitInstance(); }

bool CVelqorApp::InitInstance() {
  instance_ = std::make_unique<CSingleInstance>(kInstanceText, setup_.runtimeFolder);
  // The running program comes forward and learns which store this start was meant for.
  if (instance_->ActivateRunningInstance(ToQString(ChosenStoreRoot().value_or(tstring())))) {
    secondInstance_ = true;
    return false;
  }

  if (!InitFolders()) {
    const tstring root = ChosenStoreRoot().value_or(tstring());
    prompt_.MessageBox(platform::Format(kFoldersFailed, root), kCaptionNotice, kMbOk | kMbIconError);
    return false;
  }
  if (!LockStore()) return false;
  ran_.folders = true;
  SetProgramClock(setup_.now());
  // The picture index is this program's from now on; the start-up job reads it, with the window up.
  ran_.pictures = true;
  LoadPreferences();
  ran_.preferences = true;
  ran_.log = StartProgramLog(kBuildStamp);
  // A settings file that was damaged or could not be read is told once, now that its line can
  // reach the log.
  TellPreferencesProblem(&prompt_);
  if (storeUnlockedError_ != 0)
    WriteLog(u"数据文件夹%s无法锁定，未受保护，另一个程序可能同时打开它：%s", StoreRoot(),
             GetSystemErrorLogText(storeUnlockedError_));
  // After the settings and the program folder: the update check reads its server from them.
  if (setup_.programFolder.empty()) setup_.programFolder = ProgramFolder();
  timer_ = std::make_unique<CTimerThread>([this](AbortHandle stop) { CheckNewVersion(stop); },
                                          setup_.manager.Pictures());
  timer_->Start();
  ran_.jorlith = LoadJorlith(setup_.programFolder);

  SetLook();
  if (!CreateFrame()) return false;
  QObject::connect(instance_.get(), &CSingleInstance::activateRequested, frame_,
                   &CMainFrame::ActivateFromOtherInstance);
  QObject::connect(instance_.get(), &CSingleInstance::activateRequested, frame_,
                   [this](const QString& root) { TellOtherStoreStart(root); });
  // Changed goods reach the disk within a second or two, not only at exit. Their bytes are taken
  // on this thread, which makes the other in-place changes of records, in short slices; the
  // store's writer writes them. The manager thread and the jobs write the records they hold
  // themselves when they are done with them.
  goodsSaveTimer_ = std::make_unique<CGoodsSaveTimer>(setup_.manager.Goods(), [this] {
    return frame_ && frame_->MainWindow() && frame_->MainWindow()->ManagerStarted();
  });
  goodsSaveTimer_->Start();
  frame_->show();
  if (setup_.startWebEngine) StartWebEngineWhenPainted(frame_);
  return true;
}

void CVelqorApp::TellOtherStoreStart(const QString& root) {
  const tstring wanted = FromQString(root);
  if (wanted.empty() || wanted == StoreRoot() || !frame_) return;
  // A notice that waits for nobody: the window goes on working while it is shown.
  const QString text = PlainLines(platform::Format(kOtherStoreOpen, StoreRoot(), wanted));
  auto* notice = new QMessageBox(QMessageBox::Information, ToQString(kCaptionNotice), text, QMessageBox::Ok, frame_);
  notice->setObjectName(QStringLiteral("otherStoreNotice"));
  notice->setTextFormat(Qt::PlainText);
  notice->setAttribute(Qt::WA_DeleteOnClose);
  notice->setModal(false);
  notice->show();
}

bool CVelqorApp::LockStore() {
  const tstring root = StoreRoot();
  storeLock_ = platform::FileLock::TryLock(NativePath(root + u"/" + kStoreLockName));
  const int error = errno;
  if (!storeLock_ && error == EWOULDBLOCK) {
    // Another program works on this store: this one writes nothing to it.
    prompt_.MessageBox(platform::Format(kStoreInUse, root), kCaptionNotice, kMbOk | kMbIconError);
    return false;
  }
  // A store that cannot be locked for another reason (a lock file that cannot be made, a network
  // file system without locks) is opened all the same, but the seller knows that a second program
  // would not be kept off it. Only a store this program holds alone is cleared of the temporary
  // files of writes a crash cut short: without the lock they may be another's.
  if (!storeLock_) {
    storeUnlockedError_ = error != 0 ? error : EIO;
    prompt_.MessageBox(platform::Format(kStoreUnlocked, root, GetSystemErrorText(storeUnlockedError_)), kCaptionNotice,
                       kMbOk | kMbIconWarning);
    return true;
  }
  // A big store holds many files: they are looked through on a thread of their own while the
  // window comes up and the start-up job loads the store. Neither is disturbed: no loader takes a
  // temporary file for a record, the sweep removes nothing but temporary files, and this
  // program's own writes under way meanwhile are kept.
  leftoverSweep_ = std::thread([folder = NativePath(root)] { platform::RemoveAtomicWriteLeftovers(folder); });
  return true;
}

void CVelqorApp::SetLook() {
  for (const char* named : kNamedFonts) QFont::insertSubstitution(QString::fromUtf8(named), QString::fromLatin1(kChineseFont));
  QApplication::setFont(QFont(QString::fromUtf8(kNamedFonts[0]), kListFontPoints));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // The optional skin of the program folder.
  QFile skin(ToQString(setup_.programFolder) + QStringLiteral("/Styles/velqor.qss"));
  if (skin.open(QIODevice::ReadOnly)) qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
}

bool CVelqorApp::CreateFrame() {
  FrameSetup setup{setup_.manager,
                   bridge_,
                   prompt_,
                   ProgramAreas(setup_.areas, setup_.manager, bridge_, setup_.programFolder),
                   UpdateCheckHooks{[this](AbortHandle abort) { return ReadNewestVersion(UpdateCheckOf(), abort); },
                                    [this] { return OfferNewVersion(UpdateCheckOf()); }},
                   kBuildStamp,
                   setup_.programFolder,
                   setup_.now,
                   setup_.setSystemClock};
  frame_ = new CMainFrame(std::move(setup));
  windowBoxes_.SetOwner(frame_);
  QObject::connect(frame_, &CMainFrame::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  frame_->Create();
  return true;
}

int CVelqorApp::Run() {
  stopSignals_ = std::make_unique<CStopSignals>();
  QObject::connect(stopSignals_.get(), &CStopSignals::stopRequested, [this] { RequestClose(); });
  QApplication::setQuitOnLastWindowClosed(false);
  const bool started = InitInstance();
  if (started) QApplication::exec();
  ExitInstance();
  stopSignals_.reset();
  if (!pageAfterExit_.empty()) OpenUrlInIE(pageAfterExit_);
  return started || secondInstance_ ? 0 : 1;
}

void CVelqorApp::RequestClose() {
  if (frame_ && frame_->isVisible()) frame_->close();
  else QCoreApplication::quit();
}

UpdateCheck CVelqorApp::UpdateCheckOf() {
  return UpdateCheck{kBuildStamp, UpdateServerAddress(GetPreferences().UpdateServer, setup_.programFolder), prompt_,
                     [this](tstring page) { OnUpdateAccepted(std::move(page)); }};
}

int CVelqorApp::CheckNewVersion(AbortHandle abort) { return ::CheckNewVersion(UpdateCheckOf(), abort); }

void CVelqorApp::OnUpdateAccepted(tstring page) {
  // The answer may come on the timer thread: the close runs on the user-interface thread.
  bridge_.OnUiThread([this, page = std::move(page)] {
    pageAfterExit_ = page;
    RequestClose();
  });
}

int CVelqorApp::ExitInstance() {
  if (exited_) return 0;
  exited_ = true;
  // Nobody answers questions any more; a thread waiting for an answer gets Cancel and goes on.
  prompt_.Abandon();
  if (timer_) timer_->Stop();
  goodsSaveTimer_.reset();
  // The manager thread reads the marketplace tables and uses the image library: it ends first.
  if (frame_ && frame_->MainWindow() && frame_->MainWindow()->ManagerStarted()) setup_.manager.Exit();
  delete frame_;
  frame_ = nullptr;
  if (ran_.folders) TbResMgr().FreeTbResCaches();
  if (ran_.preferences) SavePreferences();
  if (ran_.jorlith) UnloadJorlith();
  if (ran_.pictures && setup_.manager.Pictures().HasUnsavedChanges()) setup_.manager.Pictures().Save();
  if (ran_.log) WriteLog(kExitLine);
  // The sweep ends while the store is still this program's alone.
  if (leftoverSweep_.joinable()) leftoverSweep_.join();
  // Held to the end, so a new start waits until everything is saved.
  storeLock_.reset();
  if (instance_) instance_->Release();
  return 0;
}
