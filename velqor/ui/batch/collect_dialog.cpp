/*
 * Builds the collect dialog and drives its listing thread. OnList either starts a listing or, when
 * a thread already runs, sets that thread's stop event. A listing locks the inputs, renames the
 * list button and runs GetListProc on a CEvtThread with a ListRun holding the query. The thread
 * reports through Page and Ended, which both post lambdas to calls_, so the model and widgets
 * change only on the user-interface thread. ListEnded then joins the thread, frees run_ and
 * unlocks the inputs.
 */
#include "velqor/ui/batch/collect_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "velqor/foundation/threads.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/batch/collect_history.h"
#include "velqor/ui/batch/collect_model.h"
#include "velqor/ui/batch/dialog_parts.h"
#include "velqor/ui/batch/nick_combo.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/wait_dialog.h"
#include "velqor/ui/widgets/report_view.h"

using namespace batch_ids;

namespace {

// The list button's two texts: OnList switches it to kStopText, and ListEnded or a failed start
// puts kListText back.
constexpr char16_t kListText[] = u"获取宝贝列表";
constexpr char16_t kStopText[] = u"停止获取列表";

QPushButton* Button(const char16_t* text, int id, QWidget* parent) { return PlainButton(ToQString(text), id, parent); }

}  // namespace

// What the list thread uses, owned by the dialog until the thread is joined.
struct CCollectDialog::ListRun {
  // The dialog reaches the thread as its ICollectListSink, the private base through which the
  // thread calls Page and Ended.
  CCollectDialog* dialog;
  CPlugTaobao* link;
  CollectQuery query;
  // Null until StartListThread takes the thread's exit event, which is why OnList checks it before
  // calling Set.
  platform::Event* stop = nullptr;
};

