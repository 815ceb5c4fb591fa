/*
 * Runs the basic-settings pane. Build lays out three trees: postage templates, shop categories and
 * goods classes. Each has a root item that the Reload methods refill from the resource managers,
 * and command items that clicks send to a download, a manager page or the category picker. Right
 * clicks on the roots and on single classes go through BuildContextMenu and then OnContextCommand,
 * which clear or remove rows after a question. A change made here reloads with the `all` flag, so
 * the on-sale pane, the library pane and the editor's lists read the table again.
 */
#include "velqor/ui/panes/tb_manager_bar.h"

#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include "platform/format.h"
#include "velqor/link/goods_downloader_classes.h"
#include "velqor/link/plug_taobao.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/panes/pane_tree_fill.h"
#include "velqor/ui/panes/tb_on_library.h"
#include "velqor/ui/panes/tb_on_sale.h"
#include "velqor/ui/pickers/category_select.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/widgets/command_action.h"

namespace {

// Message-box texts, all shown under kCaption; those with %s are format strings that
// platform::Format fills with a class name or a category path.
constexpr char16_t kCaption[] = u"提示";
constexpr char16_t kDownloading[] = u"正在下载……";
constexpr char16_t kAskLoginForDownload[] = u"您当前尚未登录淘宝网，要现在登录吗？";
constexpr char16_t kAskLoginForPage[] = u"您需要登录到淘宝才可执行此操作，要现在登录吗？";
// The core's own words for a download into an account that is not the logged-in seller's.
constexpr char16_t kAccountMismatch[] = u"您操作的数据与当前登录的淘宝帐号不符，请重新登录。";
constexpr char16_t kPostagesUpdated[] = u"邮费模板已经更新！";
constexpr char16_t kShopDirsUpdated[] = u"店内类目已经更新";
constexpr char16_t kAskClearPostages[] = u"确实要删除所有邮费模板吗？此操作将不可恢复！";
constexpr char16_t kAskClearShopDirs[] = u"确实要删除所有店内类目吗？此操作将不可恢复！";
constexpr char16_t kAskClearClasses[] = u"确实要删除所有分类吗？此操作将不可恢复！";
constexpr char16_t kAskRemoveClass[] = u"确实要删除分类“%s”吗？";
constexpr char16_t kClassExists[] = u"要添加的分类“%s”已经存在！";
constexpr char16_t kAskAddClass[] = u"确实要添加“%s”分类吗？";

}  // namespace

CTbManagerBar::CTbManagerBar(PaneServices services, CTbOnSale& onSale, CTbOnLibrary& library, QWidget* parent)
    : CBrenquilShortcutBarPane(QStringLiteral("基础设置管理"), parent),
      services_(std::move(services)),
      onSale_(onSale),
      library_(library) {
  setObjectName(QStringLiteral("TbManagerBar"));
}

void CTbManagerBar::Build() {
  // Trees are added in this order, so the postage tree is index 0 (the one left unfolded after
  // Create), shop categories index 1 and goods classes index 2. The root and download items are
  // kept so that later reloads and downloads can refill or relabel them.
  QTreeWidget* postage = AddTree(QStringLiteral("邮费模板管理"), 120);
  postages_ = AddPaneItem(postage, nullptr, QStringLiteral("所有淘宝邮费模板"), PaneItem::kPostageRoot);
  postageDownload_ = AddPaneItem(postage, nullptr, QStringLiteral("从淘宝网下载邮费模板"), PaneItem::kPostageDownload);
  AddPaneItem(postage, nullptr, QStringLiteral("管理邮费模板"), PaneItem::kPostagePage);

  QTreeWidget* shopDirs = AddTree(QStringLiteral("店内类目管理"), 180);
  shopDirs_ = AddPaneItem(shopDirs, nullptr, QStringLiteral("所有淘宝店内类目"), PaneItem::kManagedShopDirRoot);
  shopDirDownload_ =
      AddPaneItem(shopDirs, nullptr, QStringLiteral("从淘宝网下载店内类目"), PaneItem::kManagedShopDirDownload);
  AddPaneItem(shopDirs, nullptr, QStringLiteral("管理店内类目"), PaneItem::kShopDirPage);

  QTreeWidget* classes = AddTree(QStringLiteral("宝贝分类管理"), 200);
  classes_ = AddPaneItem(classes, nullptr, QStringLiteral("所有宝贝分类"), PaneItem::kClassRoot);
  AddPaneItem(classes, nullptr, QStringLiteral("新增宝贝分类"), PaneItem::kAddClass);

  // Filled with false: building reads this pane's own tables only and leaves the other panes and
  // the editor's lists alone.
  ReloadOwnShopCategories();
  ReloadPostageTree(false);
  ReloadClassTree(false);
}

// ---- The trees ----

