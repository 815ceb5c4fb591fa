// The three download option dialogs: what OK hands back (as tables over the rules, and through
// the real controls), another seller's shop categories fetched into the tree with their check
// boxes, and one size for each dialog whatever its lists hold.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "tests/ui/batch/batch_test_support.h"
#include "velqor/foundation/folders.h"
#include "velqor/ui/command_ids.h"
#include "velqor/ui/batch/collect_dialog.h"
#include "velqor/ui/batch/collect_history.h"
#include "velqor/ui/batch/get_list_dialog.h"
#include "velqor/ui/pickers/shop_dir_tree_widget.h"
#include "velqor/ui/qt_text.h"
#include "velqor/ui/batch/sample_dialog.h"
#include "velqor/ui/batch/sample_shop_dialog.h"

namespace batchtest {
namespace {

using namespace batch_ids;

// Checks the pure rules behind the three dialogs' OK buttons, without any window.
TEST(DownloadOptionRulesTest, WhatOkHandsBack) {
  // With skip-existing set, no class, no keyword and no directory, the choice carries only those
  // defaults.
  EXPECT_EQ(MakeGetListChoice(true, 0, u"", std::nullopt), (GetListChoices{true, 0, u"", std::nullopt}));
  // The shop directory id is handed in as a number but comes back as text, so 1002 becomes
  // u"1002".
  EXPECT_EQ(MakeGetListChoice(false, 50010850, u"雪纺", 1002), (GetListChoices{false, 50010850, u"雪纺", u"1002"}));

  // An address of 31 characters is refused as too short, and the same address with one more
  // character passes. The address and both flags are then kept unchanged.
  const std::u16string address31(31, u'1');
  EXPECT_EQ(CheckSampleInput(address31, true, false).message, kSampleAddressTooShort);
  const PageInput<SampleChoices> sample = CheckSampleInput(address31 + u"2", false, true);
  ASSERT_TRUE(sample.value);
  EXPECT_EQ(*sample.value, (SampleChoices{address31 + u"2", false, true}));

  struct Shop {
    const char* nick;
    bool byCategory;
    const char* ids;
    SampleShopStep step;
    const char* filter;
  };
  // The cases are: an empty nick is refused; a list not by category drops the ticked ids ("2001,"
  // becomes an empty filter); a list by category keeps them; a list by category with nothing
  // ticked asks first.
  for (const Shop& c : {Shop{"", false, "", SampleShopStep::kRefused, ""},
                        Shop{"店", false, "2001,", SampleShopStep::kAccepted, ""},
                        Shop{"店", true, "2002,2003,", SampleShopStep::kAccepted, "2002,2003,"},
                        Shop{"店", true, "", SampleShopStep::kAskWithoutCategory, ""}}) {
    const SampleShopOk ok = CheckSampleShopInput(T(c.nick), c.byCategory, T(c.ids), true, false);
    EXPECT_EQ(ok.step, c.step);
    // A refused input carries no choice worth comparing.
    if (c.step != SampleShopStep::kRefused) {
      EXPECT_EQ(U8(ok.choice.categoryFilter), c.filter);
    }
  }
}

// Runs on the collect fixture, whose link, jobs and prompt the dialogs below are given.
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
    GetListChoices choice;
  };
  // Index 0 of each combo is the extra entry ahead of the two rows, so it means no class and no
  // directory. Index 2 is the second row: class 162104 and directory 1002, which is handed back as
  // u"1002".
  for (const Case& c : {Case{0, 0, "", true, {true, 0, u"", std::nullopt}},
                        Case{2, 2, "T恤", false, {false, 162104, u"T恤", u"1002"}}}) {
    // The picker is left empty, and the directory table must outlive the dialog because only its
    // address is passed.
    CGetListDialog dialog(GetListSources{classes, &dirs, {}}, nullptr);
    EXPECT_TRUE(Control<QCheckBox>(&dialog, kGetListSkipExisting)->isChecked());
    // There are two rows each but three entries, because each combo holds one entry ahead of the
    // rows.
    ASSERT_EQ(Control<QComboBox>(&dialog, kGetListClass)->count(), 3);
    ASSERT_EQ(Control<QComboBox>(&dialog, kGetListShopDir)->count(), 3);
    Control<QComboBox>(&dialog, kGetListClass)->setCurrentIndex(c.classIndex);
    Control<QComboBox>(&dialog, kGetListShopDir)->setCurrentIndex(c.dirIndex);
    Control<QLineEdit>(&dialog, kGetListKeyword)->setText(ToQString(T(c.keyword)));
    Control<QCheckBox>(&dialog, kGetListSkipExisting)->setChecked(c.skip);
    // The choice is read only after OK, which is where the dialog builds it from the controls.
    Control<QPushButton>(&dialog, kOk)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Choice(), c.choice);
  }
}

