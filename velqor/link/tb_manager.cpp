#include "velqor/link/tb_manager.h"

#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/threads.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/upload_step.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/secret_store.h"
#include "velqor/store/store_view.h"
#include "velqor/store/tb_res_manager.h"

namespace {

constexpr char16_t kLinkFailedLog[] = u"初始化淘宝模块失败！";
constexpr char16_t kLinkFailedBox[] = u"初始化淘宝模块失败，系统无法继续！";
constexpr char16_t kPromptCaption[] = u"提示";

// The start-up job: the picture index, then every account folder of the store, under a two-bar
// wait dialog. The index of a big store takes long to read: here the window is up meanwhile and
// shows how far the start got. Nothing reads the index before the goods are loaded.
class CAppInitialize final : public CWaitObject {
 public:
  explicit CAppInitialize(CTbManager& manager) : manager_(manager) {}
  void Run(IWait& wait, platform::Event& /*stop*/) override {
    manager_.Pictures().Load();
    manager_.InitializeStore(&wait);
  }

 private:
  CTbManager& manager_;
};

// The exit save under a wait dialog: the seller sees how far it got. It cannot be cancelled:
// what it does not write is lost.
class CExitSave final : public CWaitObject {
 public:
  static constexpr char16_t kText[] = u"正在保存修改过的宝贝，请稍候……";

  // `before` (may be empty) runs first on the job's thread: the steps of the exit before the save
  // that may wait for the disk (the manager thread's stop while it ends an upload).
  explicit CExitSave(CGoodsStore& goods, std::function<void()> before = {})
      : goods_(goods), before_(std::move(before)) {}
  void OnInit(IWait& wait) override {
    wait.SetText(kText);
    wait.EnableCancel(false);
  }
  void Run(IWait& wait, platform::Event& /*stop*/) override {
    if (before_) before_();
    unwritten_ = goods_.SaveChangedGoods(&failures_, &wait);
    ran_ = true;
  }
  // After the dialog; a job that never ran (no thread for it) is run here.
  int Unwritten(GoodsWriteFailures* failures) {
    if (!ran_) {
      if (before_) before_();
      unwritten_ = goods_.SaveChangedGoods(&failures_);
    }
    if (failures) *failures = failures_;
    return unwritten_;
  }

 private:
  CGoodsStore& goods_;
  const std::function<void()> before_;
  GoodsWriteFailures failures_;
  int unwritten_ = 0;
  bool ran_ = false;
};

}  // namespace

int CTbManager::PromptRelay::MessageBox(tstring_view text, tstring_view caption, unsigned type) {
  if (IPrompt* target = target_.load()) return target->MessageBox(text, caption, type);
  switch (type & 0xF) {
    case kMbOk: return kIdOk;
    case kMbYesNo: return kIdNo;
    default: return kIdCancel;
  }
}

CTbManager::CTbManager(CSecretStore* secrets, tstring programFolder)
    : programFolder_(std::move(programFolder)),
      accounts_(secrets, &ResMgr()),
      goods_(accounts_, pictures_, columnSets_.goodsKeys),
      queue_(accounts_, &prompt_) {
  accounts_.SetPrompt(&prompt_);
  // The marketplace-table caches exist before the manager, so they still exist when a manager
  // that was never exited lets go of them in its destructor.
  TbResMgr();
  goods_.SetPrompt(&prompt_);
}

CTbManager::~CTbManager() {
  // A manager that was never exited (a test, an early end) still stops its thread and gives the
  // plug-in back before its members go.
  StopTbProc();
  ReleaseLink();
  LeaveProgramWideObjects();
}

void CTbManager::ReleaseLink() {
  if (link_) TbResMgr().SetTableSource(nullptr);
  uploadStep_.reset();
  if (link_) link_->Unload();
  link_.reset();
}

void CTbManager::LeaveProgramWideObjects() {
  ResMgr().SetCurrentAccountSource(nullptr);
  if (GoodsFilesHost() == &goods_) SetGoodsFilesHost(nullptr);
}

