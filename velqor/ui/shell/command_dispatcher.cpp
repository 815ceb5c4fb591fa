/*
 * Turns a menu command id into its action. DispatchCommand picks the action by id or id range and
 * hands it to helpers that change preferences, drive the marketplace manager, run the choice
 * dialogs, start downloads, or open files and pages. Commands that need the marketplace first go
 * through LoggedInOrLogIn and then build a DownloadHost, which exists only while the manager has a
 * link. Messages go through setup_.prompt and dialogs through setup_.dialogs.
 */
#include "velqor/ui/shell/command_dispatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "velqor/foundation/folders.h"
#include "velqor/foundation/preferences.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/image_sync.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/shell/desktop_shortcut.h"
#include "velqor/ui/item_id.h"
#include "velqor/ui/shell/shop_pages.h"
#include "velqor/ui/qt_text.h"

namespace {

constexpr char16_t kCaptionNotice[] = u"提示";
constexpr unsigned kInformation = kMbOk | kMbIconInformation;
constexpr unsigned kAskInformation = kMbYesNo | kMbIconInformation;

constexpr char16_t kAskLoginForPage[] = u"您需要登录到淘宝后才可以执行此操作，要现在登录吗？";
constexpr char16_t kAskLoginForCollect[] = u"您当前尚未登录淘宝网，要现在登录吗？";
constexpr char16_t kUnknownCommand[] = u"不识别的指令";
constexpr char16_t kSystemError[] = u"系统错误";
constexpr char16_t kBadAddressLength[] = u"请输入合法淘宝网址";
constexpr char16_t kBadAddress[] = u"您输入的淘宝网址不合法！";
constexpr char16_t kShortcutMade[] = u"在桌面成功创建了Velqor的快捷方式！";
constexpr char16_t kUpToDate[] = u"你所使用的版本是最新版本！";
constexpr char16_t kUpdateCheckError[] = u"读取服务器版本信息出错！";

// Bits of the manager thread's message: the re-listing or the shop-window setting changed.
constexpr uintptr_t kRelistChanged = 1;
constexpr uintptr_t kShowcaseChanged = 2;

}  // namespace

CCommandDispatcher::CCommandDispatcher(DispatcherSetup setup) : setup_(std::move(setup)) {}

void CCommandDispatcher::DispatchCommand(int id) {
  CTbManager& manager = setup_.manager;
  // Both off commands share one path; the flag tells SetAutoOff which setting to clear.
  if (id == kCmdAutoRelistOff || id == kCmdAutoShowcaseOff) {
    SetAutoOff(id == kCmdAutoRelistOff);
  } else if (id >= kCmdAutoRelistFirst && id <= kCmdAutoRelistLast) {
    // The id's distance from the first relist id picks the offset, so the ids from first to last
    // must match setup_.offsets.relist entry for entry. For example, kCmdAutoRelistFirst + 2 picks
    // relist[2].
    manager.SetAutoListOffset(setup_.offsets.relist[static_cast<size_t>(id - kCmdAutoRelistFirst)], false);
  } else if (id >= kCmdAutoShowcaseFirst && id <= kCmdAutoShowcaseLast) {
    manager.SetAutoShowcaseOffset(setup_.offsets.showcase[static_cast<size_t>(id - kCmdAutoShowcaseFirst)], false);
  } else if (id == kCmdAdvanceUpload || id == kCmdToggleWebShopwin) {
    ToggleSetting(id);
  } else if (id == kCmdDownloadOnSale || id == kCmdDownloadInStock) {
    RunGetListCommand(id == kCmdDownloadInStock);
  } else if (id == kCmdPrepareUpload) {
    ShowLocalGoodsPane();
  } else if (id == kCmdDownloadPostages || id == kCmdDownloadShopCategories) {
    // Without a pane area, neither download starts.
    IPaneArea* panes = Panes();
    if (panes && id == kCmdDownloadPostages) panes->DownloadPostages();
    else if (panes) panes->DownloadShopCategories();
  } else if (id == kCmdReadme) {
    OpenReadme();
  } else if (id == kCmdSyncGoodsState) {
    // Without a link, Host gives none and the command does nothing.
    if (std::optional<DownloadHost> host = Host()) SyncGoodsState(*host);
  } else if (id == kCmdCleanCache) {
    RunImageSync(setup_.jobs, manager.Accounts(), manager.Pictures());
  } else if (IsTaobaoPageCommand(id)) {
    OpenTaobaoPage(id);
  } else if (id == kCmdCollectWholeShop || id == kCmdCollectChosen || id == kCmdCollectOne) {
    RunCollectCommand(id);
  } else if (id == kCmdLogin || id == kCmdRelogin) {
    // A logged-in session is ended first, so both commands run the login dialog from a logged-out
    // state.
    if (manager.IsLoggedIn()) manager.Logout();
    if (setup_.hooks.runLoginDialog) setup_.hooks.runLoginDialog();
  } else if (id == kCmdLogout) {
    manager.Logout();
  } else if (id == kCmdDesktopShortcut) {
    CreateDesktopShortcut();
  } else if (id == kCmdCheckUpdate) {
    CheckNewVersion();
  }
}

