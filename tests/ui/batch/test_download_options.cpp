// The three download option dialogs: what OK hands back (as tables over the rules, and through
// the real controls), the address check of the single-item download, another seller's shop
// categories fetched into the tree with their check boxes, and what the dispatcher starts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include "tests/ui/batch/batch_test_support.h"
#include "velqor/ui/batch/batch_command_ids.h"
#include "velqor/ui/batch/collect_history.h"
#include "velqor/store/goods_lists.h"
#include "velqor/ui/batch/get_list_dialog.h"
#include "velqor/ui/batch/shop_cat_tree.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/batch/sample_dialog.h"
#include "velqor/ui/batch/sample_shop_dialog.h"

namespace batchtest {
namespace {

using namespace batch_ids;

template <typename Widget>
Widget* Control(QWidget* dialog, int id) {
  Widget* widget = dialog->findChild<Widget*>(IdName(id));
  EXPECT_NE(widget, nullptr) << id;
  return widget;
}

TEST(DownloadOptionRulesTest, WhatOkHandsBack) {
  EXPECT_EQ(MakeGetListChoice(true, 0, u"", std::nullopt), (GetListChoice{true, 0, u"", std::nullopt}));
  EXPECT_EQ(MakeGetListChoice(false, 50010850, u"雪纺", 1002), (GetListChoice{false, 50010850, u"雪纺", u"1002"}));

  const std::u16string address31(31, u'1');
  EXPECT_EQ(CheckSampleInput(address31, true, false).message, kSampleAddressTooShort);
  const PageInput<SampleChoice> sample = CheckSampleInput(address31 + u"2", false, true);
  ASSERT_TRUE(sample.value);
  EXPECT_EQ(*sample.value, (SampleChoice{address31 + u"2", false, true}));

  struct Shop {
    const char* nick;
    bool byCategory;
    const char* ids;
    SampleShopStep step;
    const char* filter;
  };
  for (const Shop& c : {Shop{"", false, "", SampleShopStep::kRefused, ""},
                        Shop{"店", false, "2001,", SampleShopStep::kAccepted, ""},
                        Shop{"店", true, "2002,2003,", SampleShopStep::kAccepted, "2002,2003,"},
                        Shop{"店", true, "", SampleShopStep::kAskWithoutCategory, ""}}) {
    const SampleShopOk ok = CheckSampleShopInput(T(c.nick), c.byCategory, T(c.ids), true, false);
    EXPECT_EQ(ok.step, c.step);
    if (c.step != SampleShopStep::kRefused) EXPECT_EQ(U8(ok.choice.categoryFilter), c.filter);
  }
}

TEST(DownloadOptionRulesTest, TheItemIdOfAnAddress) {
  const std::string hex32 = "0123456789abcdef0123456789abcdef";
  struct Case {
    std::string address;
    const char16_t* message;  // null: accepted
    const char* id;
  };
  for (const Case& c : {
           Case{hex32, nullptr, "0123456789ABCDEF0123456789ABCDEF"},
           Case{hex32 + "1", kAddressRefused, ""},
           Case{hex32 + "1234567", kAddressRefused, ""},  // 39
           Case{"http://item.taobao.com/item.htm?id=15200000001", nullptr, "15200000001"},
           Case{"http://item.taobao.com/item.htm?ID=15200000001&spm=x", nullptr, "15200000001"},
           Case{"http://item.taobao.com/item.htm?id=&spm=1234567", kAddressWithoutId, ""},
           Case{"http://item.taobao.com/item.htm?x=15200000001", nullptr, "HTTP://ITEM.TAOBAO.COM/ITEM.HTM?X=15200000001"},
       }) {
    SCOPED_TRACE(c.address);
    const PageInput<tstring> id = ItemIdOfAddress(T(c.address));
    EXPECT_EQ(id.value.has_value(), c.message == nullptr);
    if (c.message) EXPECT_EQ(id.message, c.message);
    else EXPECT_EQ(U8(*id.value), c.id);
  }
  EXPECT_FALSE(ParseItemId(u"").has_value());
}

class DownloadOptionDialogsTest : public CollectTest {};

TEST_F(DownloadOptionDialogsTest, OwnShopOptionsThroughTheControls) {
  auto classes = std::make_shared<tag_CategoryTable>();
  classes->rows = {{50010850, u"连衣裙"}, {162104, u"T恤"}};
  tag_TbShopDirTable dirs;
  dirs.root = std::make_unique<tag_TbShopDir>();
  for (const auto& [id, name] : {std::pair{1001, u"新品上架"}, std::pair{1002, u"女装专区"}}) {
    auto dir = std::make_unique<tag_TbShopDir>();
    dir->id = id;
    dir->name = name;
    dirs.root->children.push_back(std::move(dir));
  }
  struct Case {
    int classIndex;
    int dirIndex;
    const char* keyword;
    bool skip;
    GetListChoice choice;
  };
  for (const Case& c : {Case{0, 0, "", true, {true, 0, u"", std::nullopt}},
                        Case{2, 2, "T恤", false, {false, 162104, u"T恤", u"1002"}}}) {
    CGetListDialog dialog(GetListSources{classes, &dirs, {}}, nullptr);
    EXPECT_TRUE(Control<QCheckBox>(&dialog, kGetListSkipExisting)->isChecked());
    ASSERT_EQ(Control<QComboBox>(&dialog, kGetListClass)->count(), 3);
    ASSERT_EQ(Control<QComboBox>(&dialog, kGetListShopDir)->count(), 3);
    Control<QComboBox>(&dialog, kGetListClass)->setCurrentIndex(c.classIndex);
    Control<QComboBox>(&dialog, kGetListShopDir)->setCurrentIndex(c.dirIndex);
    Control<QLineEdit>(&dialog, kGetListKeyword)->setText(ToQString(T(c.keyword)));
    Control<QCheckBox>(&dialog, kGetListSkipExisting)->setChecked(c.skip);
    Control<QPushButton>(&dialog, kOk)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Choice(), c.choice);
  }
}

TEST_F(DownloadOptionDialogsTest, ASingleItemAddressThroughTheControlsAndTheDispatcher) {
  CSampleDialog dialog(&prompt, nullptr);
  dialog.show();
  Control<QLineEdit>(&dialog, kSampleAddress)->setText(QString(31, QLatin1Char('1')));
  Control<QPushButton>(&dialog, kOk)->click();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(prompt.Boxes().back().text, kSampleAddressTooShort);

  const marketsim::Item item = OtherSellerItems().front();
  const std::string address = HostOf("item") + "/item.htm?id=" + std::to_string(item.numIid);
  Control<QLineEdit>(&dialog, kSampleAddress)->setText(ToQString(T(address)));
  Control<QCheckBox>(&dialog, kSampleSaleProps)->setChecked(true);
  Control<QPushButton>(&dialog, kOk)->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Choice(), (SampleChoice{T(address), true, true}));