void CTbManager::SetPluginPictureFolders() {
  // A variable set by whoever started the program wins.
  if (getenv("PELMORA_PICTURE_FOLDERS")) return;
  const tstring data = DataFolder();
  const tstring root = StoreRoot();
  if (data.empty() || root.empty()) return;
  const tstring folders = platform::Format(u"%s/__pictures:%s/TMP", data, root);
  setenv("PELMORA_PICTURE_FOLDERS", NativePath(folders).c_str(), 0);
}

void CTbManager::LoadColumnSets() {
  std::optional<ColumnSetFiles> files = ProgramColumnSetFiles();
  if (!files) return;
  // A manager given another program folder reads that folder's defaults and goods keys.
  if (!programFolder_.empty()) {
    const std::optional<tstring> defaults = FormatPath(u"%s/res/tb_listdef.xml", programFolder_);
    const std::optional<tstring> goodsKeys = FormatPath(u"%s/res/TbGoods.xml", programFolder_);
    if (!defaults || !goodsKeys) return;
    files->defaults = *defaults;
    files->goodsKeys = *goodsKeys;
  }
  columnSets_ = ::LoadColumnSets(*files);
  columnSetsLoaded_ = true;
}

int CTbManager::Init(IManagerShell* shell, IPrompt* prompt, IJobRunner* jobs) {
  uiThread_ = std::this_thread::get_id();
  shell_.store(shell);
  prompt_.SetTarget(prompt);
  jobs_.store(jobs);

  if (!columnSetsLoaded_) LoadColumnSets();
  SetGoodsFilesHost(&goods_);
  ResMgr().SetCurrentAccountSource([this] { return accounts_.CurrentName(); });
  accounts_.LoadUsers();

  SetPluginPictureFolders();
  if (!link_) link_ = std::make_unique<CPlugTaobao>(programFolder_);
  const int bound = link_->Load();
  if (bound) {
    uploadStep_ = std::make_unique<CUploadStep>(accounts_, queue_, *link_, goods_, &prompt_,
                                                [this] { return ProgramClockNow() + TimeOffset(); });
    TbResMgr().SetTableSource(link_.get());
  } else {
    // The program cannot work without the marketplace; it ends once the box is closed.
    WriteLog(kLinkFailedLog);
    prompt_.MessageBox(kLinkFailedBox, kPromptCaption, kMbOk | kMbIconInformation);
    if (IManagerShell* s = Shell()) s->PostQuit();
  }
  loggedInAccount_.store(nullptr);
  PostCommand(kCommandLoggedOut);
  return bound;
}

void CTbManager::SetStoreView(IStoreView* view) { accounts_.SetView(view); }

void CTbManager::SetAutoTaskView(IAutoTaskView* view) { taskView_.store(view); }

void CTbManager::Exit() {
  // The thread reads the accounts, the link and the caches: it ends before any of them goes. The
  // end of an upload it runs writes the record's files (the disk may be slow): the exit's dialog
  // shows at once meanwhile, before anything waits for the disk, and the accounts file and the
  // stop are its first steps.
  GoodsWriteFailures unwritten;
  int failed = 0;
  IJobRunner* jobs = jobs_.load();
  if (jobs && std::this_thread::get_id() == uiThread_ && UploadRunning()) {
    CExitSave job(goods_, [this] {
      accounts_.SaveUsers();
      StopTbProc();
    });
    jobs->RunWaitDialog(job);
    failed = job.Unwritten(&unwritten);
    ReleaseLink();
  } else {
    accounts_.SaveUsers();
    StopTbProc();
    ReleaseLink();
    failed = SaveChangedGoods(&unwritten);
  }
  // The seller learns before the program ends which changes did not reach the disk.
  if (failed != 0)
    prompt_.MessageBox(UnwrittenGoodsText(unwritten, true), kPromptCaption, kMbOk | kMbIconError);
  loggedIn_.store(0);
  loggedInAccount_.store(nullptr);
  LeaveProgramWideObjects();
  accounts_.FreeUsers();
  for (tag_PageLvColumnSet& set : columnSets_.lists) DestroyColumnSet(set);
  DestroyColumnSet(columnSets_.goodsKeys);
  columnSetsLoaded_ = false;
}

bool CTbManager::UploadRunning() {
  tag_TbUser* account = loggedInAccount_.load();
  if (!account) return false;
  std::lock_guard<std::mutex> lock(account->queueLock);
  return std::any_of(account->uploadQueue.begin(), account->uploadQueue.end(),
                     [](const auto& entry) { return entry->busy != 0; });
}

