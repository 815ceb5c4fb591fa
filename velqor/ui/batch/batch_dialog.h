#pragma once
// The batch dialog ("宝贝批量修改"): changes many selected goods records of the store at once. Its
// five pages: the records, the field form ("宝贝明细更换"), the adjustments ("宝贝明细调整"), a
// description for all of them in the HTML builder ("宝贝描述更换") and the description
// adjustments ("宝贝描述调整"). Every change runs as a job under a wait dialog over the store's own
// records (batch_jobs.h), stamps them and moves their upload states so that they are uploaded
// again, written with the change. Leaving the dialog after a change moves the states of the
// records no job reached as well, and ends it with OK; leaving without a change ends it
// cancelled.
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "velqor/foundation/prompt.h"
#include "velqor/foundation/wait.h"
#include "velqor/link/html_build.h"
#include "velqor/store/listed_records.h"
#include "velqor/ui/batch/batch_form_rule.h"
#include "velqor/ui/batch/batch_records.h"

class CGoodsListModel;
class CHtmlBuildDlg;
class CReportView;
class CTbBatchDescription;
class CTbBatchEdit;
class CTbBatchUpdate;
class CTbManager;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

// What the dialog works with; each lives longer than the dialog.
struct BatchDialogHost {
  CTbManager& manager;  // the store, the upload queue, the link, the log-in and the column sets
  IPrompt& prompt;      // message boxes
  IJobRunner& jobs;     // the wait dialogs the jobs run under
  // How many records' rows a slice of the records page makes at least and at most.
  SlicePace rowsPace{500};
};

class CTbBatchDlg final : public QDialog, public IHtmlBuild {
  Q_OBJECT

 public:
  static constexpr int kRecordsPage = 0;
  static constexpr int kEditPage = 1;
  static constexpr int kUpdatePage = 2;
  static constexpr int kHtmlPage = 3;
  static constexpr int kDescriptionPage = 4;

  // The dialog opens on page `mode` + 1 (the goods list's batch button gives 0, the field form);
  // `records` are the store's records in the list's order, shown with the columns of the list
  // view `viewIndex`. They belong to the current account, whose upload step they are held off
  // while a job runs.
  CTbBatchDlg(int mode, std::vector<tag_TbGoods*> records, int viewIndex, const BatchDialogHost& host,
              QWidget* parent);
  ~CTbBatchDlg() override;

  // "保存": the field form's fields into every record (page 1), or the HTML builder's document as
  // every record's description (page 3); the dialog stays, and says what was written (or, for a
  // form with nothing filled in, that nothing was).
  void Save();
  // "退出", Escape and the close box: what the seller typed into a page and did not apply yet (the
  // field form not saved, an adjustment not run) is asked about first, and "否" keeps the dialog
  // open. Without a change the dialog ends cancelled; after one it ends
  // with OK, once the records whose state no job moved are moved under a wait dialog (nothing is
  // written again for the others). That move cannot be stopped part way; cancelled while it waits
  // for an upload of one of the records to end, it moves nothing and the dialog stays.
  void reject() override;
  // The HTML builder page's save in batch mode: `html` becomes every record's description.
  void SaveDescriptionHtml(uintptr_t reserved, int64_t id, tstring_view html, bool save) override;

  CBatchRecords& Records() { return records_; }
  // Whether rows of the records page are still to be made (again, after a job).
  bool ShowingRecords() const;
  QTabWidget* Tabs() const { return tabs_; }
  // The HTML builder page, made once its page was first shown and said that it is opening; null
  // before.
  CHtmlBuildDlg* HtmlPage() const { return htmlPage_; }
  CGoodsListModel* RecordsModel() const { return model_; }
  CTbBatchEdit* EditPage() const { return editPage_; }

 private:
  QWidget* NewRecordsPage(int viewIndex);
  // Runs the job under a wait dialog and shows the records as they are now.
  int RunJob(IWaitEngine& job);
  // The records' rows made anew from the first record on: the first slice at once, the others
  // in later turns of the event loop, each slice's rows replacing theirs as spans. No slice runs
  // while a job changes the records.
  void ShowRecords();
  void ShowRecordsSlice();
  void OnPageChanged(int page);
  // Whether a page holds input the seller has not applied: a filled field form other than the
  // one saved last, or text an adjustment did not run with.
  bool HasUnappliedInput();
  void Tell(tstring_view text);
  void MakeHtmlPage();

  BatchDialogHost host_;
  CBatchRecords records_;
  QTabWidget* tabs_;
  CGoodsListModel* model_ = nullptr;
  std::unique_ptr<CListedRecords> listed_;  // the records as their account lists them; null without one
  size_t shown_ = 0;                        // records whose rows the current showing made
  QTimer* nextRows_;
  CReportView* report_ = nullptr;
  CTbBatchEdit* editPage_ = nullptr;
  CTbBatchUpdate* updatePage_ = nullptr;
  CTbBatchDescription* descriptionPage_ = nullptr;
  BatchFormValues formSaved_;  // the field form as "保存" wrote it last
  QWidget* htmlArea_ = nullptr;
  CHtmlBuildDlg* htmlPage_ = nullptr;
  bool htmlPageOpening_ = false;
  QPushButton* save_;
  QLabel* status_;
};

// The goods list's batch button: the dialog over the checked records on the field form; true
// when it ended with OK (the records changed).
bool RunBatchDialog(const BatchDialogHost& host, const std::vector<tag_TbGoods*>& records, int viewIndex,
                    QWidget* parent);
// The same as the goods list's host takes it (GoodsListHost::runBatchDialog).
std::function<bool(const std::vector<tag_TbGoods*>& records, int viewIndex)> BatchDialogRunner(
    const BatchDialogHost& host, QWidget* parent);
