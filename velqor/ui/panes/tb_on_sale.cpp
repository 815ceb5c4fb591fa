/*
 * Runs the on-sale pane. Build adds three trees, and their listing items get the goods classes or
 * the current account's shop categories below them; ShowCounts relabels the listing items. A click
 * shows a goods list, starts a goods download here, or posts the shop-category download to the
 * main frame. running_ keeps a second download from starting while one runs.
 */
#include "velqor/ui/panes/tb_on_sale.h"

#include <QPointer>
#include <QTreeWidget>

#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/panes/pane_tree_fill.h"

namespace {

constexpr char16_t kOnSaleDownloading[] = u"正在下载……";

}  // namespace

CTbOnSale::CTbOnSale(PaneServices services, QWidget* parent)
    : CBrenquilShortcutBarPane(QStringLiteral("淘宝店内商品"), parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("TbOnSale"));
}

void CTbOnSale::Build() {
  // Trees get index 0, 1 and 2 in this order; OnTreeRightClick relies on the shop-category tree
  // being index 1.
  QTreeWidget* onSale = AddTree(QStringLiteral("所有上架的宝贝"), 250);
  onSale_ = AddPaneItem(onSale, nullptr, QStringLiteral("显示所有在售宝贝"), PaneItem::kOnSaleAll);
  AddPaneItem(onSale, nullptr, QStringLiteral("从淘宝网下载"), PaneItem::kOnSaleDownload);
  AddPaneItem(onSale, nullptr, QStringLiteral("自动上架及推荐任务"), PaneItem::kTasks);

  QTreeWidget* shopDirs = AddTree(QStringLiteral("上架宝贝按店内类目排列"), 200);
  shopDirs_ = AddPaneItem(shopDirs, nullptr, QStringLiteral("所有店内类目"), PaneItem::kShopDirRoot);
  AddPaneItem(shopDirs, nullptr, QStringLiteral("从淘宝网下载店内类目"), PaneItem::kShopDirDownload);

  QTreeWidget* inStock = AddTree(QStringLiteral("所有在线库存宝贝"), 50);
  inStock_ = AddPaneItem(inStock, nullptr, QStringLiteral("显示所有库存宝贝"), PaneItem::kInStockAll);
  AddPaneItem(inStock, nullptr, QStringLiteral("从淘宝网下载"), PaneItem::kInStockDownload);

  ReloadClasses();
  ReloadShopCategories();
}

void CTbOnSale::ReloadClasses() {
  // One read of the table fills both branches, so they show the same snapshot.
  const std::shared_ptr<const tag_CategoryTable> classes = ResMgr().GetUserCategories();
  FillClassBranch(onSale_, classes.get(), PaneItem::kOnSaleClass);
  FillClassBranch(inStock_, classes.get(), PaneItem::kInStockClass);
}

void CTbOnSale::ReloadShopCategories() {
  const tstring account = CurrentAccountName(services_);
  // Without a current account, the branch is filled from null.
  FillShopDirBranch(shopDirs_, account.empty() ? nullptr : TbResMgr().GetUserShopDirs(account), PaneItem::kShopDir);
}

void CTbOnSale::ShowCounts(const QString& onSale, const QString& inStock) {
  onSale_->setText(0, onSale);
  inStock_->setText(0, inStock);
}

void CTbOnSale::OnTreeClick(QTreeWidget*, QTreeWidgetItem* item) {
  const PaneItem role = RoleOf(item);
  // The goods-list mapping is tried first; only items without a list reach the download roles.
  if (const std::optional<GoodsListChoice> list = GoodsListOf(role, RowIdOf(item))) {
    ShowGoodsList(services_, *list);
  } else if (role == PaneItem::kOnSaleDownload || role == PaneItem::kInStockDownload) {
    DownloadGoods(item);
  } else if (role == PaneItem::kShopDirDownload) {
    // The management pane's download, through the main frame's command.
    services_.frame.PostCommand(kCmdDownloadShopCategories);
  }
}

void CTbOnSale::OnTreeRightClick(QTreeWidget* tree, QTreeWidgetItem* item, const QPoint&) {
  // The shop-category tree ignores right clicks; the others only select.
  if (item && IndexOf(tree) != 1) tree->setCurrentItem(item);
}

void CTbOnSale::DownloadGoods(QTreeWidgetItem* item) {
  // A click while a download started here runs, or with no item, does nothing.
  if (running_ || !item) return;
  const std::optional<DownloadHost> host = DownloadHostOf(services_);
  // Without a download host nothing starts, and the label stays as it was.
  if (!host) return;
  const bool stock = RoleOf(item) == PaneItem::kInStockDownload;
  running_ = item;
  const QString saved = item->text(0);
  item->setText(0, QString::fromUtf16(kOnSaleDownloading));
  // The download's dialog runs its own event loop: the pane may be gone when it returns.
  QPointer<CTbOnSale> alive(this);
  DownloadShopGoods(*host, stock);
  // If the pane was destroyed, no member is touched. Otherwise running_ is cleared before the
  // label comes back, so the next click may start a download again.
  if (!alive) return;
  running_ = nullptr;
  item->setText(0, saved);
}
