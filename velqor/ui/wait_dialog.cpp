/*
 * Runs modal wait dialogs for a job, either on a worker thread or, for sliced work, in timed
 * slices on the user-interface thread. RunModal starts the work and enters the dialog's event
 * loop. The worker's end is posted back as WorkerEnded, which joins the thread and closes the
 * dialog with 1 or 2. Text and progress reports go through Report, which keeps only the latest of
 * each kind in one queued call, and message boxes go through AskUser to the prompt. reject,
 * RunSlice, WorkerEnded and StopWorker share the ended_, cancelled_ and result_ flags, and ended_
 * keeps the dialog from being ended twice.
 */
#include "velqor/ui/wait_dialog.h"
#include "velqor/ui/qt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// Only the icon bits are looked at; an unknown value gives no icon.
QMessageBox::Icon IconOf(unsigned type) {
  switch (type & 0xF0) {
    case kMbIconError: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kMbIconWarning: return QMessageBox::Warning;
    case kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Only the button bits choose the buttons; any other value gives a lone Ok.
QMessageBox::StandardButtons ButtonsOf(unsigned type) {
  switch (type & 0x0F) {
    case kMbOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case kMbYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case kMbYesNo: return QMessageBox::Yes | QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

// Any button not listed, Cancel included, answers kIdCancel.
int AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Ok: return kIdOk;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return kIdCancel;
  }
}

// Each bar starts empty at 0 of 0..100, with no percentage text.
QProgressBar* NewBar(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

QLineEdit* NewReadOnlyLine(QWidget* parent, const char* name) {
  auto* line = new QLineEdit(parent);
  line->setObjectName(QString::fromLatin1(name));
  line->setReadOnly(true);
  line->setFrame(false);
  return line;
}

}  // namespace

// ---- CWidgetPrompt ----

int CWidgetPrompt::MessageBox(tstring_view text, tstring_view caption, unsigned type) {
  // An empty caption falls back to kDefaultCaption.
  QMessageBox box(IconOf(type), ToQString(caption.empty() ? tstring_view(kDefaultCaption) : caption), ToQString(text),
                  ButtonsOf(type), owner_);
  box.setTextFormat(Qt::PlainText);  // outside texts are never read as markup
  return AnswerOf(box.exec());
}

// ---- CWaitDialogBase ----

CWaitDialogBase::CWaitDialogBase(IWaitEngine* job, ISlicedWork* sliced, QWidget* parent, IPrompt* prompt)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint),  // no caption
      cancelButton_(new QPushButton(QStringLiteral("取消"), this)),
      job_(job),
      sliced_(sliced),
      ownPrompt_(this),
      prompt_(prompt ? *prompt : ownPrompt_) {
  cancelButton_->setObjectName(QStringLiteral("waitCancel"));
  // The button goes through the overridden reject, so it acts the same as Escape and the close
  // box.
  connect(cancelButton_, &QPushButton::clicked, this, &CWaitDialogBase::reject);
  setModal(true);
}

// When the derived destructor has already stopped the worker, worker_ is null and this call only
// sets closing_ again.
CWaitDialogBase::~CWaitDialogBase() { StopWorker(); }

int CWaitDialogBase::RunModal() {
  if (sliced_) {
    sliced_->OnInit(Wait());
    // When the first slice finishes everything within its budget, exec never runs, so no dialog
    // appears and the result is 1.
    if (sliced_->RunSlice(Wait(), std::chrono::steady_clock::now() + IJobRunner::kSliceBudget)) {
      ended_ = true;
      return result_ = 1;
    }
    // More is left: the dialog shows, and each slice comes once the events before it are done.
    QTimer::singleShot(0, this, [this] { RunSlice(); });
    exec();
    if (!ended_) {
      // The event loop was told to quit: the work stops where it is.
      ended_ = true;
      result_ = 2;
    }
    return result_;
  }
  job_->OnInit(Wait());
  // The job starts kStartDelayMs (100 ms) after exec begins, so the dialog is drawn first.
  QTimer::singleShot(kStartDelayMs, this, [this] { StartWorker(); });
  exec();
  // Ended normally, or the event loop was told to quit while the job still runs.
  StopWorker();
  return result_;
}

void CWaitDialogBase::RunSlice() {
  // A slice timer queued before the dialog ended does nothing.
  if (ended_) return;
  // A cancel takes effect here, between two slices, never inside one.
  if (cancelled_) {
    ended_ = true;
    done(result_ = 2);
    return;
  }
  if (sliced_->RunSlice(Wait(), std::chrono::steady_clock::now() + IJobRunner::kSliceBudget)) {
    ended_ = true;
    done(result_ = 1);
    return;
  }
  QTimer::singleShot(0, this, [this] { RunSlice(); });
}

void CWaitDialogBase::StartWorker() {
  // Nothing to start when there is no job, the dialog already ended, a cancel came during the
  // start delay, or a worker already runs.
  if (!job_ || ended_ || cancelled_ || worker_) return;
  worker_.reset(CEvtThread::Create(&CWaitDialogBase::WorkProc, this, u"WaitDialog::WorkProc", false));
  if (!worker_) {
    // Nothing will run the job: it did not finish.
    ended_ = true;
    done(result_ = 2);
    return;
  }
  // stop_ is taken before Resume, so reject can signal the worker as soon as it exists.
  stop_ = worker_->ExitEvent();
  worker_->Resume();
}

int32_t CWaitDialogBase::WorkProc(void* self) {
  auto* dialog = static_cast<CWaitDialogBase*>(self);
  const bool finished = RunJobGuarded(*dialog->job_, dialog->Wait(), *dialog->stop_);
  // The dialog outlives this thread (it joins it), so posting to it is safe; the call is
  // dropped when the dialog is gone before it runs.
  QMetaObject::invokeMethod(dialog, [dialog, finished] { dialog->WorkerEnded(finished); }, Qt::QueuedConnection);
  return 0;
}

void CWaitDialogBase::WorkerEnded(bool finished) {
  // The thread has posted its end but may not have returned yet, so it is joined before its
  // handles are released.
  if (worker_) {
    worker_->WaitForEnd(platform::kInfinite);
    worker_->CloseHandles();
    worker_.reset();
  }
  stop_ = nullptr;
  // StopWorker may already have ended the dialog; then only the thread cleanup above was needed.
  if (ended_) return;
  ended_ = true;
  // A cancel that arrives after the job finished still gives 2.
  result_ = finished && !cancelled_ ? 1 : 2;
  done(result_);
}

void CWaitDialogBase::reject() {
  // Repeated cancels, and cancels while the job keeps the button disabled, are ignored.
  if (ended_ || cancelled_ || !cancelButton_->isEnabled()) return;
  cancelled_ = true;
  cancelButton_->setEnabled(false);
  // With a worker running, the dialog stays open until WorkerEnded closes it.
  if (worker_) {
    stop_->Set();  // the dialog ends when the worker has (WorkerEnded)
    return;
  }
  // A sliced work ends before its next slice; a job that has not started never runs.
  if (sliced_) return;
  // The job is still waiting for its start timer; StartWorker then sees cancelled_ and never
  // starts it.
  ended_ = true;
  done(result_ = 2);
}

void CWaitDialogBase::StopWorker() {
  // closing_ is set before the join, so a worker waiting in AskUser for an answer is not left
  // waiting on the dialog.
  closing_.Set();
  if (!worker_) return;
  // WaitForEnd(0) only checks whether the thread is done; only a live worker is told to stop.
  if (!worker_->WaitForEnd(0)) stop_->Set();
  worker_->WaitForEnd(platform::kInfinite);
  worker_->CloseHandles();
  worker_.reset();
  stop_ = nullptr;
  if (!ended_) {
    ended_ = true;
    result_ = 2;
  }
}

void CWaitDialogBase::Report(Shown what, std::function<void()> apply) {
  const auto same = [what](const auto& report) { return report.first == what; };
  // On the user-interface thread, queued reports of the same kind are dropped so they cannot later
  // overwrite this newer one.
  if (QThread::currentThread() == thread()) {
    {
      std::lock_guard lock(reportsLock_);
      std::erase_if(reports_, same);  // older than this one
    }
    apply();
    return;
  }
  {
    std::lock_guard lock(reportsLock_);
    std::erase_if(reports_, same);
    reports_.emplace_back(what, std::move(apply));
    // A queued call already exists and will pick this entry up. For example, SetPos 1 to 1000 made
    // before it runs leave one kPos entry, 1000.
    if (reportsPosted_) return;
    reportsPosted_ = true;
  }
  QMetaObject::invokeMethod(
      this,
      [this] {
        std::vector<std::pair<Shown, std::function<void()>>> latest;
        {
          std::lock_guard lock(reportsLock_);
          latest.swap(reports_);
          // Cleared under the lock, so a report arriving while these apply queues a fresh call.
          reportsPosted_ = false;
        }
        for (auto& report : latest) report.second();
      },
      Qt::QueuedConnection);
}

int CWaitDialogBase::AskUser(tstring_view text, tstring_view caption, unsigned type) {
  // From the worker, the box is posted to this dialog's thread and AskFromWorker waits for it,
  // with closing_ passed so the wait can end when the dialog stops.
  if (QThread::currentThread() == thread()) return prompt_.MessageBox(text, caption, type);
  return AskFromWorker([this](std::function<void()> call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); },
                       prompt_, text, caption, type, closing_);
}

