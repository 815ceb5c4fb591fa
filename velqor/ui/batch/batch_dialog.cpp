#include "velqor/ui/batch/batch_dialog.h"

#include <chrono>
#include <mutex>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/format.h"
#include "velqor/foundation/memory_give_back.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/batch/batch_description_page.h"
#include "velqor/ui/batch/batch_edit_page.h"
#include "velqor/ui/batch/batch_jobs.h"
#include "velqor/ui/batch/batch_page_input.h"
#include "velqor/ui/batch/batch_update_page.h"
#include "velqor/ui/batch/dialog_parts.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/description/html_build_dlg.h"
#include "velqor/ui/description/web_view_opening.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/goods_list_model.h"
#include "velqor/ui/workspace/report_columns.h"

using namespace batch_ids;

namespace {

constexpr char16_t kEmptyText[] = u"没有可以显示的商品";

}  // namespace

CTbBatchDlg::CTbBatchDlg(int mode, std::vector<tag_TbGoods*> records, int viewIndex, const BatchDialogHost& host,
                         QWidget* parent)
    : QDialog(parent),
      host_(host),
      records_(std::move(records), host.manager.Accounts().Current(), &host.manager.Goods(), &host.manager.Queue()),
      tabs_(Named(new QTabWidget(this), kBatchTabs)),
      nextRows_(new QTimer(this)),
      save_(PlainButton(QStringLiteral("保存"), kOk, this)),
      status_(Named(new QLabel(this), kBatchStatus)) {
  nextRows_->setSingleShot(true);
  nextRows_->setInterval(0);
  connect(nextRows_, &QTimer::timeout, this, &CTbBatchDlg::ShowRecordsSlice);
  if (tag_TbUser* account = records_.Account())
    listed_ = std::make_unique<CListedRecords>(
        *account, std::vector<const void*>(records_.Records().begin(), records_.Records().end()));
  setObjectName(QStringLiteral("batchDialog"));
  setWindowTitle(QStringLiteral("宝贝批量修改"));
  const BatchJobRunner run = [this](IWaitEngine& job) { return RunJob(job); };
  editPage_ = new CTbBatchEdit(BatchEditHost{host_.manager, host_.prompt, host_.jobs, TbResMgr(), ResMgr()}, tabs_);
  htmlArea_ = new QWidget(tabs_);
  htmlArea_->setObjectName(IdName(kBatchHtmlPage));
  new QVBoxLayout(htmlArea_);
  htmlArea_->layout()->setContentsMargins(0, 0, 0, 0);
  tabs_->addTab(NewRecordsPage(viewIndex), QStringLiteral("指定要修改的宝贝列表"));
  tabs_->addTab(editPage_, QStringLiteral("宝贝明细更换"));
  updatePage_ = new CTbBatchUpdate(records_, host_.prompt, run, tabs_);
  tabs_->addTab(updatePage_, QStringLiteral("宝贝明细调整"));
  tabs_->addTab(htmlArea_, QStringLiteral("宝贝描述更换"));
  descriptionPage_ = new CTbBatchDescription(records_, host_.manager, host_.prompt, host_.jobs, run, tabs_);
  tabs_->addTab(descriptionPage_, QStringLiteral("宝贝描述调整"));

  auto* exit = PlainButton(QStringLiteral("退出"), kCancel, this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(status_, 1);
  buttons->addWidget(save_);
  buttons->addWidget(exit);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);
  resize(760, 560);

  status_->setText(ToQString(platform::Format(u"共%d条待修改记录", static_cast<int>(records_.Count()))));
  connect(save_, &QPushButton::clicked, this, &CTbBatchDlg::Save);
  connect(exit, &QPushButton::clicked, this, &CTbBatchDlg::reject);
  connect(tabs_, &QTabWidget::currentChanged, this, &CTbBatchDlg::OnPageChanged);
  const int first = std::clamp(mode + 1, kEditPage, kDescriptionPage);
  tabs_->setCurrentIndex(first);
  OnPageChanged(first);
}

CTbBatchDlg::~CTbBatchDlg() = default;

QWidget* CTbBatchDlg::NewRecordsPage(int viewIndex) {
  report_ = new CReportView(0, tabs_);
  report_->setObjectName(QStringLiteral("batchRecords"));
  report_->SetEmptyText(ToQString(kEmptyText));
  model_ = new CGoodsListModel(report_);
  // Every record listed is one the dialog changes.
  model_->TickEveryRowFixed();
  report_->setModel(model_);
  tag_ColumnSets& sets = host_.manager.ColumnSets();
  if (viewIndex < 0 || static_cast<size_t>(viewIndex) >= sets.lists.size()) viewIndex = kViewAll;
  std::vector<ReportColumn> columns = BuildGoodsColumns(sets.lists[static_cast<size_t>(viewIndex)], sets.goodsKeys);
  std::vector<int> widths;
  for (const ReportColumn& column : columns) widths.push_back(column.width);
  model_->SetColumns(std::move(columns));
  report_->SetColumnWidths(widths);
  ShowRecords();
  return report_;
}

void CTbBatchDlg::ShowRecords() {
  shown_ = 0;
  ShowRecordsSlice();
}

