// The batch dialog driven by its controls over records of the manager's store: its pages and
// buttons, each adjustment checked on the page before its job runs and applied to every record,
// the description pages, a job cancelled part way, and the upload states when the dialog is left.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include "tests/ui/batch/batch_test_support.h"
#include "velqor/foundation/program_clock.h"
#include "velqor/foundation/text_files.h"
#include "velqor/store/goods_fields.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_store.h"
#include "velqor/store/upload_states.h"
#include "velqor/ui/batch/batch_description_page.h"
#include "velqor/ui/batch/batch_dialog.h"
#include "velqor/ui/batch/batch_jobs.h"
#include "velqor/ui/batch/batch_page_input.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/description/html_build_dlg.h"
#include "velqor/ui/description/source_edit.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/workspace/goods_list_model.h"

namespace batchtest {
namespace {

using namespace batch_ids;

class BatchDialogTest : public ManagerBatchTest {
 protected:
  // Three records of the seller in the manager's store: titles, prices 10, 20 and 99.9 and
  // quantities 3, 20 and 7.
  void SetUp() override {
    ManagerBatchTest::SetUp();
    if (HasFatalFailure()) return;
    const char* titles[] = {"雪纺连衣裙", "纯棉T恤", "牛仔短裤"};
    const char* prices[] = {"10", "20", "99.9"};
    const int32_t nums[] = {3, 20, 7};
    for (int i = 0; i < 3; ++i) {
      std::unique_ptr<tag_TbGoods> goods = NewGoods();
      goods->title = T(titles[i]);
      goods->price = T(prices[i]);
      goods->num = nums[i];
      goods->seller_cids = u",1001,";
      goods->uploadState = kUploadInStep;
      tag_TbGoods* record = manager.Goods().AddUserGoods(account, std::move(goods), true);
      ASSERT_NE(record, nullptr);
      records.push_back(record);
    }
  }

  std::unique_ptr<CTbBatchDlg> Open(int mode) {
    auto dialog = std::make_unique<CTbBatchDlg>(mode, records, 3, BatchDialogHost{manager, prompt, batchJobs}, nullptr);
    dialog->show();
    return dialog;
  }
  QWidget* Page(CTbBatchDlg& dialog, int page) {
    dialog.Tabs()->setCurrentIndex(page);
    return dialog.Tabs()->currentWidget();
  }
  std::string LastBox() const {
    const std::vector<linktest::Box> boxes = prompt.Boxes();
    return boxes.empty() ? std::string() : U8(boxes.back().text);
  }
  size_t Boxes() const { return prompt.Boxes().size(); }

  std::vector<tag_TbGoods*> records;
  CHeadlessWait batchJobs;
};

TEST_F(BatchDialogTest, PagesCaptionsAndTheSaveButton) {
  auto dialog = Open(0);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "宝贝批量修改");
  QTabWidget* tabs = dialog->Tabs();
  ASSERT_EQ(tabs->count(), 5);
  const char* captions[] = {"指定要修改的宝贝列表", "宝贝明细更换", "宝贝明细调整", "宝贝描述更换", "宝贝描述调整"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tabs->tabText(i).toStdString(), captions[i]);
  EXPECT_EQ(tabs->currentIndex(), CTbBatchDlg::kEditPage) << "mode 0 opens on page 1";
  EXPECT_EQ(Control<QLabel>(dialog.get(), kBatchStatus)->text().toStdString(), "共3条待修改记录");

  // The records' report, one row per record in the list's order.
  CGoodsListModel* model = dialog->RecordsModel();
  ASSERT_EQ(model->rowCount(), 3);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(model->RowAt(row).key, records[size_t(row)]);
  EXPECT_EQ(model->RowAt(0).data.Title().toString().toStdString(), "雪纺连衣裙");
  // Each of them is one the dialog changes: ticked, and the tick cannot be taken off.
  ASSERT_GE(model->CheckColumn(), 0);
  for (int row = 0; row < 3; ++row) {
    const QModelIndex tick = model->index(row, model->CheckColumn());
    EXPECT_EQ(tick.data(Qt::CheckStateRole).toInt(), Qt::Checked) << row;
    EXPECT_FALSE(model->flags(tick) & Qt::ItemIsUserCheckable) << row;
    EXPECT_FALSE(model->setData(tick, Qt::Unchecked, Qt::CheckStateRole)) << row;
  }

