/*
 * Shows a CSkuTable and writes the user's edits back into it. ShowTable tears down and rebuilds
 * one value list per tab of the table, fills each list from the table and lays out the SKU list's
 * columns. The On… handlers change the table, refill the lists that changed and emit SkusChanged
 * when the SKUs may have changed. The SKU list's rows follow the table's ActiveRows order, which
 * OnSkuEdited relies on to map a row back. The picture strip shows the colour value recorded in
 * stripRow_, and FitValueRows sizes the tabs to whole list rows once the layouts settle.
 */
#include "velqor/ui/editor/sku_dlg.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/edit_list_ctrl.h"
#include "velqor/ui/editor/pic_viewer.h"
#include "velqor/ui/qt_text.h"

using namespace editor_ids;

namespace {

constexpr int kColumnWidth = 80;
constexpr int kAliasWidth = 160;

QStringList ToQStringList(const std::vector<tstring>& texts) {
  QStringList list;
  for (const tstring& text : texts) list << ToQString(text);
  return list;
}

}  // namespace

// The strip holds one picture, for the chosen colour value. The strip and the SKU list start
// hidden or locked, because editing_ starts false until EnableEditing.
CSkuDlg::CSkuDlg(const EditorServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      tabs_(new QTabWidget(this)),
      strip_(new CPicViewer(services, kIdValuePictureStrip, this)),
      skuList_(new CEditListCtrl(this)),
      table_(TbResOf(services)) {
  tabs_->setObjectName(QString::number(kIdSaleTabs));
  skuList_->setObjectName(QString::number(kIdSkuList));
  strip_->SetSlotCount(1);
  strip_->hide();
  strip_->setEnabled(false);
  skuList_->SetEditingEnabled(false);
  connect(tabs_, &QTabWidget::currentChanged, this, &CSkuDlg::OnTabChanged);
  connect(strip_, &CPicViewer::PictureChanged, this, &CSkuDlg::OnStripChanged);
  connect(&skuList_->Model(), &CEditListModel::CellEdited, this, &CSkuDlg::OnSkuEdited);

  auto* top = new QHBoxLayout;
  top->addWidget(tabs_, 1);
  top->addWidget(strip_, 0, Qt::AlignTop);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A colour property lists a dozen values; the SKU list below scrolls as well.
  layout->addLayout(top, 1);
  layout->addWidget(skuList_, 1);
}

// Returns null for -1 (what currentIndex gives when there are no tabs) or for any index past the
// end, so FitValueRows can pass the tab widget's index as it is.
CEditListCtrl* CSkuDlg::ValueList(int tab) const {
  return tab >= 0 && static_cast<size_t>(tab) < valueLists_.size() ? valueLists_[static_cast<size_t>(tab)] : nullptr;
}

void CSkuDlg::LoadCategory(int32_t cid) {
  table_.LoadCategory(cid);
  ShowTable();
  emit SkusChanged();
}

void CSkuDlg::SetTable(const CSkuTable& table) {
  table_ = table;
  ShowTable();
  emit SkusChanged();
}

void CSkuDlg::EnableEditing(bool enabled) {
  editing_ = enabled;
  strip_->setEnabled(enabled);
  skuList_->SetEditingEnabled(enabled);
  for (CEditListCtrl* list : valueLists_) list->SetEditingEnabled(enabled);
  strip_->update();
}

void CSkuDlg::ShowTable() {
  // The lists are this page's children; the tab widget only shows them.
  tabs_->blockSignals(true);
  while (tabs_->count() > 0) tabs_->removeTab(0);
  tabs_->blockSignals(false);
  // removeTab does not delete the page widget, so the lists are deleted here. ShowStripFor(-1)
  // then drops stripRow_, which would otherwise index the old table.
  for (CEditListCtrl* list : valueLists_) delete list;
  valueLists_.clear();
  ShowStripFor(-1);

  const std::vector<CSkuTable::Tab>& tabs = table_.Tabs();
  std::vector<CEditListModel::Column> skuColumns;
  for (size_t index = 0; index < tabs.size(); ++index) {
    const tag_TbProperty& property = *tabs[index].property;
    auto* list = new CEditListCtrl(this);
    list->setObjectName(QString::number(kIdFirstValueList + static_cast<int>(index)));
    std::vector<CEditListModel::Column> columns = {{QStringLiteral("名称"), kColumnWidth},
                                                   {QStringLiteral("自定义名称"), kAliasWidth}};
    if (property.color) columns.push_back({QStringLiteral("图片"), kColumnWidth});
    list->SetColumns(std::move(columns));
    // Only the custom name is typed in; a value is chosen through the row's check box.
    list->Model().AddEditableColumn(kAliasColumn);
    list->Model().SetCheckBoxes(true);
    list->SetEditingEnabled(editing_);
    // The index is captured by value so that each list's signals name their own tab.
    const int tab = static_cast<int>(index);
    connect(&list->Model(), &CEditListModel::CheckToggled, this,
            [this, tab](int row, bool checked) { OnValueTicked(tab, row, checked); });
    connect(&list->Model(), &CEditListModel::CellEdited, this,
            [this, tab](int row, int column, const QString& text) { OnValueEdited(tab, row, column, text); });
    connect(list, &CEditListCtrl::RowClicked, this, [this, tab](int row, int) { OnValueClicked(tab, row); });
    valueLists_.push_back(list);
    // Adding the first tab makes it current; with signals blocked, OnTabChanged does not run
    // before the list is filled.
    tabs_->blockSignals(true);
    tabs_->addTab(list, ToQString(property.name));
    tabs_->blockSignals(false);
    FillValueList(tab);
    skuColumns.push_back({ToQString(property.name), kColumnWidth});
  }
  // With two sale properties the columns are 0 and 1 for their values, then 2 for price, 3 for
  // quantity and 4 for outer id; a category without sale properties gets no columns.
  if (!tabs.empty()) {
    for (const char16_t* title : {u"价格", u"数量", u"商家编码"}) skuColumns.push_back({ToQString(title), kColumnWidth});
  }
  skuList_->SetColumns(std::move(skuColumns));
  // The new lists are laid out before their rows are fitted.
  QTimer::singleShot(0, this, &CSkuDlg::FitValueRows);
  if (!tabs.empty()) {
    // Only the three typed columns are editable: with two tabs these are columns 2 to 4.
    for (int column = 0; column < 3; ++column)
      skuList_->Model().AddEditableColumn(static_cast<int>(tabs.size()) + column);
    tabs_->setCurrentIndex(0);
  }
  FillSkuList();
}

void CSkuDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitValueRows();
}