// The own shop's options open at one size, whatever the account's classes and directories are
// called and after a category path was chosen, and every label, check box and button shows whole.
TEST_F(DownloadOptionDialogsTest, OwnShopOptionsOpenAtOneSizeWithEveryLabelWhole) {
  auto none = std::make_shared<tag_CategoryTable>();
  auto longNames = std::make_shared<tag_CategoryTable>();
  longNames->rows = {{50010850, u"女装/女士精品>>连衣裙>>夏季雪纺印花长款连衣裙专区"}, {162104, u"T恤"}};
  tag_TbShopDirTable dirs;
  dirs.root = std::make_unique<tag_TbShopDir>();
  auto dir = std::make_unique<tag_TbShopDir>();
  dir->id = 1001;
  dir->name = u"本店新品上架·夏季清仓特惠专区（限时）";
  dirs.root->children.push_back(std::move(dir));
  const CategoryPicker picker = [](QWidget*) {
    return std::optional<CategoryChoice>(CategoryChoice{50012345, u"运动服/休闲服装>>运动套装>>春秋季男士运动休闲套装"});
  };
  struct Case {
    const char* what;
    std::shared_ptr<tag_CategoryTable> classes;
    const tag_TbShopDirTable* dirs;
    bool pick;
  };
  // The first case's size becomes the reference that every later case must match.
  std::optional<QSize> size;
  for (const Case& c : {Case{"no lists", none, nullptr, false}, Case{"long names", longNames, &dirs, false},
                        Case{"a category path chosen", none, nullptr, true}}) {
    SCOPED_TRACE(c.what);
    CGetListDialog dialog(GetListSources{c.classes, c.dirs, picker}, nullptr);
    dialog.show();
    // The picker returns a long category path, and clicking the button puts that path into the
    // dialog before it is measured.
    if (c.pick) Control<QPushButton>(&dialog, kGetListPickCategory)->click();
    // Activating the layout lets any change made by the contents reach the size before it is read.
    dialog.layout()->activate();
    if (!size) size = dialog.size();
    EXPECT_EQ(dialog.size(), *size);
    // Only visible labels and buttons are checked. Each must be at least as wide as its size hint,
    // and a failure names the text that was cut.
    for (QWidget* shown : dialog.findChildren<QWidget*>()) {
      if (!qobject_cast<QLabel*>(shown) && !qobject_cast<QAbstractButton*>(shown)) continue;
      if (!shown->isVisible()) continue;
      EXPECT_GE(shown->width(), shown->sizeHint().width()) << shown->property("text").toString().toStdString();
    }
  }
}

// The dialogs whose nick box lists the collect history open at one size whatever nicks it holds:
// a long nick of the history does not widen them.
TEST_F(DownloadOptionDialogsTest, TheNickHistoryDoesNotWidenTheShopDialogs) {
  // This assumes the fixture has a history file path, because the optional is dereferenced without
  // a check.
  const tstring history = *CollectHistoryFile();
  const tstring longNick = u"这是一个非常非常长的淘宝掌柜用户名称用来看看对话框会不会被它撑宽的那种名字";
  const struct {
    const char* dialog;
    std::function<std::unique_ptr<QDialog>()> open;
  } dialogs[] = {
      {"collect",
       [&] {
         return std::make_unique<CCollectDialog>(CollectDialogSources{&link, nullptr, history, {}, &prompt}, nullptr);
       }},
      {"another shop",
       [&] { return std::make_unique<CSampleShopDialog>(SampleShopSources{&link, &jobs, &prompt, history}, nullptr); }},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.dialog);
    // sizes[0] is measured with no history file and sizes[1] with the long nick saved first.
    QSize sizes[2];
    for (int withNick = 0; withNick < 2; ++withNick) {
      // The file is removed before each opening, so the first run has no history and the second
      // holds only the two saved nicks.
      std::filesystem::remove(NativePath(history));
      if (withNick) {
        ASSERT_TRUE(SaveCollectNickHistory(history, {longNick, u"卖家1"}));
      }
      std::unique_ptr<QDialog> dialog = d.open();
      dialog->show();
      dialog->layout()->activate();
      sizes[withNick] = dialog->size();
      // Each dialog is closed before the next one is opened.
      dialog->reject();
    }
    EXPECT_EQ(sizes[1], sizes[0]);
  }
}