  // "保存" shows on the field form and the HTML builder page only.
  auto* save = Control<QPushButton>(dialog.get(), kOk);
  for (int page : {0, 1, 2, 4}) {
    tabs->setCurrentIndex(page);
    EXPECT_EQ(save->isVisible(), page == CTbBatchDlg::kEditPage) << page;
  }
  for (auto [mode, page] : {std::pair{1, CTbBatchDlg::kUpdatePage}, std::pair{3, CTbBatchDlg::kDescriptionPage}}) {
    auto other = Open(mode);
    EXPECT_EQ(other->Tabs()->currentIndex(), page);
    EXPECT_FALSE(Control<QPushButton>(other.get(), kOk)->isVisible());
  }
}

// The records page makes its rows a slice at a time, when the dialog opens and again after each
// job, the window's events in between; after a job the rows it has take their new texts as spans,
// none added and no reset.
TEST_F(BatchDialogTest, TheRecordsPageShowsTheRecordsASliceAtATimeAndAJobsChangesAsSpans) {
  CTbBatchDlg dialog(1, records, 3, BatchDialogHost{manager, prompt, batchJobs, SlicePace{1, 1}}, nullptr);
  dialog.show();
  CGoodsListModel* model = dialog.RecordsModel();
  EXPECT_EQ(model->rowCount(), 1) << "the first slice, at once";
  EXPECT_TRUE(dialog.ShowingRecords());
  ASSERT_TRUE(PumpUntil([&] { return !dialog.ShowingRecords(); }));
  ASSERT_EQ(model->rowCount(), 3);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(model->RowAt(row).key, records[size_t(row)]);

  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  QWidget* page = dialog.Tabs()->currentWidget();
  ASSERT_EQ(page->objectName(), IdName(kBatchUpdatePage));
  Control<QLineEdit>(page, kUpdateTitlePrefix)->setText(QStringLiteral("【新】"));
  Control<QPushButton>(page, kUpdateTitleFix)->click();
  EXPECT_EQ(LastBox(), "设置成功！");
  ASSERT_TRUE(PumpUntil([&] { return !dialog.ShowingRecords(); }));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(model->RowAt(row).data.Title().toString().toStdString().rfind("【新】", 0), 0u) << row;
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(inserted.count(), 0);
  EXPECT_EQ(changed.count(), 3) << "one span a slice";
}

TEST_F(BatchDialogTest, EachAdjustmentIsCheckedOnThePageThenAppliedToEveryRecord) {
  struct Case {
    const char* name;
    std::function<void(QWidget* page)> fill;  // the inputs and the button
    const char* message;                      // the box afterwards; null: none
    bool runs;
    std::function<void(const tag_TbGoods& record, size_t index)> check;
  };
  const auto text = [](QWidget* page, int id, const char* value) {
    Control<QLineEdit>(page, id)->setText(QString::fromUtf8(value));
  };
  const auto click = [](QWidget* page, int id) { Control<QPushButton>(page, id)->click(); };
  const std::vector<Case> cases = {
      {"no prefix nor suffix", [&](QWidget* p) { click(p, kUpdateTitleFix); }, "请输入前缀或后缀！", false, {}},
      {"title prefix", [&](QWidget* p) { text(p, kUpdateTitlePrefix, "【新】"); click(p, kUpdateTitleFix); },
       "设置成功！", true,
       [](const tag_TbGoods& r, size_t) { EXPECT_EQ(U8(r.title).rfind("【新】", 0), 0u); }},
      {"no search text", [&](QWidget* p) { click(p, kUpdateTitleReplace); }, "请输入查找字符串！", false, {}},
      {"title replace",
       [&](QWidget* p) { text(p, kUpdateTitleFind, "T恤"); text(p, kUpdateTitleReplacement, "衬衫"); click(p, kUpdateTitleReplace); },
       "替换成功！", true,
       [](const tag_TbGoods& r, size_t i) {
         if (i == 1) {
           EXPECT_EQ(U8(r.title), "【新】纯棉衬衫");
         }
       }},
      {"no operand", [&](QWidget* p) { click(p, kUpdatePrice); }, "请输入操作数", false, {}},
      {"an operand with two points", [&](QWidget* p) { text(p, kUpdatePriceOperand, "1.2.3"); click(p, kUpdatePrice); },
       "输入非法，请重试！", false, {}},
      {"prices divided by 0",
       [&](QWidget* p) {
         Control<QRadioButton>(p, kUpdatePriceAdd + 3)->setChecked(true);
         text(p, kUpdatePriceOperand, "0");
         click(p, kUpdatePrice);
       },
       "输入非法，请重试！", false, {}},
      {"prices plus 10",
       [&](QWidget* p) {
         Control<QRadioButton>(p, kUpdatePriceAdd)->setChecked(true);
         text(p, kUpdatePriceOperand, "10");
         click(p, kUpdatePrice);
       },
       "修改成功！", true,
       [](const tag_TbGoods& r, size_t i) {
         const char* prices[] = {"20.00", "30.00", "109.90"};
         EXPECT_EQ(U8(r.price), prices[i]);
       }},
      {"a quantity operand that is no number",
       [&](QWidget* p) {
         Control<QRadioButton>(p, kUpdateAmountAdd + 2)->setChecked(true);
         text(p, kUpdateAmountOperand, "x2");
         click(p, kUpdateAmount);
       },
       "输入非法，请重试！", false, {}},
      {"quantities minus 5",
       [&](QWidget* p) {
         Control<QRadioButton>(p, kUpdateAmountAdd + 1)->setChecked(true);
         text(p, kUpdateAmountOperand, "5");
         click(p, kUpdateAmount);
       },
       "修改成功！", true,
       [](const tag_TbGoods& r, size_t i) {
         const int32_t nums[] = {0, 15, 2};
         EXPECT_EQ(r.num, nums[i]);
       }},
      {"postage",
       [&](QWidget* p) {
         text(p, kUpdatePostFee, "8");
         text(p, kUpdateExpressFee, "12");
         text(p, kUpdateEmsFee, "25");
         click(p, kUpdatePostage);
       },
       nullptr, true,
       [](const tag_TbGoods& r, size_t) {
         EXPECT_EQ(U8(r.post_fee), "8");
         EXPECT_EQ(U8(r.ems_fee), "25");
         EXPECT_EQ(U8(r.freight_payer), "buyer");
       }},
      {"shop directories", [&](QWidget* p) { click(p, kUpdateClearShopDirs); }, nullptr, true,
       [](const tag_TbGoods& r, size_t) { EXPECT_TRUE(r.seller_cids.empty()); }},
      {"timed listing every 30 minutes",
       [&](QWidget* p) {
         Control<QDateEdit>(p, kUpdateStartDate)->setDate(QDate(2012, 3, 1));
         Control<QTimeEdit>(p, kUpdateStartTime)->setTime(QTime(10, 0));
         text(p, kUpdateInterval, "30");
         click(p, kUpdateAutoTime);
       },
       nullptr, true,
       [](const tag_TbGoods& r, size_t i) {
         const char* times[] = {"2012-03-01 10:00:00", "2012-03-01 10:30:00", "2012-03-01 11:00:00"};
         EXPECT_EQ(U8(r.list_time), times[i]);
         EXPECT_EQ(U8(r.approve_status), "onsale");
       }},
  };
  auto dialog = Open(1);
  QWidget* page = Page(*dialog, CTbBatchDlg::kUpdatePage);
  ASSERT_EQ(page->objectName(), IdName(kBatchUpdatePage));
  EXPECT_TRUE(Control<QRadioButton>(page, kUpdatePriceAdd)->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(page, kUpdateAmountAdd)->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(page, kUpdateMinutes)->isChecked());
  int64_t clock = ProgramClockNow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetProgramClock(++clock);
    const size_t boxes = Boxes();
    const size_t jobCalls = batchJobs.Calls().size();
    c.fill(page);
    EXPECT_EQ(Boxes(), boxes + (c.message ? 1 : 0));
    if (c.message) {
      EXPECT_EQ(LastBox(), c.message);
    }
    EXPECT_EQ(batchJobs.Calls().size() > jobCalls, c.runs) << "a refused input runs no job";
    if (!c.runs) continue;
    for (size_t i = 0; i < records.size(); ++i) {
      c.check(*records[i], i);
      EXPECT_EQ(records[i]->changeStamp, clock);
    }
  }
  // The report shows the records as the jobs left them.
  EXPECT_EQ(dialog->RecordsModel()->RowAt(1).data.Title().toString().toStdString(), "【新】纯棉衬衫");
}

