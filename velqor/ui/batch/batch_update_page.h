#pragma once
// The batch dialog's adjustment page ("宝贝明细调整"): title prefix and suffix, title replace,
// price and quantity arithmetic, postage, clearing the shop directories and timed listing, each
// with its own "执行" button. Every button checks its inputs first (batch_page_input.h) and shows
// what is wrong instead of running; otherwise its job runs over the dialog's records and, once
// it finished, the page says so.
#include <QWidget>

#include "velqor/foundation/prompt.h"
#include <vector>

#include "velqor/ui/batch/batch_jobs.h"
#include "velqor/ui/batch/batch_page_input.h"

class QButtonGroup;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

class CTbBatchUpdate final : public QWidget {
  Q_OBJECT

 public:
  CTbBatchUpdate(CBatchRecords& records, IPrompt& prompt, BatchJobRunner run, QWidget* parent);

  // The buttons' handlers.
  void OnTitleFix();
  void OnTitleReplace();
  void OnPrice();
  void OnAmount();
  void OnPostage();
  void OnClearShopDirs();
  void OnAutoTime();
  // Whether an edit holds text the seller typed and did not run its button with.
  bool HasUnappliedInput() const;

 private:
  // The page's box: information, no caption.
  void Tell(tstring_view text, unsigned icon = kMbIconInformation);
  // Runs the job of the button `action`; with `done` shown once it finished (a cancelled job
  // says nothing). True when it finished.
  bool Run(int action, CBatchJob job, tstring_view done);
  // The texts of the edits the button `action` reads.
  std::vector<tstring> TextsOf(int action) const;

  CBatchRecords& records_;
  IPrompt& prompt_;
  BatchJobRunner run_;
  QLineEdit* prefix_;
  QLineEdit* suffix_;
  QLineEdit* find_;
  QLineEdit* replacement_;
  QButtonGroup* priceOperation_;
  QLineEdit* priceOperand_;
  QButtonGroup* amountOperation_;
  QLineEdit* amountOperand_;
  QLineEdit* postFee_;
  QLineEdit* expressFee_;
  QLineEdit* emsFee_;
  QDateEdit* startDate_;
  QTimeEdit* startTime_;
  QLineEdit* interval_;
  QButtonGroup* intervalUnit_;
  CTypedSinceRun typed_;
};
