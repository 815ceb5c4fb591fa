/*
 * Builds the batch adjustment page and runs its buttons. Each "执行" button is found by its command
 * id and wired to a handler. The handler reads its edits, checks them with a page-input check, and
 * either tells the check's message or hands Run a job over records_. Run calls the runner, tells
 * typed_ which texts were just run, and shows the done text only when the runner returned 1.
 * TextsOf maps each button to the edits it reads and is used by both Run and HasUnappliedInput, so
 * a new button with edits needs an entry there.
 */
#include "velqor/ui/batch/batch_update_page.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "velqor/foundation/program_clock.h"
#include "velqor/ui/batch/batch_page_input.h"
#include "velqor/ui/batch/dialog_parts.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/goods_form_controls.h"

using namespace batch_ids;

namespace {

// Each edit goes through Named with its command id, the same id its button's handler and TextsOf
// refer to.
QLineEdit* Edit(int id, QWidget* parent) { return Named(new QLineEdit(parent), id); }

// Radio buttons with consecutive ids, numbered 1, 2, ... in their group.
QButtonGroup* Radios(int firstId, std::initializer_list<const char*> texts, QHBoxLayout* row, QWidget* parent) {
  // The radio buttons are given the page as parent and added to `row`; the group only ties them
  // together for checkedId.
  auto* group = new QButtonGroup(parent);
  // Group ids start at 1, so checkedId gives 1 for the first text. Qt gives -1 when nothing is
  // checked, which the handlers raise to 0.
  int number = 1;
  for (const char* text : texts) {
    // The object id runs alongside the group id. With firstId = kUpdatePriceAdd and four texts,
    // the ids are kUpdatePriceAdd to kUpdatePriceAdd + 3 and the group ids are 1 to 4.
    auto* radio = Named(new QRadioButton(QString::fromUtf8(text), parent), firstId + number - 1);
    // Post-increment: this radio takes the current number and the next one gets one more.
    group->addButton(radio, number++);
    row->addWidget(radio);
  }
  return group;
}

// The titles and labels are UTF-8 literals, converted with fromUtf8, so the source text must stay
// UTF-8.
QGroupBox* Group(const char* title, QWidget* parent) { return new QGroupBox(QString::fromUtf8(title), parent); }

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

}  // namespace