// "保存" on the field form says what it wrote, or that nothing was filled in (and writes nothing);
// "退出" asks first while a page holds what the seller typed and did not apply: "否" keeps the
// dialog open, and once the typing is applied leaving asks nothing.
TEST_F(BatchDialogTest, SaveSaysWhatItWroteAndLeavingAsksAboutWhatWasNotApplied) {
  auto dialog = Open(0);
  QPushButton* save = Control<QPushButton>(dialog.get(), kOk);
  const size_t jobCalls = batchJobs.Calls().size();
  save->click();
  EXPECT_EQ(LastBox(), "没有填写要修改的内容，宝贝没有改动。");
  EXPECT_EQ(batchJobs.Calls().size(), jobCalls) << "nothing to write, no job";

  QWidget* form = Page(*dialog, CTbBatchDlg::kEditPage);
  Control<QLineEdit>(form, editor_ids::kIdTitle)->setText(QStringLiteral("新标题"));
  prompt.answer = kIdNo;
  dialog->reject();
  EXPECT_EQ(LastBox(), "您填写的修改内容还没有执行或保存，退出后将被丢弃。确定要退出吗？");
  EXPECT_TRUE(dialog->isVisible()) << "the seller kept the dialog";
  save->click();
  EXPECT_EQ(LastBox(), "已将1项内容写入3件宝贝。");
  for (const tag_TbGoods* record : records) EXPECT_EQ(U8(record->title), "新标题");

  // Text typed on the adjustment page and on the description page, not run.
  const struct {
    int page;
    std::function<void(QWidget*)> type;
  } typed[] = {
      {CTbBatchDlg::kUpdatePage,
       [](QWidget* page) { Control<QLineEdit>(page, kUpdateTitlePrefix)->setText(QStringLiteral("【新】")); }},
      {CTbBatchDlg::kDescriptionPage,
       [](QWidget* page) { Control<QPlainTextEdit>(page, kDescFirst)->setPlainText(QStringLiteral("<p>前缀</p>")); }},
  };
  for (const auto& t : typed) {
    SCOPED_TRACE(t.page);
    QWidget* page = Page(*dialog, t.page);
    t.type(page);
    const size_t boxes = Boxes();
    dialog->reject();
    EXPECT_EQ(Boxes(), boxes + 1);
    EXPECT_TRUE(dialog->isVisible());
    // Run: nothing is left unapplied on this page.
    Control<QPushButton>(page, t.page == CTbBatchDlg::kUpdatePage ? kUpdateTitleFix : kDescRun)->click();
  }
  const size_t boxes = Boxes();
  dialog->reject();
  EXPECT_EQ(Boxes(), boxes) << "all applied: no question";
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(BatchDialogTest, TheDescriptionPageAndTheMoveOfHotlinkedPictures) {
  for (tag_TbGoods* record : records) {
    record->desc = u"<p>旧款旧品</p>";
    record->flags |= kGoodsDescLoaded;
  }
  auto dialog = Open(3);
  QWidget* page = Page(*dialog, CTbBatchDlg::kDescriptionPage);
  ASSERT_EQ(page->objectName(), IdName(kBatchDescriptionPage));
  auto* first = Control<QPlainTextEdit>(page, kDescFirst);
  auto* second = Control<QPlainTextEdit>(page, kDescSecond);
  auto* run = Control<QPushButton>(page, kDescRun);
  EXPECT_TRUE(Control<QRadioButton>(page, kDescAddFix)->isChecked());
  EXPECT_EQ(Control<QLabel>(page, kDescFirstLabel)->text().toStdString(), "增加前缀");

  // What is pasted or typed is held to the edits' limit, as it is shown, and the seller is told
  // where it was cut: the job takes what the edit shows.
  const QString tooLong = QString(CTbBatchDescription::kEditLimit - 5, QLatin1Char('x')) + QStringLiteral("尾巴在这里");
  for (QPlainTextEdit* edit : {first, second}) {
    const size_t boxes = Boxes();
    QGuiApplication::clipboard()->setText(tooLong + QStringLiteral("多"));
    edit->paste();
    EXPECT_EQ(edit->toPlainText(), tooLong);
    ASSERT_EQ(Boxes(), boxes + 1);
    EXPECT_EQ(LastBox(), "这里最多只能有262144个字符：要加入的262145个字符只加入了前262144个，到“…xxxxxxx尾巴在这里”为止，"
                         "其后的1个字符没有加入。");
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->toPlainText(), tooLong);
    ASSERT_EQ(Boxes(), boxes + 2);
    EXPECT_EQ(LastBox(), "这里最多只能有262144个字符，放不下更多了：要加入的1个字符都没有加入。");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("a")) << "typing over a selection takes its room";
    edit->clear();
  }

  run->click();
  EXPECT_EQ(LastBox(), "请输入前缀或后缀！");
  second->setPlainText(QStringLiteral("<p>包邮</p>"));
  run->click();
  EXPECT_EQ(LastBox(), "添加成功！");

  Control<QRadioButton>(page, kDescReplace)->setChecked(true);
  EXPECT_EQ(Control<QLabel>(page, kDescFirstLabel)->text().toStdString(), "查找内容");
  EXPECT_EQ(Control<QLabel>(page, kDescSecondLabel)->text().toStdString(), "替 换 为");
  first->clear();
  second->setPlainText(QStringLiteral("新"));
  run->click();
  EXPECT_EQ(LastBox(), "请输入查找内容！");
  first->setPlainText(QStringLiteral("旧"));
  run->click();
  EXPECT_EQ(LastBox(), "替换成功！");
  for (tag_TbGoods* record : records) {
    EXPECT_EQ(U8(record->desc), "<p>新款新品</p><p>包邮</p>");
    EXPECT_FALSE(record->flags & kGoodsDescChanged) << "written when the job ended";
    EXPECT_EQ(ReadAnsiTextFile(*GoodsDescPath(*record)), record->desc);
  }

  // The picture move asks first, with the number of records; No leaves everything.
  prompt.answer = kIdNo;
  const size_t jobCalls = batchJobs.Calls().size();
  Control<QPushButton>(page, kDescMoveImages)->click();
  EXPECT_EQ(LastBox(), "有3件您选中的宝贝描述中的盗链图片将转存至您的淘宝图片空间，是否继续？");
  EXPECT_EQ(batchJobs.Calls().size(), jobCalls);
}