TEST_F(DownloadOptionDialogsTest, ASingleItemAddressThroughTheControls) {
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
  EXPECT_EQ(dialog.Choice(), (SampleChoices{T(address), true, true}));
}

class SampleShopDialogTest : public CollectTest {
 protected:
  std::unique_ptr<CSampleShopDialog> Open() {
    auto dialog = std::make_unique<CSampleShopDialog>(
        SampleShopSources{&link, &jobs, &prompt, CollectHistoryFile().value_or(tstring())}, nullptr);
    dialog->show();
    return dialog;
  }
  // Collects the ids of the ticked directories as one string, each id followed by a comma, for
  // example "2002,2003,".
  static tstring Checked(const CShopDirTreeWidget* tree) {
    tstring ids;
    tree->Tree().AppendCheckedShopDirIds(-1, ids);
    return ids;
  }
  // Searches the whole tree for an exact name and returns the first match, or null when nothing
  // matches.
  static QTreeWidgetItem* Find(QTreeWidget* tree, const char* name) {
    const QList<QTreeWidgetItem*> found = tree->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
};

TEST_F(SampleShopDialogTest, TheSellersShopCategoriesAreFetchedIntoTheTree) {
  auto dialog = Open();
  auto* tree = Control<CShopDirTreeWidget>(dialog.get(), kShopCategories);
  // The category area starts hidden and skip-existing starts ticked.
  EXPECT_FALSE(dialog->CategoryAreaShown());
  EXPECT_TRUE(Control<QCheckBox>(dialog.get(), kShopSkipExisting)->isChecked());

  // Fetching before any nick is typed asks for a nick instead of fetching.
  Control<QPushButton>(dialog.get(), kShopFetchCategories)->click();
  ASSERT_FALSE(prompt.Boxes().empty());
  EXPECT_EQ(prompt.Boxes().back().text, kAskShopNick) << "no nick yet";

  Control<QComboBox>(dialog.get(), kShopNick)->setEditText(ToQString(T(kOtherSeller)));
  // Ticking by-category opens the area, and with a nick present this fetches the tree without any
  // prompt.
  Control<QCheckBox>(dialog.get(), kShopByCategory)->setChecked(true);
  EXPECT_TRUE(dialog->CategoryAreaShown());
  ASSERT_NE(dialog->FetchedTree(), nullptr) << "fetched silently when the area opened";
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "连衣裙专区");
  EXPECT_EQ(tree->topLevelItem(1)->text(0).toStdString(), "上衣专区");
  QTreeWidgetItem* dresses = tree->topLevelItem(0);
  ASSERT_EQ(dresses->childCount(), 2);
  // The child arrived ahead of its parent and still sits under it, with the children sorted.
  EXPECT_EQ(dresses->child(0)->text(0).toStdString(), "雪纺") << "delivered before its parent, sorted";
  EXPECT_EQ(dresses->child(1)->text(0).toStdString(), "真丝");

  struct Step {
    const char* item;
    Qt::CheckState state;
    const char* filter;
  };
  // Ticking the dress section ticks both of its children, 雪纺 (2002) and 真丝 (2003). Unticking them
  // one at a time drops their ids, and ticking a child again adds only that child's id. The ids
  // stay in ascending order.
  for (const Step& step : {Step{"连衣裙专区", Qt::Checked, "2002,2003,"}, Step{"真丝", Qt::Unchecked, "2002,"},
                           Step{"雪纺", Qt::Unchecked, ""}, Step{"上衣专区", Qt::Checked, "2004,"},
                           Step{"真丝", Qt::Checked, "2003,2004,"}}) {
    SCOPED_TRACE(step.item);
    Find(tree, step.item)->setCheckState(0, step.state);
    EXPECT_EQ(U8(Checked(tree)), step.filter);
  }
  // A parent shows as ticked only while every one of its children is ticked.
  EXPECT_EQ(dresses->checkState(0), Qt::Unchecked) << "not all of its children";
  Find(tree, "雪纺")->setCheckState(0, Qt::Checked);
  EXPECT_EQ(dresses->checkState(0), Qt::Checked) << "all of its children";