// Writes -1 into the chosen auto setting and saves it. It then tells the manager thread, through
// the bit in its message, which setting changed.
void CCommandDispatcher::SetAutoOff(bool relist) {
  ChangePreferences([relist](tag_Preferences& settings) {
    (relist ? settings.TbAutoUpload : settings.TbAutoShopWin) = -1;
  });
  SavePreferences();
  setup_.manager.PostTbMessage(kTbMsgAutoChanged, relist ? kRelistChanged : kShowcaseChanged);
}

void CCommandDispatcher::ToggleSetting(int id) {
  ChangePreferences([id](tag_Preferences& settings) {
    int& flag = id == kCmdAdvanceUpload ? settings.TbAdvanceUpload : settings.web_shopwin;
    // Any non-zero value turns to 0, and 0 turns to 1; a stored 2, for example, becomes 0.
    flag = flag ? 0 : 1;
  });
  SavePreferences();
}

// Built fresh for each command from the manager's stores and the window. There is none while the
// manager has no link.
std::optional<DownloadHost> CCommandDispatcher::Host() {
  CTbManager& manager = setup_.manager;
  CPlugTaobao* link = manager.Link();
  if (!link) return std::nullopt;
  return DownloadHost{DownloadStore{*link, manager.Accounts(), manager.Goods(), manager.Pictures()}, manager,
                      setup_.prompt, setup_.jobs, &setup_.window};
}

// True when already logged in. Otherwise it asks, tries one login only on Yes, and counts only a
// result of exactly 1 from EnsureLogin.
bool CCommandDispatcher::LoggedInOrLogIn(tstring_view question, tstring_view caption) {
  CTbManager& manager = setup_.manager;
  if (manager.IsLoggedIn()) return true;
  if (setup_.prompt.MessageBox(question, caption, kAskInformation) != kIdYes) return false;
  return manager.EnsureLogin(1) == 1;
}

// The login question comes before the id check, so an unknown id still asks to log in first.
void CCommandDispatcher::OpenTaobaoPage(int id) {
  if (!LoggedInOrLogIn(kAskLoginForPage, kCaptionNotice)) return;
  if (!IsTaobaoPageCommand(id)) {
    setup_.prompt.MessageBox(kUnknownCommand, kCaptionNotice, kInformation);
    return;
  }
  const std::optional<tstring> page = TaobaoPageAddress(id, setup_.programFolder);
  CPlugTaobao* link = setup_.manager.Link();
  // One system-error message covers three cases: no page address, no link, and a page the link
  // fails to open.
  if (!page || !link || !link->OpenSsoPage(*page)) setup_.prompt.MessageBox(kSystemError, u"", kInformation);
}

// Each collect path asks to log in and needs a host. It runs its dialog and shows the local goods
// pane only after a choice is made.
void CCommandDispatcher::RunCollectCommand(int id) {
  if (!LoggedInOrLogIn(kAskLoginForCollect, u"")) return;
  std::optional<DownloadHost> host = Host();
  if (!host) return;
  if (id == kCmdCollectChosen) {
    std::optional<CollectChoices> chosen = setup_.dialogs.RunCollect(setup_.parent);
    if (!chosen) return;
    ShowLocalGoodsPane();
    DownloadItemList(*host, chosen->items, chosen->skipExisting, chosen->saleProperties);
  } else if (id == kCmdCollectOne) {
    const std::optional<SampleChoices> sample = setup_.dialogs.RunSample(setup_.parent);
    if (!sample) return;
    // The address's length is checked before it is parsed, and each check has its own message.
    if (!IsItemAddressLength(sample->address.size())) {
      setup_.prompt.MessageBox(kBadAddressLength, u"", kInformation);
      return;
    }
    const std::optional<tstring> itemId = ParseItemId(sample->address);
    // An id that parses to empty text counts as no id.
    if (!itemId || itemId->empty()) {
      setup_.prompt.MessageBox(kBadAddress, u"", kInformation);
      return;
    }
    ShowLocalGoodsPane();
    DownloadOneItem(*host, *itemId, sample->skipExisting, sample->saleProperties);
  } else if (id == kCmdCollectWholeShop) {
    const std::optional<SampleShopChoices> shop = setup_.dialogs.RunSampleShop(setup_.parent);
    // Cancelling, or naming no shop, returns without a message.
    if (!shop || shop->nicks.empty()) return;
    ShowLocalGoodsPane();
    DownloadSellersGoods(*host, shop->nicks, shop->skipExisting, shop->categoryFilter, shop->saleProperties);
  }
}