TEST_F(BatchDialogTest, TheBuildersDocumentBecomesEveryDescription) {
  auto dialog = Open(2);
  EXPECT_EQ(dialog->Tabs()->currentIndex(), CTbBatchDlg::kHtmlPage);
  ASSERT_TRUE(PumpUntil([&] { return dialog->HtmlPage() != nullptr; })) << "made when its page is shown";
  CHtmlBuildDlg* builder = dialog->HtmlPage();
  EXPECT_TRUE(builder->BatchMode());
  EXPECT_TRUE(Control<QPushButton>(dialog.get(), kOk)->isVisible());
  const QString html = QStringLiteral("<html><body class=\"x\"><p>全新描述</p></body></html>");
  builder->Tabs()->setCurrentIndex(CHtmlBuildDlg::kSourceTab);
  builder->SourceEditor()->SetText(FromQString(html));
  Control<QPushButton>(dialog.get(), kOk)->click();
  for (tag_TbGoods* record : records) {
    EXPECT_EQ(ToQString(record->desc), html) << "the whole document in batch mode";
    EXPECT_EQ(record->flags & (kGoodsDescLoaded | kGoodsDescChanged), kGoodsDescLoaded) << "written when the job ended";
    EXPECT_EQ(ReadAnsiTextFile(*GoodsDescPath(*record)), record->desc);
  }
  EXPECT_NE(dialog->Records().ModificationStamp(), 0);
}

