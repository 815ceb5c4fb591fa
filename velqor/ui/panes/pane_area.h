#pragma once
// The pane area at the left of the main window: the shortcut bar with its items, in this order,
// "本地商品仓库" (selected at the start), "淘宝店内商品" and "基础设置管理". It is what the core's
// pane calls reach (through the bridge, on the user-interface thread).
#include <QWidget>

#include "velqor/ui/panes/pane_services.h"

class CShortcutBar;
class CTbManagerBar;
class CTbOnLibrary;
class CTbOnSale;

class CPaneArea final : public QWidget, public IPaneArea {
  Q_OBJECT

 public:
  CPaneArea(PaneServices services, QWidget* parent);

  QWidget* Widget() override { return this; }
  void ReloadPaneTrees() override;
  void ShowGoodsCounts(const GoodsCountTexts& texts) override;
  void ReloadClassTree() override;
  void ShowLocalGoodsPane() override;
  void DownloadPostages() override;
  void DownloadShopCategories() override;

  CShortcutBar& Bar() const { return *bar_; }
  CTbOnSale& OnSale() const { return *onSale_; }
  CTbOnLibrary& Library() const { return *library_; }
  CTbManagerBar& Manager() const { return *manager_; }

 private:
  CShortcutBar* bar_;
  CTbOnSale* onSale_;
  CTbOnLibrary* library_;
  CTbManagerBar* manager_;
};

// How the main window makes the pane area: over the program's manager, the frame's command post
// and what the goods downloads report to (the bridge serves as both), with the program folder.
PaneAreaFactory MakePaneAreaFactory(CTbManager& manager, IManagerShell& frame, IDownloadWindow& downloads,
                                    tstring programFolder);