// The choice dialog runs before the host is built, so without a link the dialog still shows but
// nothing starts.
void CCommandDispatcher::RunGetListCommand(bool stock) {
  const std::optional<GetListChoices> choices = setup_.dialogs.RunGetList(setup_.parent);
  if (!choices) return;
  std::optional<DownloadHost> host = Host();
  if (!host) return;
  DownloadShopGoodsFiltered(*host, choices->skipExisting, stock, choices->categoryId, std::nullopt, std::nullopt,
                            choices->keyword, choices->shopDirectory);
}

void CCommandDispatcher::OpenReadme() {
  const QString readme = ToQString(setup_.programFolder) + QStringLiteral("/velqor.txt");
  // A missing readme, or a folder of that name, opens nothing.
  if (!QFileInfo(readme).isFile()) return;
  // The desktop's opener with the file as its one argument; no shell is involved.
  QProcess::startDetached(QStringLiteral("xdg-open"), {readme});
}

// The pane area comes from a callback asked each time. There is none without the callback or when
// it gives null.
IPaneArea* CCommandDispatcher::Panes() const { return setup_.panes ? setup_.panes() : nullptr; }

void CCommandDispatcher::ShowLocalGoodsPane() {
  if (IPaneArea* panes = Panes()) panes->ShowLocalGoodsPane();
}

// Needs a desktop folder; the message shows only when the link is made.
void CCommandDispatcher::CreateDesktopShortcut() {
  const std::optional<tstring> desktop = DesktopFolder();
  if (!desktop) return;
  const tstring target = setup_.programFolder + u"/velqor";
  const tstring link = *desktop + u"/" + kShortcutFileName;
  // The old shortcut is removed first, so the new link can take its name.
  QFile::remove(ToQString(link));
  if (CreateShellLink(target, link)) setup_.prompt.MessageBox(kShortcutMade, kCaptionNotice, kMbOk);
}

namespace {

// The request for the version file: a server that takes the connection and never answers holds
// up this job, not the window, and the seller can stop it.
class CUpdateCheckJob final : public CWaitObject {
 public:
  // Keeps a reference to the hook, so the job must not outlive the UpdateCheckHooks it came from;
  // CheckNewVersion keeps the job on its own stack.
  explicit CUpdateCheckJob(const std::function<int(AbortHandle)>& readVersion) : readVersion_(readVersion) {}
  // The stop event's address is the abort handle, so stopping the wait dialog can end the read.
  void Run(IWait&, platform::Event& stop) override { result_ = readVersion_(&stop); }
  int Result() const { return result_; }

 private:
  const std::function<int(AbortHandle)>& readVersion_;
  // A job whose Run never sets the result reads as failed.
  int result_ = kUpdateCheckFailed;
};

}  // namespace

// Reads the version inside a wait dialog, then turns the result into at most one message.
void CCommandDispatcher::CheckNewVersion() {
  const UpdateCheckHooks& hooks = setup_.hooks.updateCheck;
  if (!hooks.readVersion) return;
  CUpdateCheckJob job(hooks.readVersion);
  // Stopped by the seller: nothing to tell.
  if (setup_.jobs.RunWaitDialog(job) != 1) return;
  int result = job.Result();
  // An available update goes to offerVersion, whose answer replaces the result. Without that hook
  // it counts as declined.
  if (result == kUpdateAvailable) result = hooks.offerVersion ? hooks.offerVersion() : kUpdateDeclined;
  // Any other result, such as declined, shows no message.
  if (result == kUpdateUpToDate) setup_.prompt.MessageBox(kUpToDate, u"", kInformation);
  else if (result == kUpdateCheckFailed) setup_.prompt.MessageBox(kUpdateCheckError, u"", kInformation);
}