void CTbManagerBar::ReloadTrees() {
  // Only this pane's shop categories; the on-sale pane's are not read again here.
  ReloadOwnShopCategories();
  ReloadPostageTree(false);
  // With the flag: the editor's lists and the other panes' classes follow too. Besides the account
  // change, the batch field form asks for this after it added a class, and then nothing else has
  // read the editor's lists again.
  ReloadClassTree(true);
}

void CTbManagerBar::ReloadOwnShopCategories() {
  // Without a current account no account's categories stand in the tree.
  const tstring account = CurrentAccountName(services_);
  // An empty account name passes null, so the branch is filled from no table.
  FillShopDirBranch(shopDirs_, account.empty() ? nullptr : TbResMgr().GetUserShopDirs(account),
                    PaneItem::kManagedShopDir);
}

void CTbManagerBar::ReloadShopCategoryTree(bool all) {
  ReloadOwnShopCategories();
  // With `all`, the on-sale pane's shop-category tree follows, since it shows the same table.
  if (all) onSale_.ReloadShopCategories();
}

void CTbManagerBar::ReloadPostageTree(bool all) {
  // The shared table returned by GetUserPostages is a temporary that lives until the fill returns,
  // so the raw pointer stays valid for the whole fill.
  FillPostageBranch(postages_, ResMgr().GetUserPostages(CurrentAccountName(services_)).get());
  if (all) RefreshEditorLists(services_);
}

void CTbManagerBar::ReloadClassTree(bool all) {
  // Goods classes are read without an account name, unlike postages and shop categories.
  FillClassBranch(classes_, ResMgr().GetUserCategories().get(), PaneItem::kClass);
  if (!all) return;
  RefreshEditorLists(services_);
  onSale_.ReloadClasses();
  library_.ReloadClasses();
}

// ---- Clicks ----

void CTbManagerBar::OnTreeClick(QTreeWidget*, QTreeWidgetItem* item) {
  // Only the command items act; roots, filled rows and any other role fall to default and do
  // nothing.
  switch (RoleOf(item)) {
    case PaneItem::kPostageDownload:
      DownloadPostages();
      break;
    case PaneItem::kPostagePage:
      OpenManagerPage(ManagerPage::kPostages);
      break;
    case PaneItem::kManagedShopDirDownload:
      DownloadShopCategories();
      break;
    case PaneItem::kShopDirPage:
      OpenManagerPage(ManagerPage::kShopCategories);
      break;
    case PaneItem::kAddClass:
      AddGoodsClass();
      break;
    default:
      break;
  }
}

void CTbManagerBar::OnTreeRightClick(QTreeWidget* tree, QTreeWidgetItem* item, const QPoint& globalPos) {
  if (!item) return;
  tree->setCurrentItem(item);
  QMenu menu(this);
  // An item without a menu gets no menu at all, not an empty one.
  if (!BuildContextMenu(item, menu)) return;
  // Role and row id are saved before the menu runs, because the item pointer may not survive it;
  // they are the key that FindPaneItem uses afterwards. If the item is gone from the tree, the
  // chosen command is dropped.
  const PaneItem role = RoleOf(item);
  const int64_t id = RowIdOf(item);
  const QPointer<CTbManagerBar> alive(this);
  const int chosen = CommandIdOf(menu.exec(globalPos));
  // The trees may have been filled again while the menu was open: the item is found anew.
  if (!alive) return;
  if (QTreeWidgetItem* clicked = FindPaneItem(tree, role, id)) OnContextCommand(clicked, chosen);
}

bool CTbManagerBar::BuildContextMenu(QTreeWidgetItem* item, QMenu& menu) {
  QString text;
  // Exactly four roles have a menu, each with the single delete command; its text tells what it
  // removes.
  switch (RoleOf(item)) {
    case PaneItem::kPostageRoot:
      text = QStringLiteral("删除所有邮费模板");
      break;
    case PaneItem::kManagedShopDirRoot:
      text = QStringLiteral("删除所有店内类目");
      break;
    case PaneItem::kClassRoot:
      text = QStringLiteral("删除所有分类");
      break;
    case PaneItem::kClass:
      text = QStringLiteral("删除分类");
      break;
    default:
      return false;
  }
  menu.addAction(MakeAction(&menu, panes_ids::kMenuDelete, text));
  return true;
}