  SampleChoice refused = dialog.Choice();
  refused.address = T("0123456789012345678901234567890123");  // 34 characters
  EXPECT_EQ(DownloadSampleAddress(CommandHost(), refused), 0);
  EXPECT_EQ(prompt.Boxes().back().text, kAddressRefused);
  EXPECT_EQ(DownloadSampleAddress(CommandHost(), dialog.Choice()), 1);
  EXPECT_EQ(localGoodsShown, 1);
  tag_TbGoods* record = Local(item.numIid);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(GoodsSkus(*record).size(), item.skus.size()) << "with the sale properties asked for";
}

class SampleShopDialogTest : public CollectTest {
 protected:
  std::unique_ptr<CSampleShopDialog> Open() {
    auto dialog = std::make_unique<CSampleShopDialog>(
        SampleShopSources{&link, &jobs, &prompt, CollectHistoryFile().value_or(tstring())}, nullptr);
    dialog->show();
    return dialog;
  }
  static QTreeWidgetItem* Find(QTreeWidget* tree, const char* name) {
    const QList<QTreeWidgetItem*> found = tree->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
};

TEST_F(SampleShopDialogTest, TheSellersShopCategoriesAreFetchedIntoTheTree) {
  auto dialog = Open();
  auto* tree = Control<QTreeWidget>(dialog.get(), kShopCategories);
  EXPECT_FALSE(dialog->CategoryAreaShown());
  EXPECT_TRUE(Control<QCheckBox>(dialog.get(), kShopSkipExisting)->isChecked());

  Control<QPushButton>(dialog.get(), kShopFetchCategories)->click();
  ASSERT_FALSE(prompt.Boxes().empty());
  EXPECT_EQ(prompt.Boxes().back().text, kAskShopNick) << "no nick yet";

  Control<QComboBox>(dialog.get(), kShopNick)->setEditText(ToQString(T(kOtherSeller)));
  Control<QCheckBox>(dialog.get(), kShopByCategory)->setChecked(true);
  EXPECT_TRUE(dialog->CategoryAreaShown());
  ASSERT_NE(dialog->FetchedTree(), nullptr) << "fetched silently when the area opened";
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "连衣裙专区");
  EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), "上衣专区");
  QTreeWidgetItem* dresses = tree->topLevelItem(0);
  ASSERT_EQ(dresses->childCount(), 2);
  EXPECT_EQ(dresses->child(0)->text(0).toStdString(), "雪纺") << "delivered before its parent, sorted";
  EXPECT_EQ(dresses->child(1)->text(0).toStdString(), "真丝");

  struct Step {
    const char* item;
    Qt::CheckState state;
    const char* filter;
  };
  for (const Step& step : {Step{"连衣裙专区", Qt::Checked, "2002,2003,"}, Step{"真丝", Qt::Unchecked, "2002,"},
                           Step{"雪纺", Qt::Unchecked, ""}, Step{"上衣专区", Qt::Checked, "2004,"},
                           Step{"真丝", Qt::Checked, "2003,2004,"}}) {
    SCOPED_TRACE(step.item);
    Find(tree, step.item)->setCheckState(0, step.state);
    EXPECT_EQ(U8(CheckedShopCatIds(tree)), step.filter);
  }
  EXPECT_EQ(dresses->checkState(0), Qt::Unchecked) << "not all of its children";
  Find(tree, "雪纺")->setCheckState(0, Qt::Checked);
  EXPECT_EQ(dresses->checkState(0), Qt::Checked) << "all of its children";

  Control<QPushButton>(dialog.get(), kOk)->click();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->Choice(), (SampleShopChoice{T(kOtherSeller), u"2002,2003,2004,", true, false}));
  EXPECT_EQ(U8(LoadCollectNickHistory(*CollectHistoryFile()).front()), kOtherSeller);
}

