#include "velqor/ui/workspace/tb_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "velqor/store/goods_fields.h"
#include "velqor/ui/widgets/flow_layout.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/caption_bar.h"
#include "velqor/ui/workspace/command_event.h"
#include "velqor/ui/workspace/description_search.h"
#include "velqor/ui/workspace/mini_button_bar.h"
#include "velqor/ui/workspace/mini_info_bar.h"
#include "velqor/ui/workspace/mini_search_bar.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/workspace/view_pages.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/widgets/icons.h"

using namespace workspace_ids;

namespace {

// Columns are widened to the texts of this many first rows, up to this width.
constexpr int kFitRows = 200;
constexpr int kFitMaxWidth = 400;
// The list's buttons: the room beside the text, and the narrowest a button gets.
constexpr int kButtonRoom = 22;
constexpr int kNarrowestButton = 50;

// The buttons the list types switch on and off; the others stay.
constexpr int kSwitchedButtons[] = {kCheckAll, kInvertChecks, kNewGoods, kQueueUpload, kMoveHotlinkedImages,
                                    kDelete,   kBatchModify,  kExchange, kQueueListing};

std::vector<int> WidthsOf(const std::vector<ReportColumn>& columns) {
  std::vector<int> widths;
  for (const ReportColumn& column : columns) widths.push_back(column.width);
  return widths;
}

}  // namespace

QString ListTypeViewName(int type) {
  switch (type) {
    case kListAll: return QStringLiteral("所有宝贝");
    case kListInStock: return QStringLiteral("淘宝宝贝");
    case kListOnSale:
    case kListOnSaleUpload: return QStringLiteral("出售中的宝贝");
    case kListWaiting: return QStringLiteral("等待上传宝贝");
    case kListFailed: return QStringLiteral("上传失败宝贝");
    case kListTasks: return QStringLiteral("自动橱窗推荐及上架任务");
    default: return {};
  }
}

std::vector<int> ListTypeButtons(int type) {
  switch (type) {
    case kListAll:
      return {kCheckAll, kInvertChecks, kNewGoods, kQueueUpload, kMoveHotlinkedImages, kDelete, kBatchModify, kExchange};
    case kListInStock:
      return {kCheckAll, kInvertChecks, kDelete, kBatchModify, kExchange, kQueueListing};
    case kListOnSale:
    case kListWaiting:
    case kListFailed:
      return {kCheckAll, kInvertChecks, kDelete, kBatchModify, kExchange};
    case kListOnSaleUpload:
      return {kQueueUpload, kMoveHotlinkedImages};
    case kListTasks:
      return {kCheckAll, kInvertChecks};
    default:
      return {};
  }
}

CTbList::CTbList(GoodsListHost host, QWidget* parent) : QWidget(parent), host_(std::move(host)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  BuildButtons(layout);
  reportArea_ = new QVBoxLayout;
  reportArea_->setContentsMargins(0, 0, 0, 0);
  reportArea_->setSpacing(0);
  layout->addLayout(reportArea_, 1);

  NewGoodsReport(kReportOnMarket, kViewOnMarket);
  NewGoodsReport(kReportFailed, kViewFailed);
  NewGoodsReport(kReportAll, kViewAll);
  taskModel_ = new CAutoTaskModel(this);
  taskView_ = new CReportView(kReportTasks, this);
  taskView_->SetEmptyText(QString::fromUtf16(kEmptyText));
  taskView_->setModel(taskModel_);
  taskView_->SetColumnWidths(WidthsOf(taskModel_->Columns()));
  taskView_->hide();
  reportArea_->addWidget(taskView_);
  for (const auto& report : reports_) report->view->hide();

  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this, this, &CTbList::ToggleSelectedChecks,
                Qt::WidgetWithChildrenShortcut);
  new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1), this, this, &CTbList::ToggleSelectedChecks,
                Qt::WidgetWithChildrenShortcut);

  host_.feed.Attach(this, this);
  SetListType(kListAll, {}, {});
}