  Control<QPushButton>(dialog.get(), kOk)->click();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->Choice(), (SampleShopChoices{T(kOtherSeller), true, u"2002,2003,2004,", false}));
  // The accepted nick goes to the front of the saved history.
  EXPECT_EQ(U8(LoadCollectNickHistory(*CollectHistoryFile()).front()), kOtherSeller);
}

TEST_F(SampleShopDialogTest, ANickOfBlanksIsRefusedAndNeverReachesTheHistory) {
  auto dialog = Open();
  auto* nick = Control<QComboBox>(dialog.get(), kShopNick);
  // Blanks and a tab alone count as no nick.
  nick->setEditText(QStringLiteral("  \t"));
  Control<QPushButton>(dialog.get(), kShopFetchCategories)->click();
  ASSERT_FALSE(prompt.Boxes().empty());
  EXPECT_EQ(prompt.Boxes().back().text, kAskShopNick);
  const size_t boxes = prompt.Boxes().size();
  Control<QPushButton>(dialog.get(), kOk)->click();
  // OK with the blank nick raises exactly one more box asking for a nick and leaves the dialog
  // unaccepted. Neither the combo nor the history file gains an entry.
  ASSERT_EQ(prompt.Boxes().size(), boxes + 1);
  EXPECT_EQ(prompt.Boxes().back().text, kAskShopNick);
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(nick->count(), 0);
  EXPECT_TRUE(LoadCollectNickHistory(*CollectHistoryFile()).empty());

  // Blanks around a nick are not part of it.
  nick->setEditText(ToQString(T(" " + kOtherSeller + "  ")));
  Control<QPushButton>(dialog.get(), kOk)->click();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  // The choice carries the trimmed nick, and the history holds it as its only entry.
  EXPECT_EQ(U8(dialog->Choice().nicks), kOtherSeller);
  EXPECT_EQ(LoadCollectNickHistory(*CollectHistoryFile()), std::vector<tstring>{T(kOtherSeller)});
}

TEST_F(SampleShopDialogTest, ANewNickDropsTheTreeOnceTypingRestsAndNoCategoryAsksFirst) {
  auto dialog = Open();
  auto* nick = Control<QComboBox>(dialog.get(), kShopNick);
  auto* tree = Control<CShopDirTreeWidget>(dialog.get(), kShopCategories);
  nick->setEditText(ToQString(T(kOtherSeller)));
  Control<QCheckBox>(dialog.get(), kShopByCategory)->setChecked(true);
  ASSERT_NE(dialog->FetchedTree(), nullptr);

  // Changing the nick starts a one-second idle timer rather than dropping the fetched tree at
  // once.
  nick->setEditText(ToQString(T(kOtherSeller + "2")));
  auto* idle = dialog->findChild<QTimer*>(QStringLiteral("nickIdleTimer"));
  ASSERT_NE(idle, nullptr);
  EXPECT_TRUE(idle->isActive());
  EXPECT_EQ(idle->interval(), 1000);
  EXPECT_NE(dialog->FetchedTree(), nullptr) << "kept while typing";
  // OnNickIdle is called directly instead of waiting the second out. The tree fetched for the old
  // nick is dropped and its items are cleared.
  dialog->OnNickIdle();  // the timer's end
  EXPECT_EQ(dialog->FetchedTree(), nullptr);
  EXPECT_EQ(tree->topLevelItemCount(), 0);

  // By category with nothing ticked: No stays, Yes takes the whole shop.
  prompt.answer = kIdNo;
  // With by-category still ticked and nothing ticked in the empty tree, OK asks first. The answer
  // No leaves the dialog open.
  Control<QPushButton>(dialog.get(), kOk)->click();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(prompt.Boxes().back().text, kAskWithoutShopCategory);
  // The answer Yes accepts with an empty filter, which takes the whole shop.
  prompt.answer = kIdYes;
  Control<QPushButton>(dialog.get(), kOk)->click();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(dialog->Choice().categoryFilter.empty());
}

}  // namespace
}  // namespace batchtest
