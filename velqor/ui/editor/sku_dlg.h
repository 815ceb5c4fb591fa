#pragma once
// CSkuDlg: the "宝贝销售属性" page of the goods editor. One tab per sale property of the category
// lists its values to tick (with a custom name, and for the colour property a picture); the SKU
// list below holds one row per combination of ticked values, where the user types price,
// quantity and outer id. The page shows a CSkuTable (sku_table.h), which holds every rule.
#include <QWidget>
#include <vector>

#include "shared/tstring.h"
#include "velqor/ui/editor/editor_services.h"
#include "velqor/ui/editor/sku_table.h"

class CEditListCtrl;
class CPicViewer;
class QTabWidget;

class CSkuDlg final : public QWidget {
  Q_OBJECT

 public:
  // The value list's columns.
  enum ValueColumn { kNameColumn = 0, kAliasColumn = 1, kPictureColumn = 2 };

  // `services` outlives the page.
  CSkuDlg(const EditorServices& services, QWidget* parent = nullptr);

  void LoadCategory(int32_t cid);
  tstring GetSkus(tstring_view oldSkus) const { return table_.GetSkus(oldSkus); }
  tstring GetPropertyAlias() const { return table_.GetPropertyAlias(); }
  // The picture strip and every list's ticks and cells follow the flag.
  void EnableEditing(bool enabled);

  // The page's whole state: shown anew from a table, handed back as one.
  void SetTable(const CSkuTable& table);
  const CSkuTable& Table() const { return table_; }

  QTabWidget& Tabs() { return *tabs_; }
  CEditListCtrl& SkuList() { return *skuList_; }
  CEditListCtrl* ValueList(int tab) const;
  CPicViewer& Strip() { return *strip_; }

 signals:
  // The SKUs changed: a value ticked or unticked, a cell typed, another table or category shown.
  void SkusChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Tabs and lists made afresh from the table.
  void ShowTable();
  void FillValueList(int tab);
  void FillValueLists();
  // The value tabs take their half of the page rounded down to whole rows of the lists, the SKU
  // list the rest: a half row at a list's foot reads as a value cut off.
  void FitValueRows();
  void FillSkuList();
  void OnValueTicked(int tab, int row, bool checked);
  void OnValueEdited(int tab, int row, int column, const QString& text);
  void OnValueClicked(int tab, int row);
  void OnTabChanged(int tab);
  void OnStripChanged();
  void OnSkuEdited(int row, int column, const QString& text);
  // The strip with the picture of the colour tab's value `row`; hidden for -1.
  void ShowStripFor(int row);

  const EditorServices& services_;
  QTabWidget* tabs_;
  CPicViewer* strip_;
  CEditListCtrl* skuList_;
  std::vector<CEditListCtrl*> valueLists_;
  CSkuTable table_;
  int stripRow_ = -1;  // the colour value whose picture the strip shows
  bool editing_ = false;
};