CTbList::~CTbList() { host_.feed.Detach(); }

void CTbList::BuildButtons(QVBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(4, 6, 4, 4);
  // In a narrow window the buttons wrap onto a second row; a button's text is never cut.
  auto* buttons = new CFlowLayout(row->spacing() >= 0 ? row->spacing() : 6);
  row->addLayout(buttons, 1);
  // Each button as wide as its text and a little room: at the style's wide minimum the row no
  // longer fits beside the shortcut bar of a window 1024 pixels wide.
  const QFontMetrics metrics(font());
  const auto add = [&](int id, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(IdName(id));
    button->setFixedWidth(std::max(kNarrowestButton, metrics.horizontalAdvance(text) + kButtonRoom));
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    buttons->addWidget(button);
    return button;
  };
  add(kCheckAll, QStringLiteral("全选"));
  add(kInvertChecks, QStringLiteral("反选"));
  add(kDelete, QStringLiteral("删除"));
  add(kNewGoods, QStringLiteral("新增"));
  add(kQueueUpload, QStringLiteral("上传到淘宝"));
  add(kQueueListing, QStringLiteral("手动上架"));
  add(kMoveHotlinkedImages, QStringLiteral("描述图链处理"));
  add(kBatchModify, QStringLiteral("批量修改"));
  add(kExchange, QStringLiteral("导入导出"));
  add(kRefresh, QStringLiteral("刷新"));
  // The texts at the right stand level with the first row of buttons.
  const int buttonHeight = Button(kRefresh)->sizeHint().height();
  countText_ = new QLabel(this);
  countText_->setObjectName(IdName(kCountText));
  countText_->setMinimumHeight(buttonHeight);
  row->addWidget(countText_, 0, Qt::AlignTop);
  row->addSpacing(12);
  columnLabel_ = new QLabel(QStringLiteral("选择显示列"), this);
  columnLabel_->setObjectName(IdName(kColumnLabel));
  columnLabel_->setMinimumHeight(buttonHeight);
  row->addWidget(columnLabel_, 0, Qt::AlignTop);
  columnButton_ = new QPushButton(this);
  columnButton_->setObjectName(IdName(kColumnChooser));
  columnButton_->setIcon(ProgramIcon(kIconColumnChooser));
  columnButton_->setFlat(true);
  connect(columnButton_, &QPushButton::clicked, this, [this] { OnCommand(kColumnChooser); });
  row->addWidget(columnButton_, 0, Qt::AlignTop);
  layout->addLayout(row);
}

CTbList::GoodsReport* CTbList::NewGoodsReport(int id, int viewIndex) {
  auto report = std::make_unique<GoodsReport>();
  report->id = id;
  report->viewIndex = viewIndex;
  report->model = new CGoodsListModel(this);
  report->view = new CReportView(id, this);
  report->view->SetEmptyText(QString::fromUtf16(kEmptyText));
  report->view->setModel(report->model);
  ConnectReport(report->view);
  reportArea_->addWidget(report->view);
  tag_ColumnSets& sets = host_.manager.ColumnSets();
  SetColumns(*report, BuildGoodsColumns(sets.lists[size_t(viewIndex)], sets.goodsKeys));
  reports_.push_back(std::move(report));
  return reports_.back().get();
}

void CTbList::ConnectReport(CReportView* view) {
  connect(view, &CReportView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) PostCommand(parentWidget(), kShowDetail);
  });
  connect(view, &CReportView::clicked, this, &CTbList::OnCellClicked);
  connect(view, &CReportView::customContextMenuRequested, this, &CTbList::ShowRowMenu);
}

void CTbList::SetColumns(GoodsReport& report, std::vector<ReportColumn> columns) {
  const std::vector<int> widths = WidthsOf(columns);
  report.model->SetColumns(std::move(columns));
  report.view->SetColumnWidths(widths);
}