TEST_F(BatchDialogTest, TheBuildersPageLeavesTheDialogWhereItWas) {
  // The builder's browser view makes the dialog's window anew; a window whose place was never set
  // by the program (a dialog centred over its owner) is then placed by the system, without a
  // window manager at the screen's top-left corner. Once the dialog is shown, its place is its own.
  auto dialog = Open(0);
  const QPoint placed = dialog->pos();
  EXPECT_EQ(dialog->HtmlPage(), nullptr);
  dialog->Tabs()->setCurrentIndex(CTbBatchDlg::kHtmlPage);
  // The page says at once that it is opening; the builder is made once that word was painted.
  auto* opening = dialog->Tabs()->currentWidget()->findChild<QLabel*>(QStringLiteral("webViewOpening"));
  ASSERT_NE(opening, nullptr);
  EXPECT_EQ(opening->text().toStdString(), "正在打开网页，请稍候……");
  EXPECT_EQ(dialog->HtmlPage(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return dialog->HtmlPage() != nullptr; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialog->testAttribute(Qt::WA_Moved));
  EXPECT_EQ(dialog->pos(), placed);
}

// A change moves the states at the job's end, written with the change, so that a record changed
// with the dialog still open never looks in step with the shop; leaving then writes nothing.
TEST_F(BatchDialogTest, AChangeMovesTheUploadStatesWithItsWriteAndLeavingOnlyCloses) {
  struct Case {
    int32_t state;
    int32_t after;
  };
  const std::vector<Case> cases = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 6}, {5, 6}, {6, 6}, {7, 7}, {8, 6}};
  records.clear();
  for (const Case& c : cases) {
    std::unique_ptr<tag_TbGoods> goods = NewGoods();
    goods->uploadState = c.state;
    goods->failed_reason = u"上传失败";
    records.push_back(manager.Goods().AddUserGoods(account, std::move(goods), true));
    ASSERT_NE(records.back(), nullptr);
  }

  auto unchanged = Open(1);
  Control<QPushButton>(unchanged.get(), kCancel)->click();
  EXPECT_EQ(unchanged->result(), QDialog::Rejected);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(records[i]->uploadState, cases[i].state);

  auto changed = Open(1);
  QWidget* page = Page(*changed, CTbBatchDlg::kUpdatePage);
  Control<QLineEdit>(page, kUpdateTitleFind)->setText(QStringLiteral("不存在"));
  Control<QPushButton>(page, kUpdateTitleReplace)->click();  // changes no title, still a change
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].state);
    EXPECT_EQ(records[i]->uploadState, cases[i].after);
    const bool failed = cases[i].state == 3 || cases[i].state == 8;
    EXPECT_EQ(records[i]->failed_reason.empty(), failed);
    const std::unique_ptr<tag_TbGoods> onDisk = LoadGoodsCsv(*GoodsFilePath(*records[i]));
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->uploadState, cases[i].after) << "the state is written with the change";
  }
  const size_t jobTexts = batchJobs.Texts().size();
  changed->close();
  EXPECT_EQ(changed->result(), QDialog::Accepted);
  EXPECT_EQ(batchJobs.Texts().size(), jobTexts) << "leaving runs no job: nothing is left to move or write";
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(records[i]->uploadState, cases[i].after);
}

