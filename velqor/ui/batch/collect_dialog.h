#pragma once
// The collect dialog ("选择下载指定淘宝店铺的宝贝"): lists the goods of another seller's shop,
// found by the seller's nick and optionally a goods class, a keyword, a minimum of recent sales
// and a sort order; the user filters the list by title, ticks goods and takes them ("下载"); the
// caller downloads what was chosen.
//
// The list is fetched page by page on the thread "CTbCollectDlg::GetListProc". The thread reads
// nothing of the dialog and touches no widget: it is given its query when it starts, and hands
// each page and its end to the user-interface thread through the dialog's call queue. While it
// runs the inputs are locked and the dialog cannot be closed; after "停止获取列表" they stay
// locked until the thread has ended. Destroying the dialog stops the thread and joins it before
// anything it uses goes.
#include <QDialog>
#include <memory>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"
#include "velqor/store/account_tables.h"
#include "velqor/ui/batch/category_choice.h"
#include "velqor/ui/batch/collect_list.h"
#include "velqor/ui/download_choices.h"
#include "velqor/ui/ui_call_queue.h"

class CEvtThread;
class CCollectModel;
class CPlugTaobao;
class CReportView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

struct CollectDialogSources {
  CPlugTaobao* link = nullptr;  // the manager's service link; null: a listing ends at once
  std::shared_ptr<const tag_CategoryTable> classes;  // the current account's goods classes
  tstring historyFile;          // the collect history; empty: none is read or written
  CategoryPicker pickCategory;  // behind "..."; empty: no such button
  IPrompt* prompt = nullptr;    // message boxes; null: shown over the dialog
};

class CCollectDialog final : public QDialog, private ICollectListSink {
  Q_OBJECT

 public:
  CCollectDialog(CollectDialogSources sources, QWidget* parent);
  // Stops and joins a list thread that still runs, then saves the nick history.
  ~CCollectDialog() override;

  // The goods "下载" chose, moved out (empty before).
  CollectChoices TakeChoice() { return std::move(choice_); }

  bool IsListing() const { return thread_ != nullptr; }
  CCollectModel& Model() { return *model_; }
  // "退出", Escape and the close box do nothing while the inputs are locked.
  void reject() override;

  // The buttons' handlers (also for tests).
  void OnList();          // "获取宝贝列表" / "停止获取列表"
  void OnFilter();        // "过滤列表"
  void OnDownload();      // "下载"
  void OnPickCategory();  // "..."

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct ListRun;
  static int32_t GetListProc(void* run);
  // ICollectListSink, on the list thread: each call is queued to the user-interface thread.
  void Page(std::vector<tag_GoodsItem> references, tstring status) override;
  void Ended(bool stopped, int32_t fetched, tstring status) override;

  void StartListThread(CollectQuery query);
  void StopListThread();
  // After the thread's end: it is joined and forgotten, the inputs unlocked.
  void ListEnded(tstring status);
  void LockInputs(bool locked);
  void SetStatus(const QString& text);

  CollectDialogSources sources_;
  CollectChoices choice_;
  CUiCallQueue calls_;
  CCollectModel* model_;
  CReportView* report_;
  QComboBox* nick_;
  QComboBox* classes_;
  QPushButton* pickCategory_;
  QLineEdit* keyword_;
  QLineEdit* minVolume_;
  QComboBox* sort_;
  QPushButton* list_;
  QPushButton* filter_;
  QLineEdit* status_;
  QCheckBox* skipExisting_;
  QCheckBox* saleProperties_;
  QPushButton* download_;
  QPushButton* exit_;
  std::unique_ptr<ListRun> run_;        // what the thread uses; kept until it is joined
  std::unique_ptr<CEvtThread> thread_;  // null while no listing runs
  bool inputsLocked_ = false;
};
