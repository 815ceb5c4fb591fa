#pragma once
// The goods list page of the view container: the current account's goods in one of seven list
// types (all goods, in stock, on sale twice, waiting for upload, failed uploads, and the scheduled
// tasks), narrowed by a goods-class and a shop-category filter, with a search over the shown list.
// Its buttons act on the checked rows: delete, queue for upload or for listing, move description
// pictures, batch modification, the exchange file and backups; its rows open the editor, the
// item's page and a row menu.
//
// The rows come from the core through the feed (goods_list_feed.h), which the page answers as its
// sink. Commands act on live records only: a row's key is looked up in the current account's list
// under its goods lock before the record is touched, and a row whose record is gone is dropped.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "velqor/store/exchange_template.h"
#include "velqor/ui/workspace/auto_task_model.h"
#include "velqor/ui/workspace/column_chooser.h"
#include "velqor/ui/workspace/goods_list_feed.h"
#include "velqor/ui/workspace/goods_list_filter.h"
#include "velqor/ui/workspace/goods_list_host.h"
#include "velqor/ui/workspace/goods_list_model.h"
#include "velqor/ui/workspace/mini_owners.h"

class CCaptionBar;
class CDescriptionPage;
class CEditorPage;
class CMiniInfoBar;
class CMiniSearchBar;
class CReportView;
class CTbMiniBtnBar;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

class CTbList final : public QWidget, public IMiniSearch, public IMiniInfo, public IGoodsListSink {
  Q_OBJECT

 public:
  static constexpr char16_t kEmptyText[] = u"没有可以显示的商品";

  explicit CTbList(GoodsListHost host, QWidget* parent = nullptr);
  ~CTbList() override;

  // The container's editor button strip (its "新增" follows the list type), search strip (hidden
  // with the task view) and caption bar (the view name); each may be null.
  void SetContainerBars(CTbMiniBtnBar* buttons, CMiniSearchBar* search, CCaptionBar* caption);

  // A list type (0 to 6) with its filters (the panes' id arrays): the caption, the buttons and the
  // reports follow, a search result closes, and the type's list is filled.
  void SetListType(int type, const std::vector<int64_t>& shopCategories, const std::vector<int64_t>& goodsClasses);
  // The type's report shown and filled again (the task view is only recounted).
  void ShowListType();
  int ListType() const { return filter_.type; }
  const GoodsListFilter& Filter() const { return filter_; }
  // The three goods reports' columns rebuilt from their column sets, the shown one filled again.
  void ResetReports();

  // The first selected row's goods handed to the editor or the description page.
  void ShowSelectedInDetail(CEditorPage& editor);
  void ShowSelectedInHtmlBuilder(CDescriptionPage& page);

  // IMiniSearch, IMiniInfo.
  void Search(const QString& text, bool alsoDescription) override;
  void CloseResult() override;

  // IGoodsListSink.
  void ApplyRowChanges(std::vector<GoodsRowChange>& changes) override;
  void RefillList() override { ShowListType(); }
  void FillTasks(std::vector<std::pair<const void*, AutoTaskRowData>> rows) override;
  void UpdateTask(const void* key, AutoTaskRowData row) override;

  // The page's commands (buttons, menus, keys), by id.
  void OnCommand(int id);
  // The exchange-file menu and its chosen entry.
  void BuildExchangeMenu(QMenu& menu) const;
  void RunExchangeCommand(int id);
  // The row menu of a row, and its chosen entry run for the record clicked (the row's key, taken
  // before the menu opened); a record that has left the list meanwhile is left alone.
  void BuildRowMenu(QMenu& menu, int row) const;
  void RunRowCommand(int id, const void* key);
  // One choice of the column chooser (3200, or a field id), as a whole run: the column sets are
  // saved when it changed them.
  void ChooseColumn(int id);
  // A click on a cell, as the report reports it: the num_iid column of goods on the marketplace
  // opens the item's page.
  void OnCellClicked(const QModelIndex& index);
  // Ctrl+P: the selected rows' checks toggled.
  void ToggleSelectedChecks();