void CWaitDialogBase::ApplyRange(QProgressBar* bar, int low, int high, bool reset) {
  // A high below low collapses the range, e.g. (10, 5) becomes 10..10.
  bar->setRange(low, std::max(low, high));
  // Reset puts the bar at 0 clamped into the range: 10 for 10..20, 0 for -5..5.
  if (reset) bar->setValue(std::clamp(0, bar->minimum(), bar->maximum()));
}

// ---- CWaitDialog ----

CWaitDialog::CWaitDialog(IWaitEngine* job, ISlicedWork* sliced, QWidget* parent, IPrompt* prompt)
    : CWaitDialogBase(job, sliced, parent, prompt),
      text_(new QLabel(QString::fromUtf16(CWaitObject::kDefaultWaitText), this)),
      bar_(NewBar(this, "waitProgress")) {
  text_->setObjectName(QStringLiteral("waitText"));
  // Texts from the job are shown as plain text, never as markup.
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  setMinimumWidth(360);
}

CWaitDialog::~CWaitDialog() { StopWorker(); }

// The job's message boxes go through AskUser, so a worker's box opens on the user-interface
// thread.
int CWaitDialog::MessageBox(tstring_view text, tstring_view caption, unsigned type) { return AskUser(text, caption, type); }

void CWaitDialog::SetText(tstring_view text) {
  // The text is copied into a QString on the calling thread, before the report may be queued.
  Report(Shown::kText, [this, text = ToQString(text)] { text_->setText(text); });
}

