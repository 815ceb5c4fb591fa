#pragma once
// The batch dialog's description page ("宝贝描述调整"): a prefix and a suffix put around every
// description, or a text replaced in every description ("增加前后缀" / "文字替换" switch the two
// edits' meaning), and "描述图链处理", which moves the pictures the descriptions link from other
// places into the logged-in shop's picture space.
#include <QWidget>
#include <vector>

#include "velqor/foundation/prompt.h"
#include "velqor/ui/batch/batch_jobs.h"
#include "velqor/ui/batch/batch_page_input.h"

class CLimitedTextEdit;
class CTbManager;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

class CTbBatchDescription final : public QWidget {
  Q_OBJECT

 public:
  // The edits take up to this many characters, held while typing and pasting.
  static constexpr int kEditLimit = 262144;

  // `manager` and `jobs` serve the picture transfer.
  CTbBatchDescription(CBatchRecords& records, CTbManager& manager, IPrompt& prompt, IJobRunner& jobs,
                      BatchJobRunner run, QWidget* parent);

  // The buttons' handlers.
  void OnRun();          // "执行"
  void OnMoveImages();   // "描述图链处理"
  // Whether the edits hold text the seller typed and did not run "执行" with.
  bool HasUnappliedInput() const;

 private:
  void ShowMode();
  // The edit's whole text.
  static tstring EditText(const QPlainTextEdit* edit);
  // The two edits' texts, as "执行" reads them.
  std::vector<tstring> Texts() const;

  CBatchRecords& records_;
  CTbManager& manager_;
  IPrompt& prompt_;
  IJobRunner& jobs_;
  BatchJobRunner run_;
  QRadioButton* addFix_;
  QRadioButton* replace_;
  QLabel* firstLabel_;
  QLabel* secondLabel_;
  CLimitedTextEdit* first_;
  CLimitedTextEdit* second_;
  CTypedSinceRun typed_;
};