  // What the page shows (tests).
  CReportView* VisibleReport() const { return visible_; }
  CReportView* Report(int id) const;
  // The goods rows of the list (under a search result, the list it searched); null for the tasks.
  CGoodsListModel* ListModel() const;
  // The rows of the visible report when it shows goods; null for the tasks.
  CGoodsListModel* VisibleModel() const;
  CGoodsListModel* SearchModel() const { return searchModel_; }
  CAutoTaskModel* TaskModel() const { return taskModel_; }
  CMiniInfoBar* InfoBar() const { return infoBar_; }
  QString CountText() const;
  QPushButton* Button(int id) const;

 protected:
  void customEvent(QEvent* event) override;

 private:
  struct GoodsReport {
    int id = 0;  // the control id
    CReportView* view = nullptr;
    CGoodsListModel* model = nullptr;
    int viewIndex = 0;
  };

  void BuildButtons(QVBoxLayout* layout);
  GoodsReport* NewGoodsReport(int id, int viewIndex);
  void ConnectReport(CReportView* view);
  GoodsReport* ReportForType(int type);
  GoodsReport* ListReport();
  void SetColumns(GoodsReport& report, std::vector<ReportColumn> columns);
  void ShowReport(CReportView* view);
  // The task view is shown in place of goods rows.
  bool TaskMode() const { return filter_.type == kListTasks; }
  // What the task view hides, and the caption bar's buttons, as the task mode says.
  void ApplyTaskMode();
  void ShowButtonsFor(int type);
  // The list read again from the store into the list's report, its columns kept.
  void RefillListReport();
  void CloseSearch();
  void WriteCount();

  // Live records of the current account (user-interface thread).
  std::vector<tag_TbGoods*> LiveRecords(const std::vector<const void*>& keys) const;
  std::vector<const void*> CheckedKeys() const;
  std::vector<int> SelectedRows() const;
  const void* KeyOfRow(int row) const;
  tstring NumIidOfRow(int row) const;
  tstring NumIidOfKey(const void* key) const;

  // Commands.
  void DeleteChecked();
  void QueueChecked(bool listingOnly);
  bool LoggedInAsCurrent(bool declinedEnds);
  void MoveHotlinkedImages();
  void BatchModify();
  void Refresh();
  void ShowExchangeMenu();
  void ShowColumnChooser();
  // The column files, with the defaults of the program's resource folder when it has one.
  std::optional<ColumnSetFiles> ColumnChooserFiles() const;
  // One choice inside a chooser run: the report's columns change, the run saves at its end.
  void ApplyColumnChoice(CGoodsColumnChooser& chooser, int id);
  void ShowRowMenu(const QPoint& at);
  const tag_TbCsvTable* CsvTemplate();
  void CopyAsNew(const void* key);
  void ExportPictures();

  GoodsListHost host_;
  GoodsListFilter filter_;
  std::vector<std::unique_ptr<GoodsReport>> reports_;  // 3201, 3203, 3204
  CReportView* taskView_ = nullptr;
  CAutoTaskModel* taskModel_ = nullptr;
  CReportView* visible_ = nullptr;
  // The search result: its report with the strip above it, and the report it searched.
  QPointer<QWidget> searchArea_;
  CReportView* searchView_ = nullptr;
  CGoodsListModel* searchModel_ = nullptr;
  CMiniInfoBar* infoBar_ = nullptr;

  QVBoxLayout* reportArea_ = nullptr;
  QLabel* countText_ = nullptr;
  QLabel* columnLabel_ = nullptr;
  QPushButton* columnButton_ = nullptr;
  QPointer<CTbMiniBtnBar> detailButtons_;
  QPointer<CMiniSearchBar> searchBar_;
  QPointer<CCaptionBar> captionBar_;
  std::unique_ptr<tag_TbCsvTable> csvTemplate_;
};

// The caption bar's view name of a list type.
QString ListTypeViewName(int type);
// The buttons a list type shows, of those the list types switch.
std::vector<int> ListTypeButtons(int type);
