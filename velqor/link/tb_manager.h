#pragma once
// The one program-wide manager of the local store and of the link to the marketplace. It owns the
// accounts, the picture index, the column sets, the goods store, the upload queue, the service
// link with the upload step, and the manager thread (tb_proc.h). It offers the log-out, the check
// that a log-in exists before a marketplace action (also the downloads' log-in), the steps after a
// log-in, and the notifications the core sends to the window.
//
// Life: constructed empty; Init while the main window is created (reads the accounts, binds the
// link); the window hands over its views; InitializeStore(null) then loads the store in the
// start-up job and starts the manager thread; Exit at program exit.
//
// The logged-in flag and the logged-in account are read and written by the user-interface thread,
// the log-in job and the manager thread; each is one atomic value.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "shared/abort_handle.h"
#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/link/auto_tasks.h"
#include "velqor/link/goods_downloader_login.h"
#include "velqor/link/html_build.h"
#include "velqor/link/manager_shell.h"
#include "velqor/link/tb_proc.h"
#include "velqor/store/accounts.h"
#include "velqor/store/column_sets.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/picture_store.h"
#include "velqor/store/upload_states.h"

class CPlugTaobao;
class CSecretStore;
class CThread;
class CUploadStep;

class CTbManager final : public IHtmlBuild, public IDownloadLogin {
 public:
  static constexpr char16_t kThreadName[] = u"CTbManager::TbProc";
  // How long Logout waits for the manager thread to take its message.
  static constexpr int kLogoutWaitMs = 3000;

  // `secrets` (may be null: passwords are remembered for the run only) outlives the manager.
  // `programFolder` is the program folder whose "Plugs/libpelmora.so" and "res" (the new-item
  // template, the column sets' defaults and goods keys) are used; empty: the running program's.
  explicit CTbManager(CSecretStore* secrets = nullptr, tstring programFolder = {});
  ~CTbManager();
  CTbManager(const CTbManager&) = delete;
  CTbManager& operator=(const CTbManager&) = delete;

  // While the main window is created, on the user-interface thread (which it records): keeps the
  // window's interfaces (any may be null), loads the column sets when they are not loaded, reads
  // the accounts, creates the service link and binds it. When the link cannot be bound the failure
  // is logged, shown, and the program is asked to quit. Always leaves the manager logged out and
  // posts 3202. Returns 1 when the link is bound, else 0.
  int Init(IManagerShell* shell, IPrompt* prompt, IJobRunner* jobs);
  // The window's views, handed over once they exist; null while there is none.
  void SetStoreView(IStoreView* view);
  void SetAutoTaskView(IAutoTaskView* view);
  // At program exit, in this order: the accounts file saved, the manager thread stopped, the
  // link unbound and freed, changed goods saved, the accounts freed, the column sets freed. While
  // the thread uploads a record, its stop and the save run under the exit save's dialog, which
  // shows at once, and the link goes after them.
  void Exit();
  // The exit save (CGoodsStore::SaveChangedGoods): on the user-interface thread with something to
  // write or to wait for (writes the timed save handed over), under a wait dialog that shows at
  // once, before anything waits, and how far it got. The number of records not written.
  int SaveChangedGoods(GoodsWriteFailures* unwritten);

  // With `progress` null, on the user-interface thread only: reads the picture index and loads
  // the store in the start-up job under a two-bar wait dialog, then starts the manager thread
  // when it does not exist (from another thread it does nothing). With `progress`: loads every
  // account folder, reporting to it (the start-up job's own call). The number of records loaded
  // by that call; 0 for the first form.
  int InitializeStore(IWait* progress);
  // Creates and starts the manager thread when it does not exist; true when it runs afterwards.
  bool StartTbProc();
  // Sets the thread's three events, waits for it to end and forgets it.
  void StopTbProc();
  bool HasTbProc() const;
  // Posts a message to the manager thread (tb_proc.h); `done` is set once it is handled. False,
  // and nothing posted, when the thread does not exist.
  bool PostTbMessage(unsigned id, uintptr_t wParam, std::shared_ptr<platform::Event> done = nullptr);

  // Logs out: the thread's next session check moves to 10 s from now, the marketplace session
  // ends, the link forgets the log-in, and when the manager was logged in it no longer is (3202).
  // The description-picture index forgets its account.
  void Logout();
  // 1 when logged in. Otherwise 0 when `ask` is 0; else the service session is reset, the log-in
  // dialog runs once, and 1 when that logged in.
  int EnsureLogin(int ask) override;
  // A call's answer showed the session refused: logged out at once (3202), without waiting for
  // the thread's session check.
  void SessionRefused() override;
  // The steps after a log-in, run by the log-in job right after it set the logged-in flag: the
  // seller and the shop are fetched, the nick's account becomes current and logged in and is
  // filled from them, 3201 is posted. 1 on success; 0 when the seller could not be fetched, which
  // counts as a failed log-in (logged out again, 3202 posted).
  int OnLoggedIn(AbortHandle abort);