void CSkuDlg::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A page resized while hidden (its tab not chosen) is fitted once its lists are laid out.
  QTimer::singleShot(0, this, &CSkuDlg::FitValueRows);
}

// Example: a page 606 high with spacing 6 gives half = 300. With chrome 60 and rows 24 high, (300
// − 60) / 24 = 10 rows, so the tabs are 300 high. With rows 25 high, 240 / 25 = 9 rows, so they
// are 285 high.
void CSkuDlg::FitValueRows() {
  const CEditListCtrl* list = ValueList(tabs_->currentIndex());
  if (!list || list->model()->rowCount() == 0) {
    // No rows to fit (a category without sale properties): the tabs give up the height fitted to
    // another category's rows.
    tabs_->setMinimumHeight(0);
    tabs_->setMaximumHeight(QWIDGETSIZE_MAX);
    return;
  }
  // A hidden list has no real geometry; showEvent runs the fit again once the list is laid out.
  if (!list->isVisible()) return;
  const int rowHeight = list->sizeHintForRow(0);
  // The tab bar, the frames and the header: what the tabs hold besides the rows.
  const int chrome = tabs_->height() - list->viewport()->height();
  if (rowHeight <= 0 || chrome <= 0) return;
  const int half = (height() - layout()->spacing()) / 2;
  const int rows = std::max(1, (half - chrome) / rowHeight);
  const int wanted = chrome + rows * rowHeight;
  // The height is set only when it differs, so a repeat call with the same numbers leaves the
  // layout alone.
  if (tabs_->height() != wanted || tabs_->minimumHeight() != wanted) tabs_->setFixedHeight(wanted);
}

void CSkuDlg::FillValueList(int tab) {
  CEditListCtrl* list = ValueList(tab);
  if (!list) return;
  const CSkuTable::Tab& source = table_.Tabs()[static_cast<size_t>(tab)];
  CEditListModel& model = list->Model();
  const int32_t pid = source.property->pid;
  // The rows are rebuilt only when their count differs; otherwise the existing rows stay and only
  // their checks, aliases and picture marks are rewritten.
  if (model.RowCount() != static_cast<int>(source.values.size())) {
    model.ClearRows();
    for (const CSkuTable::ValueRow& value : source.values) model.AddRow({ToQString(value.value->name)});
  }
  for (size_t row = 0; row < source.values.size(); ++row) {
    const int32_t vid = source.values[row].value->vid;
    const int line = static_cast<int>(row);
    model.SetChecked(line, source.values[row].checked);
    model.SetCellText(line, kAliasColumn, ToQString(table_.AliasOf(pid, vid)));
    // "有" marks a colour value that has a picture; the cell is empty when it has none.
    if (source.property->color)
      model.SetCellText(line, kPictureColumn, table_.PropImageOf(pid, vid) ? QStringLiteral("有") : QString());
  }
}

