// The collect dialog driven by its controls against the simulator: the list thread fills the
// report page by page and unlocks the inputs only once it has ended, the title filter, ticking
// and taking goods, the nick history, and stopping and closing while the marketplace is slow.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <memory>

#include "tests/ui/batch/batch_test_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/store/goods_lists.h"
#include "velqor/ui/batch/batch_money.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/batch/collect_dialog.h"
#include "velqor/ui/batch/collect_history.h"
#include "velqor/ui/batch/collect_model.h"
#include "velqor/ui/qt_text.h"

namespace batchtest {
namespace {

using namespace batch_ids;

class CollectDialogTest : public CollectTest {
 protected:
  // Each call builds a fresh dialog on the fixture's link and prompt, reading the nick history
  // from CollectHistoryFile() or from an empty path when that has no value; it is shown before
  // returning, so isVisible() later tells whether reject() or the download button closed it.
  std::unique_ptr<CCollectDialog> Open() {
    auto dialog = std::make_unique<CCollectDialog>(
        CollectDialogSources{&link, nullptr, CollectHistoryFile().value_or(tstring()), {}, &prompt}, nullptr);
    dialog->show();
    return dialog;
  }
  // Types the nick, presses "获取宝贝列表" and waits until the thread has ended.
  static void ListAll(CCollectDialog& dialog, const std::string& nick) {
    Control<QComboBox>(&dialog, kCollectNick)->setEditText(ToQString(T(nick)));
    Control<QPushButton>(&dialog, kCollectList)->click();
    // An ASSERT in a helper only returns from the helper, so a listing that never ends leaves the
    // calling test running with whatever rows came.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsListing(); }));
  }
  // Reads the status line as UTF-8, the form every expected status text in these tests is written
  // in.
  static std::string Status(QWidget* dialog) { return Control<QLineEdit>(dialog, kCollectStatus)->text().toStdString(); }
};

TEST_F(CollectDialogTest, TheListThreadFillsTheReportAndUnlocksTheInputsWhenItEnds) {
  auto dialog = Open();
  // Fatal mode stops the test at the first breach of the model's contract, checked each time a
  // page of rows is inserted.
  QAbstractItemModelTester tester(&dialog->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  auto* list = Control<QPushButton>(dialog.get(), kCollectList);
  auto* exit = Control<QPushButton>(dialog.get(), kCancel);
  // Two nicks: the search below carries only the first, while the nick history keeps the whole
  // text as typed.
  Control<QComboBox>(dialog.get(), kCollectNick)->setEditText(ToQString(T(kOtherSeller + ",someone")));
  Control<QLineEdit>(dialog.get(), kCollectMinVolume)->setText(QStringLiteral("5"));
  // Sort index 1 becomes order_by "price:asc", which the row loop and the request checks below
  // rely on.
  Control<QComboBox>(dialog.get(), kCollectSort)->setCurrentIndex(1);
  list->click();
  EXPECT_TRUE(dialog->IsListing());
  EXPECT_EQ(list->text().toStdString(), "停止获取列表");
  // While the thread runs, the list button turns into the stop button and the exit button is
  // locked.
  EXPECT_FALSE(exit->isEnabled());
  dialog->reject();
  EXPECT_TRUE(dialog->isVisible()) << "no way out while listing";

  // PumpUntil runs the event loop, so the pages the thread queues reach the model before the loop
  // sees the listing ended.
  ASSERT_TRUE(PumpUntil([&] { return !dialog->IsListing(); }));
  size_t expected = 0;
  // The expected count keeps goods with a volume of 5 or more, the same cut start_volume makes at
  // the marketplace.
  for (const marketsim::Item& item : OtherSellerItems()) expected += item.volume >= 5 ? 1 : 0;
  CCollectModel& model = dialog->Model();
  EXPECT_EQ(static_cast<size_t>(model.rowCount()), expected);
  EXPECT_EQ(Status(dialog.get()), "列表下载完毕，已下载" + std::to_string(expected));
  EXPECT_EQ(list->text().toStdString(), "获取宝贝列表");
  EXPECT_TRUE(exit->isEnabled());
  // Neighbouring rows are compared in pairs; starting at 1 leaves a report of zero or one rows
  // unchecked.
  for (int row = 1; row < model.rowCount(); ++row)
    EXPECT_LE(ReadPriceCents(model.RowItem(row - 1).price), ReadPriceCents(model.RowItem(row).price)) << "price:asc";
  // Every page's request, not just the first, must carry the first nick, the minimum volume and
  // the order.
  for (const auto& search : Searches()) {
    EXPECT_EQ(search.at("nicks"), kOtherSeller);
    EXPECT_EQ(search.at("start_volume"), "5");
    EXPECT_EQ(search.at("order_by"), "price:asc");
  }
  // The nick typed went to the top of the list.
  EXPECT_EQ(Control<QComboBox>(dialog.get(), kCollectNick)->itemText(0).toStdString(), kOtherSeller + ",someone");
}

// Every column's title shows whole, "最近销售量" among them, whatever width the column set gives.
TEST_F(CollectDialogTest, EveryColumnTitleShowsWhole) {
  auto dialog = Open();
  const auto* report = dialog->findChild<QTreeView*>(IdName(kCollectReport));
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("最近销售量"));
  // sectionSizeHint is the width the header needs for the column's title, so a column at least
  // that wide shows its title unclipped.
  for (int column = 0; column < report->model()->columnCount(); ++column)
    EXPECT_GE(report->columnWidth(column), report->header()->sectionSizeHint(column)) << column;
  EXPECT_EQ(report->columnWidth(1), 420) << "a column wide enough keeps its width";
}

TEST_F(CollectDialogTest, FilterTickAndTake) {
  // Renames the first of the other seller's goods before the dialog opens; the break leaves all
  // the others as they were, so exactly one listed title holds "AbC".
  shop().With([](marketsim::ShopData& data) {
    for (marketsim::Item& item : data.items)
      if (item.nick == kOtherSeller) {
        item.title = "云裳 AbC 限量款";
        break;
      }
  });
  auto dialog = Open();
  QAbstractItemModelTester tester(&dialog->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  ListAll(*dialog, kOtherSeller);
  CCollectModel& model = dialog->Model();
  // The other seller has 45 goods, so every case below works on this count.
  ASSERT_EQ(model.rowCount(), 45);

  // The lower-case keyword still finds "AbC": the filter ignores case.
  Control<QLineEdit>(dialog.get(), kCollectKeyword)->setText(QStringLiteral("abc"));
  Control<QPushButton>(dialog.get(), kCollectFilter)->click();
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(U8(model.RowItem(0).title), "云裳 AbC 限量款");
  EXPECT_EQ(model.ListedCount(), 45u) << "filtering keeps the listed goods";
  Control<QLineEdit>(dialog.get(), kCollectKeyword)->setText(QString());
  Control<QPushButton>(dialog.get(), kCollectFilter)->click();
  ASSERT_EQ(model.rowCount(), 45);

  // Ticking all and then inverting leaves none ticked, which sets up the refusal that follows.
  Control<QPushButton>(dialog.get(), kCollectCheckAll)->click();
  EXPECT_TRUE(model.IsChecked(0) && model.IsChecked(44));
  Control<QPushButton>(dialog.get(), kCollectInvert)->click();
  EXPECT_FALSE(model.IsChecked(0) || model.IsChecked(44));

  Control<QPushButton>(dialog.get(), kCollectDownload)->click();
  // With nothing ticked, downloading only raises a message box and keeps the dialog open.
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes().back().text), "请复选要下载的宝贝！");
  EXPECT_TRUE(dialog->isVisible());