void CTbList::SetContainerBars(CTbMiniBtnBar* buttons, CMiniSearchBar* search, CCaptionBar* caption) {
  detailButtons_ = buttons;
  searchBar_ = search;
  captionBar_ = caption;
  if (searchBar_) searchBar_->SetOwner(this);
  // The bars take the state of the list type shown.
  if (captionBar_) captionBar_->SetViewName(ListTypeViewName(filter_.type));
  ShowButtonsFor(filter_.type);
  ApplyTaskMode();
}

CTbList::GoodsReport* CTbList::ReportForType(int type) {
  const int id = type == kListAll ? kReportAll : type == kListFailed ? kReportFailed : kReportOnMarket;
  for (const auto& report : reports_)
    if (report->id == id) return report.get();
  return nullptr;
}

CTbList::GoodsReport* CTbList::ListReport() { return TaskMode() ? nullptr : ReportForType(filter_.type); }

CReportView* CTbList::Report(int id) const {
  if (id == kReportSearch) return searchView_;
  if (id == kReportTasks) return taskView_;
  for (const auto& report : reports_)
    if (report->id == id) return report->view;
  return nullptr;
}

CGoodsListModel* CTbList::ListModel() const {
  GoodsReport* report = const_cast<CTbList*>(this)->ListReport();
  return report ? report->model : nullptr;
}

CGoodsListModel* CTbList::VisibleModel() const {
  if (visible_ && visible_ == searchView_) return searchModel_;
  if (visible_ == taskView_) return nullptr;
  return ListModel();
}

QPushButton* CTbList::Button(int id) const {
  return findChild<QPushButton*>(IdName(id), Qt::FindDirectChildrenOnly);
}

QString CTbList::CountText() const { return countText_->text(); }

void CTbList::WriteCount() {
  const int rows = visible_ == taskView_ ? taskModel_->rowCount() : ListModel() ? ListModel()->rowCount() : 0;
  countText_->setText(QStringLiteral("共 %1 条记录").arg(rows));
}

void CTbList::ShowReport(CReportView* view) {
  if (visible_ == view) return;
  if (visible_) visible_->hide();
  visible_ = view;
  if (visible_) visible_->show();
}

void CTbList::ApplyTaskMode() {
  const bool on = TaskMode();
  // The search strip comes back only while the page is the view shown.
  if (searchBar_) searchBar_->setVisible(!on && !isHidden());
  columnLabel_->setVisible(!on);
  columnButton_->setVisible(!on);
  if (on) {
    Button(kCheckAll)->hide();
    Button(kInvertChecks)->hide();
  }
  if (captionBar_) {
    captionBar_->SetButtonEnabled(kShowDetail, !on);
    captionBar_->SetButtonEnabled(kShowHtml, !on);
    captionBar_->SetFirstButtonWidth(on ? CCaptionBarTheme::kTaskListWidth : CCaptionBarTheme::kListWidth);
  }
}

void CTbList::ShowButtonsFor(int type) {
  const std::vector<int> shown = ListTypeButtons(type);
  for (int id : kSwitchedButtons)
    Button(id)->setVisible(std::find(shown.begin(), shown.end(), id) != shown.end());
  if (detailButtons_)
    if (QToolButton* button = detailButtons_->Button(kNew)) button->setVisible(type == kListAll);
}

void CTbList::SetListType(int type, const std::vector<int64_t>& shopCategories, const std::vector<int64_t>& goodsClasses) {
  if (type < 0 || type >= kListTypeCount) return;
  filter_.type = type;
  filter_.shopCategories = StoredFilterIds(shopCategories);
  filter_.goodsClasses = StoredFilterIds(goodsClasses);
  host_.feed.SetShownListType(type);
  if (captionBar_) captionBar_->SetViewName(ListTypeViewName(type));
  ShowButtonsFor(type);
  // The task view hides what acts on goods rows, also the two buttons its type names.
  ApplyTaskMode();
  ShowListType();
}