  bool IsLoggedIn() const override { return loggedIn_.load() != 0; }
  // The log-in job's change of the flag; the flag alone.
  void SetLoggedInFlag(bool loggedIn) { loggedIn_.store(loggedIn ? 1 : 0); }
  // Logged out after a lost session or a failed log-in: flag cleared, no logged-in account, 3202
  // posted.
  void MarkLoggedOut();
  tag_TbUser* LoggedInAccount() const override { return loggedInAccount_.load(); }
  // Marketplace time minus program clock, seconds, from the last synchronisation.
  int64_t TimeOffset() const { return timeOffset_.load(); }

  // The main window's status-bar text pane, repainted at once; emptied if it still shows `shown`.
  void SetStatusText(tstring_view text);
  void ClearStatusText(tstring_view shown);
  void ShowGoodsCounts(const tag_TbUser* account);
  void ShowGoodsList(int type, const std::vector<int64_t>& shopDirs, const std::vector<int64_t>& goodsClasses);
  // The scheduled tasks' offsets (auto_tasks.h) set and saved; the manager thread is told.
  void SetAutoListOffset(int32_t offset, bool internal);
  void SetAutoShowcaseOffset(int32_t offset, bool internal);

  // IHtmlBuild: the description of the current account's record `id`.
  void SaveDescriptionHtml(uintptr_t reserved, int64_t id, tstring_view html, bool save) override;

  // Reads the column sets from the program's files.
  void LoadColumnSets();

  CAccountStore& Accounts() { return accounts_; }
  CPictureStore& Pictures() { return pictures_; }
  CGoodsStore& Goods() { return goods_; }
  CUploadQueue& Queue() { return queue_; }
  tag_ColumnSets& ColumnSets() { return columnSets_; }
  // Null before Init and after Exit.
  CPlugTaobao* Link() const { return link_.get(); }
  CUploadStep* UploadStep() const { return uploadStep_.get(); }

  // A fresh set of the thread's events and inbox, kept as the current one; while the thread runs,
  // its own set. The thread start uses it; tests that drive a CTbProc themselves take theirs here.
  std::shared_ptr<TbProcSignals> ResetProcSignals();
  std::shared_ptr<TbProcSignals> ProcSignals() const;

 private:
  friend class CTbProc;

  // The prompt of Init, for the objects made before it; without one, every question is answered
  // with its negative button.
  class PromptRelay final : public IPrompt {
   public:
    void SetTarget(IPrompt* target) { target_.store(target); }
    int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;

   private:
    std::atomic<IPrompt*> target_{nullptr};
  };

  void PostCommand(int commandId);
  IAutoTaskView* TaskView() const { return taskView_.load(); }
  IManagerShell* Shell() const { return shell_.load(); }
  void KeepTimeOffset(int64_t offset);
  // Whether the manager thread uploads a record of the logged-in account now (its entry busy).
  bool UploadRunning();
  // The description-picture index follows the logged-in account: loaded after a log-in for its
  // nick and user id, forgotten at log-out so the next log-in loads it again.
  void LoadDescImageAccount(const tag_TbUser& account);
  void ForgetDescImageAccount();
  // The link unbound and freed, the marketplace tables no longer fetched through it.
  void ReleaseLink();
  // The program-wide objects that call back into the manager are told it is gone.
  void LeaveProgramWideObjects();
  // The plug-in must know where local pictures may be uploaded from before it is loaded.
  static void SetPluginPictureFolders();

  const tstring programFolder_;
  PromptRelay prompt_;
  std::atomic<IManagerShell*> shell_{nullptr};
  std::atomic<IJobRunner*> jobs_{nullptr};
  std::atomic<IAutoTaskView*> taskView_{nullptr};
  std::thread::id uiThread_;

  CAccountStore accounts_;
  CPictureStore pictures_;
  tag_ColumnSets columnSets_;
  bool columnSetsLoaded_ = false;
  CGoodsStore goods_;
  CUploadQueue queue_;
  std::unique_ptr<CPlugTaobao> link_;
  std::unique_ptr<CUploadStep> uploadStep_;

  std::atomic<int32_t> loggedIn_{0};
  std::atomic<tag_TbUser*> loggedInAccount_{nullptr};
  std::atomic<int64_t> timeOffset_{0};

  mutable std::mutex procLock_;
  CThread* proc_ = nullptr;
  std::shared_ptr<TbProcSignals> signals_;
};

// The program's manager.
CTbManager& TbManager();