  // The numIids are read before taking, since the taken goods leave the model and the rows shift.
  const int64_t second = model.RowItem(1).numIid;
  const int64_t fourth = model.RowItem(3).numIid;
  // Row 3 is ticked before row 1, yet the choice lists them by row, not by the order of ticking.
  model.setData(model.index(3, 0), Qt::Checked, Qt::CheckStateRole);
  model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole);
  Control<QCheckBox>(dialog.get(), kCollectSaleProps)->setChecked(true);
  Control<QCheckBox>(dialog.get(), kCollectSkipExisting)->setChecked(false);
  Control<QPushButton>(dialog.get(), kCollectDownload)->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  CollectChoices choice = dialog->TakeChoice();
  ASSERT_EQ(choice.items.size(), 2u);
  EXPECT_EQ(choice.items[0].numIid, second) << "in row order";
  EXPECT_EQ(choice.items[1].numIid, fourth);
  EXPECT_TRUE(choice.saleProperties);
  EXPECT_FALSE(choice.skipExisting);
  // 45 listed less the 2 taken leaves 43.
  EXPECT_EQ(model.ListedCount(), 43u) << "moved out of the listed goods";
}

TEST_F(CollectDialogTest, TheNewNickComesFirstInTheHistoryWhichKeepsAHundred) {
  const tstring file = *CollectHistoryFile();
  std::vector<tstring> old;
  // A full history of a hundred nicks, from "卖家1" to "卖家100", saved before the dialog reads it.
  for (int i = 1; i <= 100; ++i) old.push_back(T("卖家" + std::to_string(i)));
  ASSERT_TRUE(SaveCollectNickHistory(file, old));
  {
    auto dialog = Open();
    auto* nick = Control<QComboBox>(dialog.get(), kCollectNick);
    EXPECT_EQ(nick->count(), 100);
    EXPECT_TRUE(nick->currentText().isEmpty());
    // kOtherSeller is new, so it is put first, and the combo grows to 101 entries.
    ListAll(*dialog, kOtherSeller);
    // An entry that begins with the text is there already: nothing is added.
    ListAll(*dialog, "卖家1");
    EXPECT_EQ(nick->count(), 101);
  }
  // The file keeps only the first hundred of the 101, so "卖家100" at the end is dropped and "卖家99"
  // becomes the last.
  const std::vector<tstring> history = LoadCollectNickHistory(file);
  ASSERT_EQ(history.size(), 100u);
  EXPECT_EQ(U8(history[0]), kOtherSeller);
  EXPECT_EQ(U8(history[1]), "卖家1");
  EXPECT_EQ(U8(history[99]), "卖家99");
}