// The edits and pickers are made in the initializer list with the page as their Qt parent, which
// deletes them. The three button groups are only assigned in the body, so they must not be used
// before their Radios call.
CTbBatchUpdate::CTbBatchUpdate(CBatchRecords& records, IPrompt& prompt, BatchJobRunner run, QWidget* parent)
    : QWidget(parent),
      records_(records),
      prompt_(prompt),
      run_(std::move(run)),
      prefix_(Edit(kUpdateTitlePrefix, this)),
      suffix_(Edit(kUpdateTitleSuffix, this)),
      find_(Edit(kUpdateTitleFind, this)),
      replacement_(Edit(kUpdateTitleReplacement, this)),
      priceOperand_(Edit(kUpdatePriceOperand, this)),
      amountOperand_(Edit(kUpdateAmountOperand, this)),
      postFee_(Edit(kUpdatePostFee, this)),
      expressFee_(Edit(kUpdateExpressFee, this)),
      emsFee_(Edit(kUpdateEmsFee, this)),
      startDate_(Named(new QDateEdit(this), kUpdateStartDate)),
      startTime_(Named(new QTimeEdit(this), kUpdateStartTime)),
      interval_(Edit(kUpdateInterval, this)) {
  setObjectName(IdName(kBatchUpdatePage));

  // Row 0 holds prefix and suffix and row 1 holds find and replacement, each row with its own
  // button in column 4.
  auto* title = Group("宝贝标题", this);
  auto* titleGrid = new QGridLayout(title);
  titleGrid->addWidget(Label("前缀", title), 0, 0);
  titleGrid->addWidget(prefix_, 0, 1);
  titleGrid->addWidget(Label("后缀", title), 0, 2);
  titleGrid->addWidget(suffix_, 0, 3);
  titleGrid->addWidget(PlainButton(QStringLiteral("执行"), kUpdateTitleFix, this), 0, 4);
  titleGrid->addWidget(Label("查找", title), 1, 0);
  titleGrid->addWidget(find_, 1, 1);
  titleGrid->addWidget(Label("替换为", title), 1, 2);
  titleGrid->addWidget(replacement_, 1, 3);
  titleGrid->addWidget(PlainButton(QStringLiteral("执行"), kUpdateTitleReplace, this), 1, 4);

  auto* numbers = Group("价格和数量", this);
  auto* numberGrid = new QGridLayout(numbers);
  // The radio row has no parent of its own; addLayout below puts it under the grid.
  auto* priceRadios = new QHBoxLayout;
  // The radios are numbered in the order of the texts, 1 for 加 up to 4 for 除, and that number is
  // what CheckPriceInput receives.
  priceOperation_ = Radios(kUpdatePriceAdd, {"加", "减", "乘", "除"}, priceRadios, this);
  numberGrid->addWidget(Label("价格", numbers), 0, 0);
  numberGrid->addLayout(priceRadios, 0, 1);
  numberGrid->addWidget(priceOperand_, 0, 2);
  numberGrid->addWidget(PlainButton(QStringLiteral("执行"), kUpdatePrice, this), 0, 3);
  auto* amountRadios = new QHBoxLayout;
  amountOperation_ = Radios(kUpdateAmountAdd, {"加", "减", "乘", "除"}, amountRadios, this);
  numberGrid->addWidget(Label("数量", numbers), 1, 0);
  numberGrid->addLayout(amountRadios, 1, 1);
  numberGrid->addWidget(amountOperand_, 1, 2);
  numberGrid->addWidget(PlainButton(QStringLiteral("执行"), kUpdateAmount, this), 1, 3);

  auto* postage = Group("运费", this);
  auto* postageRow = new QHBoxLayout(postage);
  // The pairs hold the member edit pointers, so the loop only places the edits made in the
  // initializer list.
  for (auto [text, edit] : {std::pair{"平邮", postFee_}, std::pair{"快递", expressFee_}, std::pair{"EMS", emsFee_}}) {
    postageRow->addWidget(Label(text, postage));
    postageRow->addWidget(edit);
  }
  postageRow->addWidget(PlainButton(QStringLiteral("执行"), kUpdatePostage, this));
  // Clearing the shop directories sits in the postage row but has its own id and handler, and it
  // reads no edit.
  postageRow->addWidget(PlainButton(QStringLiteral("清除店内类目"), kUpdateClearShopDirs, this));

  auto* timed = Group("定时发布", this);
  auto* timedRow = new QHBoxLayout(timed);
  timedRow->addWidget(Label("开始时间", timed));
  timedRow->addWidget(startDate_);
  timedRow->addWidget(startTime_);
  timedRow->addWidget(Label("间隔", timed));
  timedRow->addWidget(interval_);
  // The unit radios go straight into the timed row, so they sit between the interval edit and its
  // button.
  intervalUnit_ = Radios(kUpdateMinutes, {"分钟", "小时", "天"}, timedRow, this);
  timedRow->addWidget(PlainButton(QStringLiteral("执行"), kUpdateAutoTime, this));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(numbers);
  layout->addWidget(postage);
  layout->addWidget(timed);
  layout->addStretch(1);

  // The first option of each group starts checked, so checkedId is 1 until the seller picks
  // another.
  priceOperation_->button(1)->setChecked(true);
  amountOperation_->button(1)->setChecked(true);
  intervalUnit_->button(1)->setChecked(true);
  startDate_->setCalendarPopup(true);
  startDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  startTime_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  // The pickers start at the program clock's time, read as seconds and shown in local time.
  // OnAutoTime reads them back through PickersTime.
  const QDateTime now = QDateTime::fromSecsSinceEpoch(ProgramClockNow());
  startDate_->setDate(now.date());
  startTime_->setTime(now.time());

  // Finds a button by the object name IdName(id). The ids given to PlainButton above must match
  // the ones passed here, or the click reaches no handler.
  const auto on = [this](int id, void (CTbBatchUpdate::*handler)()) {
    connect(findChild<QPushButton*>(IdName(id)), &QPushButton::clicked, this, handler);
  };
  on(kUpdateTitleFix, &CTbBatchUpdate::OnTitleFix);
  on(kUpdateTitleReplace, &CTbBatchUpdate::OnTitleReplace);
  on(kUpdatePrice, &CTbBatchUpdate::OnPrice);
  on(kUpdateAmount, &CTbBatchUpdate::OnAmount);
  on(kUpdatePostage, &CTbBatchUpdate::OnPostage);
  on(kUpdateClearShopDirs, &CTbBatchUpdate::OnClearShopDirs);
  on(kUpdateAutoTime, &CTbBatchUpdate::OnAutoTime);
}

// An empty caption and a single OK button, with the icon the caller chose.
void CTbBatchUpdate::Tell(tstring_view text, unsigned icon) { prompt_.MessageBox(text, u"", kMbOk | icon); }

