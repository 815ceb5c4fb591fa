/*
 * Builds the left pane area, a shortcut bar holding the library, on-sale and management panes. It
 * passes each of the core's pane calls to the pane that owns the affected tree or count. All three
 * panes get the same PaneServices, and the management pane, built last, is handed the other two.
 * Each pane is created before the bar takes it.
 */
#include "velqor/ui/panes/pane_area.h"

#include <QVBoxLayout>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/panes/shortcut_bar.h"
#include "velqor/ui/panes/tb_manager_bar.h"
#include "velqor/ui/panes/tb_on_library.h"
#include "velqor/ui/panes/tb_on_sale.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/widgets/icons.h"

namespace {

namespace ids = panes_ids;

// The 16-pixel strip image is merged into the 24-pixel icon, so the icon carries both sizes.
QIcon PaneIcon(int index) {
  QIcon icon = StripIcon(kIconStripPanes24, index, 24);
  const QIcon small = StripIcon(kIconStripPanes16, index, 16);
  for (const QSize& size : small.availableSizes()) icon.addPixmap(small.pixmap(size));
  return icon;
}

}  // namespace

CPaneArea::CPaneArea(PaneServices services, QWidget* parent)
    : QWidget(parent),
      bar_(new CShortcutBar(this)),
      onSale_(new CTbOnSale(services, bar_)),
      library_(new CTbOnLibrary(services, bar_)),
      manager_(new CTbManagerBar(services, *onSale_, *library_, bar_)) {
  setObjectName(QStringLiteral("PaneArea"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar_);
  onSale_->Create();
  library_->Create();
  manager_->Create();
  // The library is added first, so the bar already selects it as its first item; the SelectItem
  // call below keeps that choice explicit.
  bar_->AddItem(ids::kItemLibrary, library_, library_->Caption(), PaneIcon(ids::kIconIndexLibrary));
  bar_->AddItem(ids::kItemOnSale, onSale_, onSale_->Caption(), PaneIcon(ids::kIconIndexOnSale));
  bar_->AddItem(ids::kItemManager, manager_, manager_->Caption(), PaneIcon(ids::kIconIndexManager));
  bar_->SelectItem(library_);
}

void CPaneArea::ReloadPaneTrees() {
  manager_->ReloadTrees();
  onSale_->ReloadShopCategories();
}

void CPaneArea::ShowGoodsCounts(const GoodsCountTexts& texts) {
  library_->ShowCounts(ToQString(texts.local), ToQString(texts.waiting), ToQString(texts.failed));
  onSale_->ShowCounts(ToQString(texts.onSale), ToQString(texts.inStock));
}

void CPaneArea::ReloadClassTree() { manager_->ReloadClassTree(true); }

void CPaneArea::ShowLocalGoodsPane() {
  if (bar_->SelectedPane() != library_) bar_->SelectItem(library_);
  library_->SelectAllGoods();
}

void CPaneArea::DownloadPostages() { manager_->DownloadPostages(); }

void CPaneArea::DownloadShopCategories() { manager_->DownloadShopCategories(); }

PaneAreaFactory MakePaneAreaFactory(CTbManager& manager, IManagerShell& frame, IDownloadWindow& downloads,
                                    tstring programFolder) {
  // The lambda keeps the three references, so those objects must outlive every pane area it makes;
  // the folder is captured by value.
  return [&manager, &frame, &downloads, programFolder](QWidget* parent, const ShellServices& window) -> IPaneArea* {
    return new CPaneArea(PaneServices{manager, frame, downloads, window, programFolder}, parent);
  };
}
