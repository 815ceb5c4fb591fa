#pragma once
// The modal wait dialogs: a job runs on the worker thread "WaitDialog::WorkProc" while the
// dialog shows its text and progress and offers to cancel it. Every report the job makes from
// its worker is queued to the user-interface thread; message boxes go through a prompt and the
// worker waits for the answer. The dialog ends with 1 when the job finished and 2 when it was
// cancelled or threw; it never ends before the job's thread has.
//
// A sliced work (ISlicedWork) has no thread: the one-bar dialog runs it a slice at a time on the
// user-interface thread from its own event loop, so the window is drawn and answers in between;
// a cancel ends it between two slices. Work done in its first slice shows no dialog at all.
#include <QDialog>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/event.h"
#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"
#include "velqor/foundation/threads.h"
#include "velqor/foundation/wait.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// Message boxes over an owner window (QMessageBox), the text shown as plain text.
class CWidgetPrompt final : public IPrompt {
 public:
  explicit CWidgetPrompt(QWidget* owner) : owner_(owner) {}
  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;

 private:
  QWidget* owner_;
};

class CWaitDialogBase : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kStartDelayMs = 100;  // the dialog shows before the work starts

  // OnInit, then the dialog modally until the job's thread has ended: 1 finished, 2 cancelled,
  // threw, or the event loop was told to quit (the job is then stopped and waited for). A sliced
  // work: OnInit and its first slice, then the dialog modally while slices are left.
  int RunModal();
  // The cancel button, Escape and the close box: the job is told to stop and the dialog ends
  // with 2 once its thread has. Nothing happens while the job keeps the cancel button off.
  void reject() override;

 protected:
  // For a job or a sliced work (the other null). Without a prompt, boxes are shown over the dialog
  // itself.
  CWaitDialogBase(IWaitEngine* job, ISlicedWork* sliced, QWidget* parent, IPrompt* prompt);
  ~CWaitDialogBase() override;

  // The job's view of the dialog.
  virtual IWait& Wait() = 0;
  // Each derived destructor calls this first: the worker may still be reporting into it.
  void StopWorker();

  // What a report changes: the latest report of each kind is all that matters.
  enum class Shown { kText, kRange, kPos, kCancel, kRange2, kPos2, kDetailShown, kDetailText };
  // A report applied straight away on the user-interface thread, else queued to it (dropped once
  // the dialog is gone). Queued reports are applied by one call at a time, each kind's latest in
  // the order of the latest reports: a job that reports every record of 100,000 does not flood
  // the window.
  void Report(Shown what, std::function<void()> apply);
  int AskUser(tstring_view text, tstring_view caption, unsigned type);
  static void ApplyRange(QProgressBar* bar, int low, int high, bool reset);

  QPushButton* cancelButton_;

 private:
  static int32_t WorkProc(void* dialog);
  void StartWorker();
  void WorkerEnded(bool finished);
  // One slice of the sliced work; the next is asked for when more is left.
  void RunSlice();

  IWaitEngine* job_ = nullptr;
  ISlicedWork* sliced_ = nullptr;
  CWidgetPrompt ownPrompt_;
  IPrompt& prompt_;
  std::unique_ptr<CEvtThread> worker_;
  platform::Event* stop_ = nullptr;  // the worker's exit event
  platform::Event closing_;          // set once nobody waits for the job's boxes any more
  std::mutex reportsLock_;
  std::vector<std::pair<Shown, std::function<void()>>> reports_;  // queued, not yet applied
  bool reportsPosted_ = false;
  bool cancelled_ = false;
  bool ended_ = false;
  int result_ = 2;
};

// One progress bar.
class CWaitDialog final : public CWaitDialogBase, public IWait {
  Q_OBJECT

 public:
  CWaitDialog(IWaitEngine& job, QWidget* parent, IPrompt* prompt = nullptr)
      : CWaitDialog(&job, nullptr, parent, prompt) {}
  CWaitDialog(ISlicedWork& work, QWidget* parent, IPrompt* prompt = nullptr)
      : CWaitDialog(nullptr, &work, parent, prompt) {}
  ~CWaitDialog() override;

  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;
  void SetText(tstring_view text) override;
  void SetRange(int low, int high, bool reset) override;
  void SetPos(int position) override;
  void EnableCancel(bool enable) override;
  IWait2* GetWait2() override { return nullptr; }

 protected:
  IWait& Wait() override { return *this; }

 private:
  CWaitDialog(IWaitEngine* job, ISlicedWork* sliced, QWidget* parent, IPrompt* prompt);

  QLabel* text_;
  QProgressBar* bar_;
};

// Two progress bars and a detail line.
class CWaitDialog2 final : public CWaitDialogBase, public IWait2 {
  Q_OBJECT

 public:
  CWaitDialog2(IWaitEngine& job, QWidget* parent, IPrompt* prompt = nullptr);
  ~CWaitDialog2() override;

  int MessageBox(tstring_view text, tstring_view caption, unsigned type) override;
  void SetText(tstring_view text) override;
  void SetRange(int low, int high, bool reset) override;
  void SetPos(int position) override;
  void EnableCancel(bool enable) override;
  IWait2* GetWait2() override { return this; }
  void SetRange2(int low, int high, bool reset) override;
  void SetPos2(int position) override;
  void ShowDetail(bool show) override;
  void SetDetailText(tstring_view text) override;

 protected:
  IWait& Wait() override { return *this; }

 private:
  QLineEdit* text_;
  QProgressBar* bar_;
  QProgressBar* bar2_;
  QLineEdit* detail_;
};

// Run the job under a new dialog over `parent` and return its result; the dialog is gone after.
int RunWaitDialog(IWaitEngine& job, QWidget* parent, IPrompt* prompt = nullptr);
int RunWaitDialog2(IWaitEngine& job, QWidget* parent, IPrompt* prompt = nullptr);
// The sliced work as IJobRunner::RunSliced says, its dialog over `parent`.
int RunSlicedWork(ISlicedWork& work, QWidget* parent, IPrompt* prompt = nullptr);

// The dialogs as the core's job runner.
class CDialogJobRunner final : public IJobRunner {
 public:
  explicit CDialogJobRunner(QWidget* parent, IPrompt* prompt = nullptr) : parent_(parent), prompt_(prompt) {}
  int RunWaitDialog(IWaitEngine& job) override { return ::RunWaitDialog(job, parent_, prompt_); }
  int RunWaitDialog2(IWaitEngine& job) override { return ::RunWaitDialog2(job, parent_, prompt_); }
  int RunSliced(ISlicedWork& work) override { return ::RunSlicedWork(work, parent_, prompt_); }

 private:
  QWidget* parent_;
  IPrompt* prompt_;
};