void CSkuDlg::FillValueLists() {
  for (int tab = 0; tab < static_cast<int>(valueLists_.size()); ++tab) FillValueList(tab);
}

void CSkuDlg::FillSkuList() {
  CEditListModel& model = skuList_->Model();
  model.ClearRows();
  // Each shown row is the table row at the same position in ActiveRows.
  for (const size_t row : table_.ActiveRows()) model.AddRow(ToQStringList(table_.SkuCells(table_.Rows()[row])));
}

void CSkuDlg::OnValueTicked(int tab, int row, bool checked) {
  table_.SetValueChecked(static_cast<size_t>(tab), static_cast<size_t>(row), checked);
  // Ticking a value changes which combinations exist, so the SKU rows are rebuilt before the list
  // is refilled.
  table_.RebuildSkuRows();
  FillSkuList();
  emit SkusChanged();
}

void CSkuDlg::OnValueEdited(int tab, int row, int column, const QString& text) {
  if (column != kAliasColumn) return;
  const CSkuTable::Tab& source = table_.Tabs()[static_cast<size_t>(tab)];
  table_.SetPropertyAlias(source.property->pid, source.values[static_cast<size_t>(row)].value->vid, FromQString(text));
  // The SKU list is refilled so that its cells are read from the table again after the alias
  // changes.
  FillSkuList();
}

void CSkuDlg::OnValueClicked(int tab, int row) {
  // Clicks on any tab other than the colour tab leave the strip as it is.
  if (tab == table_.ColourTab()) ShowStripFor(row);
}

void CSkuDlg::OnTabChanged(int tab) {
  const int colour = table_.ColourTab();
  if (tab != colour) {
    strip_->hide();
    return;
  }
  // The strip follows the colour list's current row; with no current row that is -1, which hides
  // the strip.
  ShowStripFor(ValueList(colour)->currentIndex().row());
}

void CSkuDlg::ShowStripFor(int row) {
  // The row is reset first, so any early return leaves no stale row for OnStripChanged.
  stripRow_ = -1;
  strip_->ClearPictures();
  const int colour = table_.ColourTab();
  if (row < 0 || colour < 0 || static_cast<size_t>(row) >= table_.Tabs()[static_cast<size_t>(colour)].values.size()) {
    strip_->hide();
    return;
  }
  stripRow_ = row;
  const CSkuTable::Tab& tab = table_.Tabs()[static_cast<size_t>(colour)];
  // A value without a picture still shows the strip, cleared above, so that one can be added.
  if (const tag_PropImage* image = table_.PropImageOf(tab.property->pid, tab.values[static_cast<size_t>(row)].value->vid))
    strip_->SetPicture(image->file, 0, image->pictureId, image->address);
  strip_->show();
}

// Writes the strip's single slot back as the picture of the value at stripRow_, then refreshes the
// colour list's "有" marks.
void CSkuDlg::OnStripChanged() {
  const int colour = table_.ColourTab();
  if (colour < 0 || stripRow_ < 0) return;
  const CSkuTable::Tab& tab = table_.Tabs()[static_cast<size_t>(colour)];
  const tag_PicItem& slot = strip_->Slot(0);
  table_.SetPropImage(tab.property->pid, tab.values[static_cast<size_t>(stripRow_)].value->vid, slot.pictureId,
                      slot.file, slot.address);
  FillValueList(colour);
}

void CSkuDlg::OnSkuEdited(int row, int column, const QString& text) {
  const int first = static_cast<int>(table_.Tabs().size());
  const std::vector<size_t> active = table_.ActiveRows();
  // Only the three typed columns after the property columns are accepted. With two tabs, column 3
  // becomes SkuColumn 1, and the row is mapped through ActiveRows, the same order FillSkuList
  // used.
  if (row < 0 || static_cast<size_t>(row) >= active.size() || column < first || column > first + 2) return;
  table_.SetSkuCell(active[static_cast<size_t>(row)], static_cast<CSkuTable::SkuColumn>(column - first),
                    FromQString(text));
  emit SkusChanged();
}