void CTbBatchDlg::ShowRecordsSlice() {
  // Read on the user-interface thread while no job runs: the jobs change these records. Under
  // the goods lock, so no other thread replaces one meanwhile; a record no longer listed keeps
  // the row it had.
  const std::shared_ptr<const CGoodsCellSource> source = CurrentCellSource();
  const auto deadline = std::chrono::steady_clock::now() + IJobRunner::kSliceBudget;
  const std::vector<tag_TbGoods*>& records = records_.Records();
  std::vector<GoodsRowChange> rows;
  {
    std::unique_lock<std::mutex> goods;
    if (listed_) goods = std::unique_lock<std::mutex>(listed_->Account().goodsLock);
    for (size_t done = 0; shown_ < records.size() && host_.rowsPace.GoesOn(done, deadline); ++done) {
      const size_t i = shown_++;
      tag_TbGoods* record = listed_ ? listed_->Find(i) : records[i];
      if (!record) continue;
      rows.push_back(GoodsRowChange{GoodsRowChange::Kind::kUpsert, record, nullptr,
                                    BuildGoodsRow(*record, model_->FieldIds(), *source)});
    }
  }
  // Rows shown already take theirs as spans; the others are added in the records' order.
  model_->Apply(rows);
  if (shown_ < records.size()) nextRows_->start();
}

bool CTbBatchDlg::ShowingRecords() const { return nextRows_->isActive(); }

void CTbBatchDlg::OnPageChanged(int page) {
  save_->setVisible(page == kEditPage || page == kHtmlPage);
  if (page != kHtmlPage || htmlPage_ || htmlPageOpening_) return;
  // The builder's web view holds the window thread while it is made: it is made when its page is
  // first shown, once the page said that it is opening.
  htmlPageOpening_ = true;
  new CWebViewOpening(htmlArea_, [this] { MakeHtmlPage(); });
}

void CTbBatchDlg::MakeHtmlPage() {
  // The view is drawn through the graphics stack, for which the dialog's window is made anew; a
  // dialog centred over its owner holds no place of its own, and the new window would be placed
  // by the system (without a window manager, at the screen's top-left corner). The dialog stays
  // where it is.
  if (isVisible()) setAttribute(Qt::WA_Moved);
  htmlPage_ = new CHtmlBuildDlg(this, htmlArea_);
  htmlPage_->SetBatchMode(true);
  htmlPage_->SetServices(HtmlBuildServices{&host_.manager, &host_.prompt, &host_.jobs});
  htmlArea_->layout()->addWidget(htmlPage_);
}

int CTbBatchDlg::RunJob(IWaitEngine& job) {
  // No row is read while the job's thread changes the records.
  nextRows_->stop();
  const int result = host_.jobs.RunWaitDialog(job);
  ShowRecords();
  return result;
}

void CTbBatchDlg::Save() {
  const int page = tabs_->currentIndex();
  if (page == kEditPage) {
    const BatchFormValues values = editPage_->FormValues();
    if (!BatchFormFilled(values)) return Tell(kNothingFilled);
    CBatchEditSave job(values, editPage_->FormSources(), records_);
    const bool finished = RunJob(job) == 1;
    formSaved_ = values;  // stopped part way, it still ran
    if (finished) Tell(FormSavedText(records_.Count(), job.FieldsApplied(), job.LeftToSkus()));
  } else if (page == kHtmlPage && htmlPage_) {
    htmlPage_->SaveDescription();
  }
}

void CTbBatchDlg::SaveDescriptionHtml(uintptr_t, int64_t, tstring_view html, bool) {
  CBatchJob job = DescSaveJob(records_, tstring(html));
  if (RunJob(job) == 1) Tell(DescriptionSavedText(records_.Count()));
}

void CTbBatchDlg::Tell(tstring_view text) { host_.prompt.MessageBox(text, u"", kMbOk | kMbIconInformation); }

bool CTbBatchDlg::HasUnappliedInput() {
  const BatchFormValues form = editPage_->FormValues();
  if (BatchFormFilled(form) && !(form == formSaved_)) return true;
  return updatePage_->HasUnappliedInput() || descriptionPage_->HasUnappliedInput();
}

void CTbBatchDlg::reject() {
  // Typed and not applied: leaving would drop it without a word.
  if (HasUnappliedInput() && host_.prompt.MessageBox(kUnappliedQuestion, u"提示", kMbYesNo | kMbIconQuestion) != kIdYes)
    return;
  if (records_.ModificationStamp() == 0) {
    QDialog::reject();
    return;
  }
  // Each job moved the records it changed and wrote them with their content: leaving writes only
  // the records a cancelled job did not reach, which move now.
  CBatchRecords rest(records_.StatesToMove(), records_.Account(), &host_.manager.Goods());
  if (rest.Count() > 0) {
    CBatchJob job = FinishBatchJob(rest, host_.manager.Queue(), host_.manager.Accounts().Current());
    RunJob(job);
    // Cancelled while an upload of one of the records ran, it moved nothing: the dialog stays,
    // and leaving it again moves them.
    if (!job.WalkedAll()) return;
  }
  QDialog::accept();
}

bool RunBatchDialog(const BatchDialogHost& host, const std::vector<tag_TbGoods*>& records, int viewIndex,
                    QWidget* parent) {
  bool accepted = false;
  {
    CTbBatchDlg dialog(0, records, viewIndex, host, parent);
    accepted = dialog.exec() == QDialog::Accepted;
  }
  // The dialog's rows (one per record, copied again after every job) are freed now, but the
  // allocator would keep the pages they took, scattered among live blocks, for as long as the
  // program runs: they go back to the system, so that a closed dialog costs no memory, without
  // the window waiting for that.
  GiveBackFreeMemory();
  return accepted;
}

std::function<bool(const std::vector<tag_TbGoods*>& records, int viewIndex)> BatchDialogRunner(
    const BatchDialogHost& host, QWidget* parent) {
  return [host, parent = QPointer<QWidget>(parent)](const std::vector<tag_TbGoods*>& records, int viewIndex) {
    return RunBatchDialog(host, records, viewIndex, parent);
  };
}