TEST_F(BatchDialogTest, ACancelledJobStampsWhatItChangedAndLeavingStillMovesTheStates) {
  SetProgramClock(ProgramClockNow() + 100);
  const int64_t clock = ProgramClockNow();
  for (tag_TbGoods* record : records) record->changeStamp = 0;
  batchJobs.OnCall([this](const CHeadlessWait::Call& call) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetPos && call.low == 2) batchJobs.Cancel();
  });
  auto dialog = Open(1);
  QWidget* page = Page(*dialog, CTbBatchDlg::kUpdatePage);
  Control<QLineEdit>(page, kUpdatePriceOperand)->setText(QStringLiteral("1"));
  const size_t boxes = Boxes();
  Control<QPushButton>(page, kUpdatePrice)->click();
  EXPECT_EQ(Boxes(), boxes) << "a cancelled change is not reported as done";
  EXPECT_EQ(U8(records[0]->price), "11.00");
  EXPECT_EQ(U8(records[1]->price), "21.00");
  EXPECT_EQ(U8(records[2]->price), "99.9");
  EXPECT_EQ(records[0]->changeStamp, clock);
  EXPECT_EQ(records[1]->changeStamp, clock);
  EXPECT_EQ(records[2]->changeStamp, 0);
  EXPECT_EQ(dialog->Records().ModificationStamp(), clock);
  EXPECT_EQ(records[0]->uploadState, kUploadChanged);
  EXPECT_EQ(records[1]->uploadState, kUploadChanged);
  EXPECT_EQ(records[2]->uploadState, kUploadInStep) << "not reached: it moves when the dialog is left";

  // The seller cancels the move of the states as well: it cannot stop part way.
  batchJobs.OnCall([this](const CHeadlessWait::Call& call) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetPos && call.low == 1) batchJobs.Cancel();
  });
  dialog->close();
  batchJobs.OnCall(nullptr);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(batchJobs.Texts().back(), kFinishBatchText);
  for (const tag_TbGoods* record : records) EXPECT_EQ(record->uploadState, kUploadChanged);
}

