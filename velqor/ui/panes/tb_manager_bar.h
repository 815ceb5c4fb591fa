#pragma once
// The pane "基础设置管理": the current account's postage templates, shop categories and goods
// classes. Each table can be downloaded again from the marketplace (postage templates and shop
// categories, in the status bar), cleared from a context menu, or managed on the marketplace's
// page; goods classes are added from the category picker and removed one by one or all at once.
// A change of a table is shown in every tree and list that shows it.
#include "velqor/ui/panes/account_downloads.h"
#include "velqor/ui/panes/manager_pages.h"
#include "velqor/ui/panes/pane_services.h"
#include "velqor/ui/panes/shortcut_bar_pane.h"

class CTbOnLibrary;
class CTbOnSale;
class QMenu;

class CTbManagerBar final : public CBrenquilShortcutBarPane {
  Q_OBJECT

 public:
  // The two other panes outlive this one.
  CTbManagerBar(PaneServices services, CTbOnSale& onSale, CTbOnLibrary& library, QWidget* parent);

  // After a change of account or a class added elsewhere: the shop categories, postage templates
  // and goods classes of this pane, the goods classes of the other two and the editor's lists read
  // again.
  void ReloadTrees();
  // The shop categories below "所有淘宝店内类目" read again; with `all` also the on-sale pane's.
  void ReloadShopCategoryTree(bool all);
  // The postage templates below "所有淘宝邮费模板" read again; with `all` also the editor's lists.
  void ReloadPostageTree(bool all);
  // The goods classes below "所有宝贝分类" read again; with `all` also the editor's lists and the
  // other two panes' classes.
  void ReloadClassTree(bool all);

  // The logged-in seller's postage templates (shop categories) downloaded in the status bar.
  // "邮费模板已经更新！" ("店内类目已经更新") only when the download ran to its end and replaced the
  // account's table; a download the core refuses because another account is current says so;
  // a failed or cancelled one leaves the trees. Logged out, the log-in is offered instead.
  void DownloadPostages();
  void DownloadShopCategories();
  // A goods class chosen with the category picker (leaves only) and added after a question.
  void AddGoodsClass();
  // The page opened through the seller's session; logged out, the log-in is offered first.
  void OpenManagerPage(ManagerPage page);

  // The context menu of the item (false: it has none) and what its command does.
  bool BuildContextMenu(QTreeWidgetItem* item, QMenu& menu);
  void OnContextCommand(QTreeWidgetItem* item, int commandId);

  void OnTreeClick(QTreeWidget* tree, QTreeWidgetItem* item) override;
  void OnTreeRightClick(QTreeWidget* tree, QTreeWidgetItem* item, const QPoint& globalPos) override;

 protected:
  void Build() override;

 private:
  using TableDownload = AccountDownloadOutcome (*)(CTbManager&, IStatusBarJobRunner&);
  void RunTableDownload(QTreeWidgetItem* item, TableDownload download, void (CTbManagerBar::*reload)(bool),
                        tstring_view doneText);
  void ReloadOwnShopCategories();
  bool Confirm(tstring_view question);
  void Tell(tstring_view text);

  PaneServices services_;
  CTbOnSale& onSale_;
  CTbOnLibrary& library_;
  QTreeWidgetItem* postages_ = nullptr;
  QTreeWidgetItem* postageDownload_ = nullptr;
  QTreeWidgetItem* shopDirs_ = nullptr;
  QTreeWidgetItem* shopDirDownload_ = nullptr;
  QTreeWidgetItem* classes_ = nullptr;
};