// A nick of blanks is no nick, in the history file as in the dialog: it never becomes an empty key,
// which would end the history where it stands.
TEST_F(CollectDialogTest, ANickOfBlanksIsNoNickAndTheHistoryKeepsEveryOther) {
  const tstring file = *CollectHistoryFile();
  // Loading trims each saved nick and drops every entry that was blanks alone, yet goes on past
  // them to the next nicks.
  ASSERT_TRUE(SaveCollectNickHistory(file, {u"卖家1", u"   ", u" 卖家2\t", u"\t", u"卖家3"}));
  EXPECT_EQ(LoadCollectNickHistory(file), (std::vector<tstring>{u"卖家1", u"卖家2", u"卖家3"}));
  {
    auto dialog = Open();
    auto* nick = Control<QComboBox>(dialog.get(), kCollectNick);
    ASSERT_EQ(nick->count(), 3);
    // Plain spaces, a tab and the ideographic space U+3000 all count as blanks.
    for (const char16_t* blanks : {u"   ", u"\t ", u"\u3000"}) {
      nick->setEditText(ToQString(blanks));
      Control<QPushButton>(dialog.get(), kCollectList)->click();
      EXPECT_FALSE(dialog->IsListing());
      EXPECT_EQ(Status(dialog.get()), "请输店家淘宝用户名");
      EXPECT_EQ(nick->count(), 3) << "nothing put first";
    }
    // None of the blank nicks sent a search to the marketplace.
    EXPECT_TRUE(Searches().empty());
    // A nick with blanks around it is listed and kept without them.
    ListAll(*dialog, "  " + kOtherSeller + " ");
    EXPECT_EQ(U8(FromQString(nick->itemText(0))), kOtherSeller);
  }
  // The trimmed nick comes first, and the three nicks that were loaded follow it in their order.
  EXPECT_EQ(LoadCollectNickHistory(file), (std::vector<tstring>{T(kOtherSeller), u"卖家1", u"卖家2", u"卖家3"}));
}

TEST_F(CollectDialogTest, StoppingKeepsTheInputsLockedUntilTheThreadHasEnded) {
  // The marketplace holds its answers: the stop meets the first page on its way.
  const auto held = std::make_shared<marketsim::AnswerGate>();
  faults().Add("taobao.items.search", marketsim::InjectedFault::Held(held, marketsim::kEveryTime));
  auto dialog = Open();
  auto* list = Control<QPushButton>(dialog.get(), kCollectList);
  Control<QComboBox>(dialog.get(), kCollectNick)->setEditText(ToQString(T(kOtherSeller)));
  list->click();
  // Waits until the first request has reached the simulator, so the stop comes while that request
  // is held.
  ASSERT_TRUE(PumpUntil([&] { return !Searches().empty(); })) << "the first page is on its way";
  list->click();  // "停止获取列表"
  // Pressing stop does not unlock the inputs: the cancel button stays off until the thread has
  // ended.
  EXPECT_FALSE(Control<QPushButton>(dialog.get(), kCancel)->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return !dialog->IsListing(); }));
  EXPECT_TRUE(Control<QPushButton>(dialog.get(), kCancel)->isEnabled());
  // No page came back before the stop, so the count is 0 and the report stays empty.
  EXPECT_EQ(Status(dialog.get()), "列表下载被终止，已下载0");
  EXPECT_EQ(dialog->Model().rowCount(), 0);
  // Releases the answer still held, so the listing thread is not left waiting in the gate.
  held->Open();
}

TEST_F(CollectDialogTest, StoppingAndClosingAtOnceWhileTheMarketplaceIsSlowIsClean) {
  const auto held = std::make_shared<marketsim::AnswerGate>();
  faults().Add("taobao.items.search", marketsim::InjectedFault::Held(held, marketsim::kEveryTime));
  // First round: stop and close before the request may have gone out; second round: while it is
  // held at the gate.
  for (const bool waitForRequest : {false, true}) {
    SCOPED_TRACE(waitForRequest);
    auto dialog = Open();
    Control<QComboBox>(dialog.get(), kCollectNick)->setEditText(ToQString(T(kOtherSeller)));
    auto* list = Control<QPushButton>(dialog.get(), kCollectList);
    list->click();
    if (waitForRequest) {
      ASSERT_TRUE(PumpUntil([&] { return !Searches().empty(); }));
    }
    list->click();
    dialog.reset();  // stops and joins the thread before the queue and the model go
    // Clearing the recorded requests makes the second round's wait on Searches() see only its own
    // request.
    sim().ClearRequests();
  }
  // Calls the thread queued before it ended were dropped with the dialog.
  QCoreApplication::processEvents();
  // Releases what the gate still holds once both dialogs are gone.
  held->Open();
}

}  // namespace
}  // namespace batchtest