void CTbList::ShowListType() {
  CloseSearch();
  if (TaskMode()) {
    // Goods rows are neither shown nor kept while the tasks are.
    host_.feed.Refill(filter_, {}, false);
    for (const auto& report : reports_) report->model->Reset({});
    ShowReport(taskView_);
    WriteCount();
    return;
  }
  GoodsReport* list = ListReport();
  for (const auto& report : reports_)
    if (report.get() != list) report->model->Reset({});
  ShowReport(list->view);
  RefillListReport();
}

void CTbList::RefillListReport() {
  GoodsReport* list = ListReport();
  if (!list) return;
  list->model->Reset(host_.feed.Refill(filter_, list->model->FieldIds(), true));
  list->view->WidenColumnsToTexts(kFitRows, kFitMaxWidth);
  WriteCount();
}

void CTbList::ResetReports() {
  tag_ColumnSets& sets = host_.manager.ColumnSets();
  for (const auto& report : reports_) SetColumns(*report, BuildGoodsColumns(sets.lists[size_t(report->viewIndex)], sets.goodsKeys));
  if (!TaskMode()) ShowListType();
}

void CTbList::ApplyRowChanges(std::vector<GoodsRowChange>& changes) {
  CGoodsListModel* list = ListModel();
  if (!list) return;
  if (searchModel_) {
    // The search result holds some of the list's rows: they follow the list, and it gains none.
    std::vector<GoodsRowChange> search;
    for (const GoodsRowChange& change : changes) {
      GoodsRowChange copy = change;
      if (copy.kind == GoodsRowChange::Kind::kUpsert) copy.kind = GoodsRowChange::Kind::kUpdate;
      search.push_back(std::move(copy));
    }
    searchModel_->Apply(search);
    if (infoBar_) infoBar_->SetResultCount(searchModel_->rowCount());
  }
  // A record added to the list becomes its current row.
  const void* added = nullptr;
  for (const GoodsRowChange& change : changes)
    if (change.kind == GoodsRowChange::Kind::kUpsert && !list->Contains(change.key)) added = change.key;
  CReportView* view = ListReport()->view;
  // The seller's place stays while rows come and go (a download stores goods one by one): a view
  // at its top stays there, and otherwise the row at its top stays at its top, also when rows
  // added to a sorted list or moved by their new values come above it.
  const int topRow = view->AtTop() ? -1 : view->TopRow();
  const void* topKey = topRow >= 0 ? list->RowAt(topRow).key : nullptr;
  // A record replaced (a download storing the shop's item over it) keeps its row under the new key.
  for (const GoodsRowChange& change : changes)
    if (topKey && change.kind == GoodsRowChange::Kind::kRekey && change.key == topKey) topKey = change.newKey;
  const int before = list->rowCount();
  list->Apply(changes);
  // Rows that come into a short list may be wider than its columns.
  if (before < kFitRows) view->WidenColumnsToTexts(kFitRows, kFitMaxWidth);
  if (topKey) view->ShowRowAtTop(list->RowOf(topKey));
  if (added && visible_ == view) view->SetCurrentRowInPlace(list->RowOf(added));
  WriteCount();
}

void CTbList::FillTasks(std::vector<std::pair<const void*, AutoTaskRowData>> rows) {
  taskModel_->Reset(std::move(rows));
  if (visible_ == taskView_) WriteCount();
}

void CTbList::UpdateTask(const void* key, AutoTaskRowData row) { taskModel_->UpdateRow(key, std::move(row)); }

namespace {

// The rest of a big list's fill, a slice at a time under the wait dialog: a search looks at the
// rows' texts, and a row still waiting for its texts would never be found.
class CListFillWork final : public ISlicedWork {
 public:
  explicit CListFillWork(CGoodsListFeed& feed) : feed_(feed) {}
  bool RunSlice(IWait& /*wait*/, std::chrono::steady_clock::time_point /*deadline*/) override {
    return !feed_.FillSliceNow();
  }

 private:
  CGoodsListFeed& feed_;
};

}  // namespace

