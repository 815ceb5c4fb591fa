/*
 * Builds the batch dialog's description page: two mode radio buttons, two length-limited edits
 * with labels, and the "执行" and "描述图链处理" buttons. ShowMode relabels the edits when the mode
 * changes. OnRun checks the edits' texts for the checked mode, builds the matching description job
 * over the shared batch records, and runs it through the runner the dialog supplied. It then
 * records the texts in typed_, so that HasUnappliedInput can compare what was last run with what
 * the edits hold now. OnMoveImages passes every batch record to the picture transfer, along with
 * the manager, the prompt and the job runner.
 */
#include "velqor/ui/batch/batch_description_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "velqor/ui/batch/batch_page_input.h"
#include "velqor/ui/batch/dialog_parts.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/widgets/limited_text_edit.h"
#include "velqor/ui/workspace/hotlinked_images.h"

using namespace batch_ids;

CTbBatchDescription::CTbBatchDescription(CBatchRecords& records, CTbManager& manager, IPrompt& prompt,
                                         IJobRunner& jobs, BatchJobRunner run, QWidget* parent)
    : QWidget(parent),
      records_(records),
      manager_(manager),
      prompt_(prompt),
      jobs_(jobs),
      run_(std::move(run)),
      addFix_(Named(new QRadioButton(QStringLiteral("增加前后缀"), this), kDescAddFix)),
      replace_(Named(new QRadioButton(QStringLiteral("文字替换"), this), kDescReplace)),
      firstLabel_(Named(new QLabel(this), kDescFirstLabel)),
      secondLabel_(Named(new QLabel(this), kDescSecondLabel)),
      first_(Named(new CLimitedTextEdit(kEditLimit, this), kDescFirst)),
      second_(Named(new CLimitedTextEdit(kEditLimit, this), kDescSecond)) {
  setObjectName(IdName(kBatchDescriptionPage));
  auto* modes = new QHBoxLayout;
  modes->addWidget(addFix_);
  modes->addWidget(replace_);
  modes->addStretch(1);
  auto* buttons = new QHBoxLayout;
  auto* execute = PlainButton(QStringLiteral("执行"), kDescRun, this);
  auto* moveImages = PlainButton(QStringLiteral("描述图链处理"), kDescMoveImages, this);
  buttons->addStretch(1);
  buttons->addWidget(moveImages);
  buttons->addWidget(execute);
  auto* layout = new QGridLayout(this);
  layout->addLayout(modes, 0, 0, 1, 2);
  layout->addWidget(firstLabel_, 1, 0, Qt::AlignTop);
  layout->addWidget(first_, 1, 1);
  layout->addWidget(secondLabel_, 2, 0, Qt::AlignTop);
  layout->addWidget(second_, 2, 1);
  layout->addLayout(buttons, 3, 0, 1, 2);

  // The radio is checked before its toggled signal is connected, so ShowMode is called by hand
  // once to give the labels their prefix and suffix wording.
  addFix_->setChecked(true);
  ShowMode();
  // Switching modes emits toggled on both exclusive radios, so ShowMode runs twice per switch.
  // This is harmless, because it only reads which radio is checked.
  connect(addFix_, &QRadioButton::toggled, this, &CTbBatchDescription::ShowMode);
  connect(replace_, &QRadioButton::toggled, this, &CTbBatchDescription::ShowMode);
  connect(execute, &QPushButton::clicked, this, &CTbBatchDescription::OnRun);
  connect(moveImages, &QPushButton::clicked, this, &CTbBatchDescription::OnMoveImages);
  // A TextCut message from either edit is shown as an information box with an empty title.
  for (CLimitedTextEdit* edit : {first_, second_})
    connect(edit, &CLimitedTextEdit::TextCut, this,
            [this](const QString& message) { prompt_.MessageBox(FromQString(message), u"", kMbOk | kMbIconInformation); });
}

// Only the labels change; the edits keep their text across a mode switch.
void CTbBatchDescription::ShowMode() {
  const bool replace = replace_->isChecked();
  firstLabel_->setText(replace ? QStringLiteral("查找内容") : QStringLiteral("增加前缀"));
  secondLabel_->setText(replace ? QStringLiteral("替 换 为") : QStringLiteral("增加后缀"));
}

tstring CTbBatchDescription::EditText(const QPlainTextEdit* edit) {
  return FromQString(edit->toPlainText());
}

void CTbBatchDescription::OnRun() {
  const auto tell = [this](tstring_view text) { prompt_.MessageBox(text, u"", kMbOk | kMbIconInformation); };
  if (addFix_->isChecked()) {
    // A missing value means the check failed: its message is told and no job runs.
    const PageInput<TextPair> input = CheckFixInput(EditText(first_), EditText(second_));
    if (!input.value) return tell(input.message);
    CBatchJob job = DescFixJob(records_, input.value->first, input.value->second);
    // Only a runner result of 1 counts as finished and earns the done message. Any other result,
    // such as a job stopped part way, ends without a message.
    const bool finished = run_(job) == 1;
    typed_.Ran(0, Texts());  // stopped part way, it still ran
    if (finished) tell(kDescFixDone);
  } else if (replace_->isChecked()) {
    const PageInput<TextPair> input = CheckDescReplaceInput(EditText(first_), EditText(second_));
    if (!input.value) return tell(input.message);
    CBatchJob job = DescReplaceJob(records_, input.value->first, input.value->second);
    const bool finished = run_(job) == 1;
    typed_.Ran(0, Texts());
    if (finished) tell(kReplaceDone);
  } else {
    // This branch is reached only when neither radio is checked.
    tell(u"系统错误！");
  }
}

bool CTbBatchDescription::HasUnappliedInput() const {
  // Both modes read the same two edits.
  return typed_.Pending(0, Texts());
}

// The order, first edit then second, is the same for Ran and Pending, so the recorded and current
// texts line up.
std::vector<tstring> CTbBatchDescription::Texts() const { return {EditText(first_), EditText(second_)}; }

// The transfer neither reads nor updates typed_, so it leaves HasUnappliedInput's answer
// unchanged.
void CTbBatchDescription::OnMoveImages() { MoveHotlinkedImagesOf(manager_, prompt_, jobs_, records_.Records()); }