int CTbManager::SaveChangedGoods(GoodsWriteFailures* unwritten) {
  IJobRunner* jobs = jobs_.load();
  // Nothing to write or to wait for, or nobody to show it: no dialog. Otherwise the dialog shows
  // before anything is waited for: the writer may have the disk's work of minutes queued.
  if (!jobs || std::this_thread::get_id() != uiThread_ || !goods_.AnythingToWrite())
    return goods_.SaveChangedGoods(unwritten);
  CExitSave job(goods_);
  jobs->RunWaitDialog(job);
  return job.Unwritten(unwritten);
}

int CTbManager::InitializeStore(IWait* progress) {
  if (progress) return goods_.InitializeStore(progress);
  if (std::this_thread::get_id() != uiThread_) return 0;
  IJobRunner* jobs = jobs_.load();
  if (!jobs) return 0;
  CAppInitialize job(*this);
  jobs->RunWaitDialog2(job);
  // Goods files that could not be read are left as they are; the seller hears of them once.
  const tstring unreadable = goods_.UnreadableGoodsMessage();
  if (!unreadable.empty()) prompt_.MessageBox(unreadable, kPromptCaption, kMbOk | kMbIconWarning);
  StartTbProc();
  return 0;
}

void CTbManager::PostCommand(int commandId) {
  if (IManagerShell* s = Shell()) s->PostCommand(commandId);
}

void CTbManager::MarkLoggedOut() {
  loggedIn_.store(0);
  loggedInAccount_.store(nullptr);
  PostCommand(kCommandLoggedOut);
}

void CTbManager::KeepTimeOffset(int64_t offset) {
  timeOffset_.store(offset);
  if (IManagerShell* s = Shell()) s->ShowMarketTime(offset);
}

void CTbManager::SetStatusText(tstring_view text) {
  if (IStoreView* view = accounts_.View()) view->ShowStatusText(text);
}

void CTbManager::ClearStatusText(tstring_view shown) {
  if (IStoreView* view = accounts_.View()) view->ClearStatusText(shown);
}

void CTbManager::ShowGoodsCounts(const tag_TbUser* account) { accounts_.ShowGoodsCounts(account); }

void CTbManager::ShowGoodsList(int type, const std::vector<int64_t>& shopDirs,
                               const std::vector<int64_t>& goodsClasses) {
  if (IManagerShell* s = Shell()) s->ShowGoodsList(type, shopDirs, goodsClasses);
}

void CTbManager::SetAutoListOffset(int32_t offset, bool internal) {
  const int flags = ApplyAutoListOffset(offset, internal);
  if (flags) PostTbMessage(kTbMsgAutoChanged, static_cast<uintptr_t>(flags));
}

void CTbManager::SetAutoShowcaseOffset(int32_t offset, bool internal) {
  const int flags = ApplyAutoShowcaseOffset(offset, internal);
  if (flags) PostTbMessage(kTbMsgAutoChanged, static_cast<uintptr_t>(flags));
}

void CTbManager::SaveDescriptionHtml(uintptr_t /*reserved*/, int64_t id, tstring_view html, bool save) {
  // Saved, or told: a failed write is told by the store.
  switch (::SaveDescriptionHtml(accounts_, queue_, goods_, id, html, save)) {
    case DescriptionSave::kNoRecord:
      prompt_.MessageBox(u"描述没有保存：本地仓库里已经没有这件宝贝。", u"提示", kMbOk | kMbIconWarning);
      return;
    case DescriptionSave::kHeldByJob:
      prompt_.MessageBox(u"描述没有保存：这件宝贝正被其他操作修改，请稍后再保存。", u"提示", kMbOk | kMbIconWarning);
      return;
    case DescriptionSave::kSaved:
      // Said where the seller looks; a box would be one more click for every save.
      if (IStoreView* view = accounts_.View()) view->ShowStatusText(u"宝贝描述已保存");
      return;
    case DescriptionSave::kNotWritten:
      return;
  }
}

CTbManager& TbManager() {
  static CSecretStore secrets;
  static CTbManager manager(&secrets);
  return manager;
}