CCollectDialog::CCollectDialog(CollectDialogSources sources, QWidget* parent)
    : QDialog(parent),
      sources_(std::move(sources)),
      model_(new CCollectModel(this)),
      report_(new CReportView(kCollectReport, this)),
      nick_(Named(new QComboBox(this), kCollectNick)),
      classes_(Named(new QComboBox(this), kCollectClass)),
      pickCategory_(Button(u"...", kCollectPickCategory, this)),
      keyword_(Named(new QLineEdit(this), kCollectKeyword)),
      minVolume_(Named(new QLineEdit(this), kCollectMinVolume)),
      sort_(Named(new QComboBox(this), kCollectSort)),
      list_(Button(kListText, kCollectList, this)),
      filter_(Button(u"过滤列表", kCollectFilter, this)),
      status_(Named(new QLineEdit(this), kCollectStatus)),
      skipExisting_(Named(new QCheckBox(QStringLiteral("跳过存在宝贝"), this), kCollectSkipExisting)),
      saleProperties_(Named(new QCheckBox(QStringLiteral("下载商品销售属性"), this), kCollectSaleProps)),
      download_(Button(u"下载", kCollectDownload, this)),
      exit_(Button(u"退出", kCancel, this)) {
  setObjectName(QStringLiteral("collectDialog"));
  setWindowTitle(QStringLiteral("选择下载指定淘宝店铺的宝贝"));
  status_->setReadOnly(true);

  // The listing comes in the order the sort list asked the marketplace for, one row at a time.
  report_->SetEmptyText(ToQString(kCollectEmptyText));
  report_->setSortingEnabled(false);
  report_->setSelectionMode(QAbstractItemView::SingleSelection);
  report_->setModel(model_);
  // One width per entry of kCollectColumns; the bound is that table's own size.
  for (int i = 0; i < static_cast<int>(std::size(kCollectColumns)); ++i)
    report_->setColumnWidth(i, kCollectColumns[i].width);
  // A column narrower than its title ("最近销售量") is widened to show it whole.
  report_->WidenColumnsToTexts(0, kCollectColumns[1].width);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("掌柜名"), this));
  top->addWidget(nick_, 1);
  top->addWidget(new QLabel(QStringLiteral("宝贝类目"), this));
  top->addWidget(classes_, 1);
  top->addWidget(pickCategory_);
  auto* middle = new QHBoxLayout;
  middle->addWidget(new QLabel(QStringLiteral("输入关键字"), this));
  middle->addWidget(keyword_, 1);
  middle->addWidget(new QLabel(QStringLiteral("30天内最小销售数:"), this));
  middle->addWidget(minVolume_);
  middle->addWidget(new QLabel(QStringLiteral("排序方式"), this));
  middle->addWidget(sort_);
  auto* actions = new QHBoxLayout;
  actions->addWidget(list_);
  actions->addWidget(filter_);
  actions->addWidget(status_, 1);
  auto* bottom = new QHBoxLayout;
  auto* checkAll = Button(u"全选", kCollectCheckAll, this);
  auto* invert = Button(u"反选", kCollectInvert, this);
  bottom->addWidget(checkAll);
  bottom->addWidget(invert);
  bottom->addWidget(skipExisting_);
  bottom->addWidget(saleProperties_);
  bottom->addStretch(1);
  bottom->addWidget(download_);
  bottom->addWidget(exit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle);
  layout->addLayout(actions);
  layout->addWidget(report_, 1);
  layout->addLayout(bottom);
  resize(720, 480);

  FillClassCombo(classes_, sources_.classes.get());
  // The combo's items follow kCollectSortOrders, and OnList passes the current index as the sort,
  // so the two orders must match.
  for (const CollectSortOrder& order : kCollectSortOrders) sort_->addItem(ToQString(order.text));
  sort_->setCurrentIndex(0);
  sort_->setMinimumContentsLength(10);
  // The history's nicks and the classes' names do not widen the dialog.
  FixComboWidth(nick_, 24);
  FixComboWidth(classes_, 24);
  // The nick history is read only when a history file is named; otherwise the combo starts empty.
  FillNickCombo(nick_, sources_.historyFile.empty() ? std::vector<tstring>()
                                                    : LoadCollectNickHistory(sources_.historyFile));
  skipExisting_->setChecked(true);
  // A std::function converts to false when empty, which hides "..." when no picker was handed in.
  pickCategory_->setVisible(static_cast<bool>(sources_.pickCategory));
  nick_->setFocus();

  connect(list_, &QPushButton::clicked, this, &CCollectDialog::OnList);
  connect(filter_, &QPushButton::clicked, this, &CCollectDialog::OnFilter);
  connect(download_, &QPushButton::clicked, this, &CCollectDialog::OnDownload);
  connect(pickCategory_, &QPushButton::clicked, this, &CCollectDialog::OnPickCategory);
  connect(exit_, &QPushButton::clicked, this, &CCollectDialog::reject);
  // These act on the model directly; LockInputs leaves them enabled during a listing.
  connect(checkAll, &QPushButton::clicked, this, [this] { model_->CheckAll(); });
  connect(invert, &QPushButton::clicked, this, [this] { model_->InvertChecks(); });
}

// The thread is stopped and joined first, so it no longer uses the dialog, and the nick combo is
// saved after that.
CCollectDialog::~CCollectDialog() {
  StopListThread();
  if (!sources_.historyFile.empty()) SaveNickHistory(nick_, sources_.historyFile);
}

void CCollectDialog::reject() {
  // Covers "退出", Escape and any other reject call while a listing holds the inputs.
  if (inputsLocked_) return;
  QDialog::reject();
}