void CTbManagerBar::OnContextCommand(QTreeWidgetItem* item, int commandId) {
  // Only the delete command is handled; any other id does nothing.
  if (commandId != panes_ids::kMenuDelete) return;
  // Read once, before any question, so the clear uses the account that is current when the command
  // runs.
  const tstring account = CurrentAccountName(services_);
  switch (RoleOf(item)) {
    case PaneItem::kPostageRoot:
      // Each branch asks first, clears the table, then reloads with `all` so every other tree and
      // list showing it follows; a No leaves everything untouched.
      if (!Confirm(kAskClearPostages)) return;
      ResMgr().ClearUserPostages(account);
      ReloadPostageTree(true);
      break;
    case PaneItem::kManagedShopDirRoot:
      if (!Confirm(kAskClearShopDirs)) return;
      TbResMgr().ClearUserShopDirs(account);
      ReloadShopCategoryTree(true);
      break;
    case PaneItem::kClassRoot:
      if (!Confirm(kAskClearClasses)) return;
      ResMgr().ClearUserCategories();
      ReloadClassTree(true);
      break;
    case PaneItem::kClass: {
      // The item names its class by id; the row is looked up in the table as it is now.
      const int64_t id = RowIdOf(item);
      const std::optional<tag_CategoryRow> row = ResMgr().FindUserCategory(id);
      // A row removed meanwhile ends this without a question; a class without a name is asked
      // about with an empty name.
      if (!row || !Confirm(platform::Format(kAskRemoveClass, row->name.value_or(tstring())))) return;
      ResMgr().RemoveUserCategory(id);
      ReloadClassTree(true);
      break;
    }
    default:
      break;
  }
}

// ---- Actions ----

void CTbManagerBar::DownloadPostages() {
  RunTableDownload(postageDownload_, DownloadPostageTable, &CTbManagerBar::ReloadPostageTree, kPostagesUpdated);
}

void CTbManagerBar::DownloadShopCategories() {
  RunTableDownload(shopDirDownload_, DownloadShopDirTable, &CTbManagerBar::ReloadShopCategoryTree, kShopDirsUpdated);
}

void CTbManagerBar::RunTableDownload(QTreeWidgetItem* item, TableDownload download,
                                     void (CTbManagerBar::*reload)(bool), tstring_view doneText) {
  CTbManager& manager = services_.manager;
  // The label is saved here and restored at the end, whichever branch ran, unless the pane was
  // destroyed.
  const QString saved = item->text(0);
  item->setText(0, QString::fromUtf16(kDownloading));
  // The status bar pumps events while the job runs: the pane may be gone when it returns.
  const QPointer<CTbManagerBar> alive(this);
  if (manager.IsLoggedIn()) {
    const AccountDownloadOutcome outcome = download(manager, services_.window.statusBarJobs);
    if (!alive) return;
    // refused wins over replaced. An outcome that is neither changes nothing and shows nothing. A
    // replaced table is always reloaded, but the done text appears only when run is 1, the case
    // the header describes as the download having run to its end.
    if (outcome.refused) {
      Tell(kAccountMismatch);
    } else if (outcome.replaced) {
      (this->*reload)(true);
      if (outcome.run == 1) Tell(doneText);
    }
  } else if (services_.window.prompt.MessageBox(kAskLoginForDownload, kCaption, kMbYesNo | kMbIconInformation) ==
             kIdYes) {
    // Only the log-in: the seller starts the download again once logged in.
    manager.EnsureLogin(1);
  }
  // The log-in question also pumps events, so alive is checked here for both branches.
  if (alive) item->setText(0, saved);
}

void CTbManagerBar::AddGoodsClass() {
  // The leaf-only constructor with no names and id 0, so nothing is preselected. The pane's prompt
  // is handed over so the picker's messages use it.
  CCategorySelect picker(u"", 0, this);
  picker.SetPrompt(&services_.window.prompt);
  if (picker.exec() != QDialog::Accepted) return;
  const tag_TbCategory* category = picker.ChosenNode();
  if (!category) return;
  const tstring path = FormatCategoryPath(*category);
  // Duplicates are found by category id, not by path; the existing class is reported and nothing
  // is added.
  if (ResMgr().FindUserCategory(picker.CategoryId())) {
    services_.window.prompt.MessageBox(platform::Format(kClassExists, path), kCaption, kMbOk | kMbIconInformation);
    return;
  }
  if (!Confirm(platform::Format(kAskAddClass, path))) return;
  // A failed add leaves the trees as they are.
  if (ResMgr().AddUserCategory(picker.CategoryId(), path)) ReloadClassTree(true);
}

void CTbManagerBar::OpenManagerPage(ManagerPage page) {
  // Logged out and declining the log-in ends here; a page without an address, or no link, also
  // does nothing.
  if (!LoggedInOrLogIn(services_, kAskLoginForPage)) return;
  const std::optional<tstring> address = ManagerPageAddress(page, services_.programFolder);
  CPlugTaobao* link = services_.manager.Link();
  if (address && link) link->OpenSsoPage(*address);
}

bool CTbManagerBar::Confirm(tstring_view question) {
  // True only for Yes; any other answer counts as No.
  return services_.window.prompt.MessageBox(question, kCaption, kMbYesNo | kMbIconQuestion) == kIdYes;
}

void CTbManagerBar::Tell(tstring_view text) {
  services_.window.prompt.MessageBox(text, kCaption, kMbOk | kMbIconInformation);
}
