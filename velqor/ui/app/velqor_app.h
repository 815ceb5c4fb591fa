#pragma once
// The application object: the start-up of the window program in its fixed order, the event loop,
// and the stop, which undoes only the steps that ran.
//
// Start-up: one instance per user (a second start brings the first to the front and quits having
// written nothing, saying which store the first has open when it is another); the store's folders
// (a failure is told, naming the store root, and the start-up ends with nothing written); the
// store root's lock (a store another program holds is told and the start-up ends with nothing
// written) and the clean-up of interrupted writes, on a thread of its own; the program clock; the settings; the log (a
// settings file found damaged, kept aside, or unreadable is told then); the timer thread
// "TimerProc" (the update check, then the picture index's timed saves); the image library; the
// fonts and the look; the main frame, whose main window starts the manager and then the start-up
// job, which reads the picture index and the goods while the window is up; once the window was
// painted, the browser engine (when asked for).
//
// Stop: the timer thread; the manager (accounts saved, manager thread stopped, plug-in unloaded,
// changed goods saved) before the marketplace-table caches it reads are freed and before the
// image library goes; the settings; the picture index; the log's last line. An accepted update
// offer runs exactly this stop and opens the download page only afterwards.
#include <QPointer>
#include <functional>
#include <memory>
#include <thread>

#include "shared/abort_handle.h"
#include "shared/tstring.h"
#include "velqor/ui/app/update_check.h"
#include "velqor/ui/shell/shell_prompt.h"
#include "velqor/ui/shell/shell_seams.h"
#include "velqor/ui/shell/ui_bridge.h"

class CGoodsSaveTimer;
namespace platform {
class FileLock;
}
class CMainFrame;
class CSingleInstance;
class CStopSignals;
class CTbManager;
class CTimerThread;

struct AppSetup {
  explicit AppSetup(CTbManager& programManager) : manager(programManager) {}

  CTbManager& manager;
  // The program folder (plug-in settings, image library, look, read-me, hot sites); empty: the
  // running program's.
  tstring programFolder;
  // The single instance's folder; empty: the user's runtime folder.
  QString runtimeFolder;
  // The message boxes on the user-interface thread; null: plain-text boxes over the frame.
  IPrompt* boxes = nullptr;
  // The window's areas; unset factories are the program's own (program_areas.h).
  ShellAreas areas;
  // The clocks' source and the setter of the computer's clock (null: the system's).
  std::function<int64_t()> now;
  std::function<bool(int64_t)> setSystemClock;
  // Whether the browser engine starts once the main window was painted (web_engine_warm_up.h):
  // the program's own start. WebEngine must have been prepared before the QApplication.
  bool startWebEngine = false;
};

class CVelqorApp {
 public:
  static constexpr char16_t kBuildStamp[] = u"2012022512303001";
  static constexpr char16_t kInstanceText[] = u"VELQOR-{E079CFAF-368C-4376-ADB1-5D65D5D22B9B}";

  // Made on the user-interface thread, with the QApplication existing.
  explicit CVelqorApp(AppSetup setup);
  ~CVelqorApp();
  CVelqorApp(const CVelqorApp&) = delete;
  CVelqorApp& operator=(const CVelqorApp&) = delete;

  // The start-up; false when it ended early (a second instance, the folders, the frame).
  bool InitInstance();
  // The stop of whatever ran; 0. A second call does nothing.
  int ExitInstance();
  // Start-up, event loop, stop, and an accepted update's page: the process's exit code (0, or 1
  // when the start-up failed for another reason than a running instance).
  int Run();

  // The whole update check (update_check.h), from any thread.
  int CheckNewVersion(AbortHandle abort);
  // Closes the frame the normal way (from the user-interface thread); the event loop then ends.
  void RequestClose();

  CMainFrame* Frame() const { return frame_; }
  CUiBridge& Bridge() { return bridge_; }
  CShellPrompt& Prompt() { return prompt_; }
  bool SecondInstance() const { return secondInstance_; }
  // The page an accepted update offer opens once the stop has run; empty when none.
  const tstring& PageAfterExit() const { return pageAfterExit_; }

 private:
  bool CreateFrame();
  void SetLook();
  // Takes the store root's lock and starts the clearing of what interrupted writes left (on a
  // thread of its own, joined at the stop); false (told) when
  // another program holds the store. A lock that cannot be had for another reason is told (the
  // store then opens unprotected against a second program) and its error kept for the log.
  bool LockStore();
  // A second start meant for another store root brought this window forward: the seller is told
  // which store is open here.
  void TellOtherStoreStart(const QString& root);
  void OnUpdateAccepted(tstring page);
  // The check against the update server of the settings, else of the plug-in's settings.
  UpdateCheck UpdateCheckOf();

  AppSetup setup_;
  CUiBridge bridge_;
  CWindowPrompt windowBoxes_;
  CShellPrompt prompt_;
  std::unique_ptr<CSingleInstance> instance_;
  std::unique_ptr<platform::FileLock> storeLock_;
  int storeUnlockedError_ = 0;  // why the store could not be locked (errno); 0 when it is
  std::thread leftoverSweep_;
  std::unique_ptr<CTimerThread> timer_;
  std::unique_ptr<CStopSignals> stopSignals_;
  std::unique_ptr<CGoodsSaveTimer> goodsSaveTimer_;
  CMainFrame* frame_ = nullptr;

  // The steps that ran, so the stop undoes those and no others.
  struct Steps {
    bool folders = false;
    bool pictures = false;
    bool preferences = false;
    bool log = false;
    bool jorlith = false;
  } ran_;
  bool secondInstance_ = false;
  bool exited_ = false;
  tstring pageAfterExit_;
};