TEST_F(SampleShopDialogTest, ANewNickDropsTheTreeOnceTypingRestsAndNoCategoryAsksFirst) {
  auto dialog = Open();
  auto* nick = Control<QComboBox>(dialog.get(), kShopNick);
  auto* tree = Control<QTreeWidget>(dialog.get(), kShopCategories);
  nick->setEditText(ToQString(T(kOtherSeller)));
  Control<QCheckBox>(dialog.get(), kShopByCategory)->setChecked(true);
  ASSERT_NE(dialog->FetchedTree(), nullptr);

  nick->setEditText(ToQString(T(kOtherSeller + "2")));
  auto* idle = dialog->findChild<QTimer*>(QStringLiteral("nickIdleTimer"));
  ASSERT_NE(idle, nullptr);
  EXPECT_TRUE(idle->isActive());
  EXPECT_EQ(idle->interval(), 1000);
  EXPECT_NE(dialog->FetchedTree(), nullptr) << "kept while typing";
  dialog->OnNickIdle();  // the timer's end
  EXPECT_EQ(dialog->FetchedTree(), nullptr);
  EXPECT_EQ(tree->topLevelItemCount(), 0);

  // By category with nothing ticked: No stays, Yes takes the whole shop.
  prompt.answer = kIdNo;
  Control<QPushButton>(dialog.get(), kOk)->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(prompt.Boxes().back().text, kAskWithoutShopCategory);
  prompt.answer = kIdYes;
  Control<QPushButton>(dialog.get(), kOk)->click();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(dialog->Choice().categoryFilter.empty());

  // The dispatcher downloads the seller's goods of the chosen shop categories only.
  SampleShopChoice choice{T(kOtherSeller), u"2004,", true, false};
  EXPECT_EQ(DownloadSampleShop(CommandHost(), choice), 1);
  size_t tops = 0;
  for (const marketsim::Item& item : OtherSellerItems()) {
    const bool wanted = item.sellerCids.find(",2004,") != std::string::npos;
    tops += wanted ? 1 : 0;
    EXPECT_EQ(Local(item.numIid) != nullptr, wanted) << item.title;
  }
  EXPECT_GT(tops, 0u);
}

// Runs `answer` on the modal dialog the command opens, once it is up.
void AnswerModal(std::function<void(QWidget* dialog)> answer) {
  QTimer::singleShot(0, [answer = std::move(answer)] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    answer(dialog);
  });
}

TEST_F(DownloadOptionDialogsTest, TheCommandsRunTheirDialogAndDownloadWhatWasChosen) {
  const marketsim::Item item = OtherSellerItems().back();
  AnswerModal([&](QWidget* dialog) {
    Control<QLineEdit>(dialog, kSampleAddress)
        ->setText(ToQString(T(HostOf("item") + "/item.htm?id=" + std::to_string(item.numIid))));
    Control<QPushButton>(dialog, kOk)->click();
  });
  EXPECT_EQ(RunCollectCommand(kCollectOneItem, CommandHost()), 1);
  EXPECT_NE(Local(item.numIid), nullptr);
  EXPECT_EQ(localGoodsShown, 1);

  AnswerModal([](QWidget* dialog) { Control<QPushButton>(dialog, kCancel)->click(); });
  EXPECT_EQ(RunGetListCommand(CommandHost(), true), 0) << "cancelled: nothing downloaded";
  AnswerModal([](QWidget* dialog) { Control<QPushButton>(dialog, kCancel)->click(); });
  EXPECT_EQ(RunCollectCommand(kCollectGoods, CommandHost()), 0);
  EXPECT_TRUE(Sent("taobao.items.onsale.get").empty());
}

TEST_F(DownloadOptionDialogsTest, TheOwnShopDownloadAsksToLogInWhileLoggedOut) {
  login.loggedIn = false;
  prompt.answer = kIdNo;
  EXPECT_EQ(DownloadOwnShop(CommandHost(), GetListChoice{}, false), 0);
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes().back().text), "您当前尚未登录淘宝网，要现在登录吗？");
  EXPECT_TRUE(Searches().empty());
}

}  // namespace
}  // namespace batchtest