void CCollectDialog::closeEvent(QCloseEvent* event) {
  // The close box is refused in the same way as reject while the inputs are locked.
  if (inputsLocked_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void CCollectDialog::SetStatus(const QString& text) { status_->setText(text); }

// Disables the nick, download, exit and filter controls and makes the keyword read-only. OnList
// handles the list button itself.
void CCollectDialog::LockInputs(bool locked) {
  inputsLocked_ = locked;
  nick_->setEnabled(!locked);
  keyword_->setReadOnly(locked);
  download_->setEnabled(!locked);
  exit_->setEnabled(!locked);
  filter_->setEnabled(!locked);
}

void CCollectDialog::OnList() {
  const tstring nick = TypedNick(nick_);
  // The nick combo is disabled during a listing, so this check cannot stand in the way of the stop
  // click.
  if (nick.empty()) {
    SetStatus(QStringLiteral("请输店家淘宝用户名"));
    return;
  }
  // The nick moves to the front of the history on every click, both to start and to stop.
  PutComboNickFirst(nick_, nick);
  if (thread_) {
    // The inputs stay locked until the thread has ended and said so.
    list_->setEnabled(false);
    // The list button is already disabled, so a second stop click cannot come before ListEnded
    // enables it again.
    if (run_ && run_->stop) run_->stop->Set();
    return;
  }
  LockInputs(true);
  list_->setText(ToQString(kStopText));
  // The class id is read from the selected combo item's data, and the sort is the combo's index.
  StartListThread(MakeCollectQuery(nick, FromQString(keyword_->text()), classes_->currentData().toLongLong(),
                                   FromQString(minVolume_->text()), sort_->currentIndex()));
}

void CCollectDialog::StartListThread(CollectQuery query) {
  // Each listing starts from an empty model.
  model_->Clear();
  // ListRun is made before the thread so the thread gets a pointer that stays valid; stop is still
  // null at this point.
  run_ = std::make_unique<ListRun>(ListRun{this, sources_.link, std::move(query)});
  thread_.reset(CEvtThread::Create(&CCollectDialog::GetListProc, run_.get(), u"CTbCollectDlg::GetListProc", false));
  // When the thread cannot be made, everything OnList set up is undone and the inputs are
  // unlocked.
  if (!thread_) {
    run_.reset();
    SetStatus(QStringLiteral("启动下载线程失败！"));
    LockInputs(false);
    list_->setText(ToQString(kListText));
    return;
  }
  // stop is filled in before Resume, so the thread has it from its first step.
  run_->stop = thread_->ExitEvent();
  SetStatus(QStringLiteral("准备下载，请稍候……"));
  thread_->Resume();
}

int32_t CCollectDialog::GetListProc(void* parameter) {
  ListRun& run = *static_cast<ListRun*>(parameter);
  // Runs the whole listing on this thread; the dialog is passed only as the sink that receives the
  // pages.
  ListCollectGoods(run.link, run.query, *run.stop, *run.dialog);
  return 0;
}

void CCollectDialog::Page(std::vector<tag_GoodsItem> references, tstring status) {
  // The page is held by a shared pointer, so the posted lambda carries it and moves it into the
  // model on the user-interface thread.
  auto page = std::make_shared<std::vector<tag_GoodsItem>>(std::move(references));
  calls_.Post([this, page, status = ToQString(status)] {
    SetStatus(status);
    model_->AddPage(std::move(*page));
  });
}

// Only the status is used; the stopped flag and the count are ignored.
void CCollectDialog::Ended(bool, int32_t, tstring status) {
  calls_.Post([this, status = std::move(status)] { ListEnded(status); });
}

void CCollectDialog::ListEnded(tstring status) {
  // Joins the finished thread before run_ is freed, then sets the list button back and unlocks the
  // inputs.
  StopListThread();
  // An empty status keeps the last page's status line.
  if (!status.empty()) SetStatus(ToQString(status));
  list_->setText(ToQString(kListText));
  list_->setEnabled(true);
  LockInputs(false);
}

void CCollectDialog::StopListThread() {
  if (!thread_) return;
  thread_->SignalExit();  // sets the exit event and joins
  // The thread is reset before run_, so the ListRun it used is freed only after the join.
  thread_.reset();
  run_.reset();
}

// Filters by the same keyword edit that the query read when the listing started.
void CCollectDialog::OnFilter() { model_->Filter(FromQString(keyword_->text())); }

void CCollectDialog::OnDownload() {
  // TakeChecked moves the checked rows out of the model. When none are checked, a message is shown
  // and the dialog stays open.
  std::vector<tag_GoodsItem> chosen = model_->TakeChecked();
  if (chosen.empty()) {
    ShowMessage(sources_.prompt, this, u"请复选要下载的宝贝！", kMbOk | kMbIconInformation);
    return;
  }
  choice_.items = std::move(chosen);
  choice_.skipExisting = skipExisting_->isChecked();
  choice_.saleProperties = saleProperties_->isChecked();
  accept();
}

// A cancelled pick leaves the class combo as it was; a chosen category is added to it.
void CCollectDialog::OnPickCategory() {
  if (!sources_.pickCategory) return;
  const std::optional<CategoryChoice> choice = sources_.pickCategory(this);
  if (choice) AddChosenCategory(classes_, *choice);
}