bool CTbBatchUpdate::Run(int action, CBatchJob job, tstring_view done) {
  // Run, also when the seller stopped it part way: what it walked is changed, and the typing is
  // no longer a change nobody applied.
  const bool finished = run_(job) == 1;
  // TextsOf is read after the job, so it records the texts as they are when the run ends.
  typed_.Ran(action, TextsOf(action));
  // Handlers that show their own message, or none, pass an empty `done`.
  if (finished && !done.empty()) Tell(done);
  return finished;
}

// The clear button and any unknown id read no edit and get an empty list. Postage, for example,
// gives three texts in the order post, express, EMS.
std::vector<tstring> CTbBatchUpdate::TextsOf(int action) const {
  std::vector<QLineEdit*> edits;
  switch (action) {
    case kUpdateTitleFix: edits = {prefix_, suffix_}; break;
    case kUpdateTitleReplace: edits = {find_, replacement_}; break;
    case kUpdatePrice: edits = {priceOperand_}; break;
    case kUpdateAmount: edits = {amountOperand_}; break;
    case kUpdatePostage: edits = {postFee_, expressFee_, emsFee_}; break;
    case kUpdateAutoTime: edits = {interval_}; break;
    default: break;
  }
  std::vector<tstring> texts;
  for (const QLineEdit* edit : edits) texts.push_back(FromQString(edit->text()));
  return texts;
}

// Clearing the shop directories is left out because it has no texts to compare.
bool CTbBatchUpdate::HasUnappliedInput() const {
  for (const int action :
       {kUpdateTitleFix, kUpdateTitleReplace, kUpdatePrice, kUpdateAmount, kUpdatePostage, kUpdateAutoTime})
    if (typed_.Pending(action, TextsOf(action))) return true;
  return false;
}

void CTbBatchUpdate::OnTitleFix() {
  const PageInput<TextPair> input = CheckFixInput(FromQString(prefix_->text()), FromQString(suffix_->text()));
  // When the check refuses, input.value is empty and the message is told instead of running
  // anything.
  if (!input.value) return Tell(input.message);
  Run(kUpdateTitleFix, TitleFixJob(records_, input.value->first, input.value->second), kFixDone);
}

void CTbBatchUpdate::OnTitleReplace() {
  const PageInput<TextPair> input =
      CheckTitleReplaceInput(FromQString(find_->text()), FromQString(replacement_->text()));
  if (!input.value) return Tell(input.message);
  Run(kUpdateTitleReplace, TitleReplaceJob(records_, input.value->first, input.value->second), kReplaceDone);
}

void CTbBatchUpdate::OnPrice() {
  const PageInput<PriceChange> input =
      CheckPriceInput(std::max(priceOperation_->checkedId(), 0), FromQString(priceOperand_->text()));
  if (!input.value) return Tell(input.message);
  Run(kUpdatePrice, PriceJob(records_, *input.value), kChangeDone);
}

void CTbBatchUpdate::OnAmount() {
  const PageInput<AmountChange> input =
      CheckAmountInput(std::max(amountOperation_->checkedId(), 0), FromQString(amountOperand_->text()));
  if (!input.value) return Tell(input.message);
  // Goods whose SKUs count their quantity keep it: the message says how many.
  std::atomic<int> leftToSkus{0};
  // The counter goes to the job by pointer and is read only after Run returns. The one message is
  // shown only when the job finished, so Run gets an empty done text.
  if (Run(kUpdateAmount, AmountJob(records_, *input.value, &leftToSkus), u"")) Tell(AmountDoneText(leftToSkus.load()));
}

// The fees are not checked here: each is passed on as typed, empty ones included, and nothing is
// told afterwards.
void CTbBatchUpdate::OnPostage() {
  Run(kUpdatePostage,
      PostageJob(records_, PostageFees{FromQString(postFee_->text()), FromQString(expressFee_->text()),
                                       FromQString(emsFee_->text())}),
      u"");
}

// Runs the clear with no inputs to check, and nothing is told afterwards.
void CTbBatchUpdate::OnClearShopDirs() { Run(kUpdateClearShopDirs, ShopDirClearJob(records_), u""); }

void CTbBatchUpdate::OnAutoTime() {
  const SystemTime start = PickersTime(startDate_, startTime_);
  const PageInput<AutoTimeStart> input =
      CheckAutoTimeInput(start, start, FromQString(interval_->text()), std::max(intervalUnit_->checkedId(), 0));
  // This check's refusal shows the error icon, unlike the other handlers' information box.
  if (!input.value) return Tell(input.message, kMbIconError);
  Run(kUpdateAutoTime, AutoTimeJob(records_, input.value->start, input.value->interval), u"");
}