void CWaitDialog::SetRange(int low, int high, bool reset) {
  Report(Shown::kRange, [this, low, high, reset] { ApplyRange(bar_, low, high, reset); });
}

void CWaitDialog::SetPos(int position) {
  Report(Shown::kPos, [this, position] { bar_->setValue(position); });
}

void CWaitDialog::EnableCancel(bool enable) {
  Report(Shown::kCancel, [this, enable] { cancelButton_->setEnabled(enable); });
}

// ---- CWaitDialog2 ----

CWaitDialog2::CWaitDialog2(IWaitEngine& job, QWidget* parent, IPrompt* prompt)
    : CWaitDialogBase(&job, nullptr, parent, prompt),
      text_(NewReadOnlyLine(this, "waitText")),
      bar_(NewBar(this, "waitProgress")),
      bar2_(NewBar(this, "waitProgress2")),
      detail_(NewReadOnlyLine(this, "waitDetail")) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addWidget(bar2_);
  layout->addWidget(detail_);
  layout->addLayout(buttons);
  setMinimumWidth(420);
}

CWaitDialog2::~CWaitDialog2() { StopWorker(); }

int CWaitDialog2::MessageBox(tstring_view text, tstring_view caption, unsigned type) { return AskUser(text, caption, type); }

void CWaitDialog2::SetText(tstring_view text) {
  Report(Shown::kText, [this, text = ToQString(text)] { text_->setText(text); });
}

void CWaitDialog2::SetRange(int low, int high, bool reset) {
  Report(Shown::kRange, [this, low, high, reset] { ApplyRange(bar_, low, high, reset); });
}

void CWaitDialog2::SetPos(int position) {
  Report(Shown::kPos, [this, position] { bar_->setValue(position); });
}

void CWaitDialog2::EnableCancel(bool enable) {
  Report(Shown::kCancel, [this, enable] { cancelButton_->setEnabled(enable); });
}

void CWaitDialog2::SetRange2(int low, int high, bool reset) {
  Report(Shown::kRange2, [this, low, high, reset] { ApplyRange(bar2_, low, high, reset); });
}

void CWaitDialog2::SetPos2(int position) {
  Report(Shown::kPos2, [this, position] { bar2_->setValue(position); });
}

void CWaitDialog2::ShowDetail(bool show) {
  Report(Shown::kDetailShown, [this, show] { detail_->setVisible(show); });
}

void CWaitDialog2::SetDetailText(tstring_view text) {
  Report(Shown::kDetailText, [this, text = ToQString(text)] { detail_->setText(text); });
}

// ---- runners ----

int RunWaitDialog(IWaitEngine& job, QWidget* parent, IPrompt* prompt) {
  // The dialog lives on the stack; RunModal returns only after the job's thread has ended.
  CWaitDialog dialog(job, parent, prompt);
  return dialog.RunModal();
}

int RunWaitDialog2(IWaitEngine& job, QWidget* parent, IPrompt* prompt) {
  CWaitDialog2 dialog(job, parent, prompt);
  return dialog.RunModal();
}

// Sliced work always uses the one-bar dialog.
int RunSlicedWork(ISlicedWork& work, QWidget* parent, IPrompt* prompt) {
  CWaitDialog dialog(work, parent, prompt);
  return dialog.RunModal();
}