// Leaving waits for an upload of one of the records still to move to end before it moves the
// states; cancelled while it waits, it moves none and the dialog stays, so that leaving again
// moves them all. The upload step is played by hand: its entry is busy until it is ended.
TEST_F(BatchDialogTest, LeavingCancelledWhileAnUploadRunsKeepsTheDialogOpen) {
  // The last record is in the shop's stock and waits to be put on sale.
  manager.Queue().SetUploadState(account, records[2], kUploadInStock);
  ASSERT_EQ(manager.Queue().QueueGoodsListing(account, records[2]), 1);
  // A change that stops after the first record: the others keep their states for now.
  batchJobs.OnCall([this](const CHeadlessWait::Call& call) {
    if (call.kind == CHeadlessWait::Call::Kind::kSetPos && call.low == 1) batchJobs.Cancel();
  });
  auto dialog = Open(1);
  QWidget* page = Page(*dialog, CTbBatchDlg::kUpdatePage);
  Control<QLineEdit>(page, kUpdateAmountOperand)->setText(QStringLiteral("1"));
  Control<QPushButton>(page, kUpdateAmount)->click();
  batchJobs.OnCall(nullptr);
  ASSERT_NE(dialog->Records().ModificationStamp(), 0);
  EXPECT_EQ(records[0]->uploadState, kUploadChanged);

  tag_UploadGoods* busy = CUploadQueue::StartNextUpload(*account, ProgramClockNow() + 1);
  ASSERT_NE(busy, nullptr);
  ASSERT_EQ(busy->goods, records[2]);
  batchJobs.Cancel();  // at once: while the job waits for the listing to end
  dialog->close();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(records[1]->uploadState, kUploadInStep) << "none moved";
  EXPECT_EQ(records[2]->uploadState, kUploadInStock) << "none moved";

  CUploadQueue::EndUpload(*account, busy);
  dialog->close();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  for (const tag_TbGoods* record : records) EXPECT_EQ(record->uploadState, kUploadChanged);
}

}  // namespace
}  // namespace batchtest
