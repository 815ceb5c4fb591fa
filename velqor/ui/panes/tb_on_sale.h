#pragma once
// The pane "淘宝店内商品": the shop's goods on the marketplace. Its first tree lists the goods on
// sale by goods class and offers their download and the scheduled tasks; the second lists them by
// shop category and offers the shop categories' download; the third lists the goods in stock by
// goods class and offers their download. A click shows the goods list of what was clicked.
#include "velqor/ui/panes/pane_services.h"
#include "velqor/ui/panes/shortcut_bar_pane.h"

class CTbOnSale final : public CBrenquilShortcutBarPane {
  Q_OBJECT

 public:
  CTbOnSale(PaneServices services, QWidget* parent);

  // The goods classes below the on-sale and in-stock items, read again.
  void ReloadClasses();
  // The current account's shop categories below "所有店内类目", read again (none without one).
  void ReloadShopCategories();
  // The listing items show the counts ("宝贝共计 %d 件").
  void ShowCounts(const QString& onSale, const QString& inStock);
  // The own shop's goods on sale, or in stock, downloaded; the item shows the download meanwhile.
  // Nothing while a download started here runs.
  void DownloadGoods(QTreeWidgetItem* item);

  void OnTreeClick(QTreeWidget* tree, QTreeWidgetItem* item) override;
  void OnTreeRightClick(QTreeWidget* tree, QTreeWidgetItem* item, const QPoint& globalPos) override;

 protected:
  void Build() override;

 private:
  PaneServices services_;
  QTreeWidgetItem* onSale_ = nullptr;
  QTreeWidgetItem* shopDirs_ = nullptr;
  QTreeWidgetItem* inStock_ = nullptr;
  QTreeWidgetItem* running_ = nullptr;  // the download item whose download runs
};