void CTbList::Search(const QString& text, bool alsoDescription) {
  if (!ListReport() || text.isEmpty()) return;
  if (host_.feed.Filling()) {
    CListFillWork fill(host_.feed);
    if (host_.jobs.RunSliced(fill) != 1) return;
  }
  // Descriptions are read by a job, outside the goods lock; the window waits under its dialog.
  std::unordered_set<const void*> descriptionMatches;
  tag_TbUser* account = host_.manager.Accounts().Current();
  if (alsoDescription && account) {
    const CGoodsListModel& shown = *ListReport()->model;
    std::vector<const void*> keys;
    for (int row = 0; row < shown.rowCount(); ++row)
      if (!shown.RowAt(row).data.Title().contains(text, Qt::CaseSensitive)) keys.push_back(shown.RowAt(row).key);
    CDescriptionSearch job(*account, keys, text);
    if (host_.jobs.RunWaitDialog(job) != 1) return;
    descriptionMatches = job.Matches();
  }
  // The list may have changed while the job ran: its rows as they are now.
  GoodsReport* list = ListReport();
  if (!list) return;
  if (!searchArea_) {
    searchArea_ = new QWidget(this);
    auto* layout = new QVBoxLayout(searchArea_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    infoBar_ = new CMiniInfoBar(this, searchArea_);
    searchModel_ = new CGoodsListModel(searchArea_);
    searchView_ = new CReportView(kReportSearch, searchArea_);
    searchView_->SetEmptyText(QString::fromUtf16(kEmptyText));
    searchView_->setModel(searchModel_);
    ConnectReport(searchView_);
    searchModel_->SetColumns(list->model->Columns());
    // The result opens sorted as the list is, its arrow on the same column; the rows found keep
    // that order as they change.
    searchModel_->sort(list->model->SortColumn(), list->model->SortOrder());
    // The list's columns as they are now, widths included.
    std::vector<int> widths;
    for (int column = 0; column < list->model->columnCount(); ++column) widths.push_back(list->view->columnWidth(column));
    searchView_->SetColumnWidths(widths);
    layout->addWidget(infoBar_);
    layout->addWidget(searchView_, 1);
    reportArea_->addWidget(searchArea_);
    columnLabel_->hide();
    columnButton_->hide();
  }
  // The list searched is the one the result was opened over, never a previous result.
  const CGoodsListModel& source = *list->model;
  std::vector<CGoodsListModel::Row> found;
  for (int row = 0; row < source.rowCount(); ++row) {
    const CGoodsListModel::Row& candidate = source.RowAt(row);
    if (candidate.data.Title().contains(text, Qt::CaseSensitive) || descriptionMatches.count(candidate.key))
      found.push_back(CGoodsListModel::Row{candidate.key, candidate.data, Qt::Unchecked});
  }
  searchModel_->Reset(std::move(found));
  searchView_->WidenColumnsToTexts(kFitRows, kFitMaxWidth);
  infoBar_->SetResultCount(searchModel_->rowCount());
  searchArea_->show();
  ShowReport(searchView_);
}

void CTbList::CloseResult() { CloseSearch(); }

void CTbList::CloseSearch() {
  if (!searchArea_) return;
  const bool shown = visible_ == searchView_;
  // The result stops taking rows at once; its widgets go once the event that closed it is done.
  searchModel_ = nullptr;
  searchView_ = nullptr;
  infoBar_ = nullptr;
  searchArea_->hide();
  searchArea_->deleteLater();
  searchArea_ = nullptr;
  columnLabel_->setVisible(!TaskMode());
  columnButton_->setVisible(!TaskMode());
  if (shown) {
    visible_ = nullptr;
    if (GoodsReport* list = ListReport()) ShowReport(list->view);
  }
  // The list under the result took every change while the result was open (ApplyRowChanges):
  // it shows the store as it is now without being read again, which for a big store would take
  // as long as opening it.
  WriteCount();
}

void CTbList::customEvent(QEvent* event) {
  if (event->type() == CCommandEvent::EventType()) OnCommand(static_cast<CCommandEvent*>(event)->Id());
}
