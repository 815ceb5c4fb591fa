// The category picker: the tree as it is filled, the preselection, leaf-only choice and the
// search, as tables over a fixture tree; then the dialog itself.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "tests/link/link_recorders.h"
#include "tests/test_text.h"
#include "tests/ui/ui_test_app.h"
#include "velqor/link/goods_downloader_classes.h"
#include "velqor/store/tb_tables.h"
#include "velqor/ui/pickers/category_picker_tree.h"
#include "velqor/ui/pickers/category_select.h"
#include "velqor/ui/command_ids.h"

namespace {

using test_text::U8;

// root
//   16 女装
//     162104 T恤
//     50010850 连衣裙
//     1629 裤子
//       162201 休闲裤
//   30 男装
//     50000436 T恤
//     99 停用类目 (status 1)
//       991 旧T恤
class CategoryFixture {
 public:
  // The constructor builds the tree drawn above the class. Add returns the new child, so
  // grandchildren can hang off it. Category 99 gets status 1 after it is added, and the picker
  // tests expect it and its child 991 to be left out of the tree.
  CategoryFixture() {
    tag_TbCategory* women = Add(&root, 16, u"女装");
    Add(women, 162104, u"T恤");
    Add(women, 50010850, u"连衣裙");
    Add(Add(women, 1629, u"裤子"), 162201, u"休闲裤");
    tag_TbCategory* men = Add(&root, 30, u"男装");
    Add(men, 50000436, u"T恤");
    tag_TbCategory* retired = Add(men, 99, u"停用类目");
    retired->status = 1;
    Add(retired, 991, u"旧T恤");
  }
  // root keeps its default id; the top categories copy that id as their pid.
  tag_TbCategory root;

 private:
  // The child's pid is always copied from the node it is attached to. AddTbCategoryChild takes
  // ownership and returns the pointer that later Add calls use as a parent.
  static tag_TbCategory* Add(tag_TbCategory* parent, int32_t id, const char16_t* name) {
    auto child = std::make_unique<tag_TbCategory>();
    child->id = id;
    child->pid = parent->id;
    child->name = name;
    return AddTbCategoryChild(std::move(child), parent);
  }
};

class CategoryPickerTreeTest : public ::testing::Test {
 protected:
  // Every test rebuilds the picker from a fresh fixture, so each table starts from the same seven
  // nodes.
  void SetUp() override { picker.Build(&fixture.root); }
  // Maps an id to its position in Nodes(), or -1 when it is absent (991, for one). Tests can then
  // hand node indexes to the picker.
  int IndexOf(int32_t id) const {
    for (int i = 0; i < static_cast<int>(picker.Nodes().size()); ++i)
      if (picker.Nodes()[i].id == id) return i;
    return -1;
  }
  // Any negative index reads as 0, the tables' "none"; for example, FindPreselected giving -1 for
  // a name not in the tree shows as 0.
  int32_t IdAt(int index) const { return index < 0 ? 0 : picker.Nodes()[index].id; }

  CategoryFixture fixture;
  CCategoryPickerTree picker;
};

TEST_F(CategoryPickerTreeTest, TheTreeIsFilledDepthFirstWithoutRetiredCategories) {
  std::vector<int32_t> ids;
  for (const CCategoryPickerTree::Node& node : picker.Nodes()) ids.push_back(node.id);
  // Depth first: 16, then its children in insertion order, with 1629's child 162201 before moving
  // on to 30. Neither 99 nor 991 appears.
  EXPECT_EQ(ids, (std::vector<int32_t>{16, 162104, 50010850, 1629, 162201, 30, 50000436}));
  // TopNodes holds indexes: 30 sits at index 5 because 16's subtree fills indexes 0 to 4.
  EXPECT_EQ(picker.TopNodes(), (std::vector<int>{0, 5}));
  // parent is an index into Nodes(): 162201 at index 4 points to 1629 at index 3.
  EXPECT_EQ(picker.Nodes()[IndexOf(162201)].parent, IndexOf(1629));
  EXPECT_TRUE(picker.IsLeaf(IndexOf(162104)));
  EXPECT_FALSE(picker.IsLeaf(IndexOf(16)));

  // A null root must leave an empty node list, not fail.
  CCategoryPickerTree empty;
  empty.Build(nullptr);
  EXPECT_TRUE(empty.Nodes().empty());
}

TEST_F(CategoryPickerTreeTest, PreselectionByIdOrByTheFirstNameInFillOrder) {
  // The one-letter pieces "a" and "b" and the empty piece between the two spaces are not kept; the
  // remaining names keep their order.
  EXPECT_EQ(CCategoryPickerTree::PreselectedNames(u"女装 T恤 a  b 连衣裙"),
            (std::vector<tstring>{u"女装", u"T恤", u"连衣裙"}));
  const struct {
    int32_t id;
    const char16_t* names;
    int32_t selected;  // 0: none
  } cases[] = {
      {50000436, u"女装", 50000436},  // the id wins over the names
      {991, u"", 0},                  // a retired category is not in the tree
      {0, u"女装 T恤", 16},
      {0, u"t恤", 162104},            // letter case does not count
      {0, u"休闲裤 男装", 162201},
      {0, u"童装", 0},
      {0, u"", 0},
  };
  // Names go through PreselectedNames first, as the dialog passes them. When several names match,
  // the node earliest in fill order wins: "女装 T恤" gives 16 at index 0 over 162104. "休闲裤 男装" gives
  // 162201 at index 4 over 30 at index 5.
  for (const auto& c : cases)
    EXPECT_EQ(IdAt(picker.FindPreselected(c.id, CCategoryPickerTree::PreselectedNames(c.names))), c.selected)
        << c.id << " " << U8(c.names);
}

TEST_F(CategoryPickerTreeTest, SearchFindsTheNextLeafBelowAndAfterTheSelection) {
  const struct {
    int32_t from;  // 0: no selection
    const char16_t* text;
    int32_t found;  // 0: not found
  } cases[] = {
      {0, u"T恤", 162104},
      {0, u"裤", 162201},
      {16, u"裤", 162201},         // below the selection
      {162104, u"T恤", 0},         // itself is not tested; later siblings only
      {50010850, u"休闲", 162201}, // a following sibling's subtree
      {30, u"T恤", 50000436},
      {0, u"t恤", 0},              // letter case counts
      {0, u"裤子", 0},             // a category with children is never found
      {0, u"旧", 0},               // nor a retired one
      {0, u"", 0},
  };
  // The search looks below the selection and through the selection's later siblings and their
  // subtrees, taking leaves only. From 162104, T恤 finds nothing: 50000436 sits under 30, outside
  // that range. From 50010850, 休闲 reaches 162201 in the next sibling 1629's subtree. With no
  // selection (-1) the whole tree is searched.
  for (const auto& c : cases)
    EXPECT_EQ(IdAt(picker.Search(c.from ? IndexOf(c.from) : -1, c.text)), c.found) << c.from << " " << U8(c.text);
}

// Either flag being true is enough; only both false disables OK.
TEST(CategoryOkTest, LeafOnlyPickersTakeOnlyLeaves) {
  EXPECT_TRUE(CategoryOkEnabled(true, false));
  EXPECT_TRUE(CategoryOkEnabled(false, true));
  EXPECT_FALSE(CategoryOkEnabled(false, false));
}

class CategorySelectTest : public ::testing::Test {
 protected:
  // The test application must exist before any widget is made.
  void SetUp() override { ui_test::TestApplication(); }
  // A filled picker over the fixture.
  std::unique_ptr<CCategorySelect> Open(std::unique_ptr<CCategorySelect> dialog) {
    // The source is called when Fill runs. It reads the fixture member, which outlives each dialog
    // because dialogs are locals of the test bodies.
    dialog->SetCategorySource([this] { return &fixture.root; });
    // The search's "not found" box goes to this recording prompt.
    dialog->SetPrompt(&prompt);
    // Fill must come after both setters, since it reads the source and applies the preselection;
    // tests check the current item straight after Open.
    dialog->Fill();
    return dialog;
  }
  // Buttons are found by object name, the command id in decimal.
  static QPushButton* Button(CCategorySelect& dialog, int id) {
    return dialog.findChild<QPushButton*>(QString::number(id));
  }
  // Walks a slash-separated path of item texts from the top level down, taking the first child
  // whose text matches at each level. It gives nullptr as soon as a step finds nothing.
  static QTreeWidgetItem* ItemNamed(CCategorySelect& dialog, const QString& path) {
    QTreeWidgetItem* item = nullptr;
    for (const QString& name : path.split(u'/')) {
      QTreeWidgetItem* next = nullptr;
      // With no item yet, the step searches the top-level items.
      const int count = item ? item->childCount() : dialog.Tree()->topLevelItemCount();
      for (int i = 0; i < count && !next; ++i) {
        QTreeWidgetItem* child = item ? item->child(i) : dialog.Tree()->topLevelItem(i);
        if (child->text(0) == name) next = child;
      }
      item = next;
      if (!item) break;
    }
    return item;
  }

  CategoryFixture fixture;
  linktest::RecordingPrompt prompt;
};

TEST_F(CategorySelectTest, ALeafOnlyPickerChoosesALeafAndItsPath) {
  // Empty names and id 0 give a leaf-only picker with nothing preselected, so OK starts disabled.
  auto dialog = Open(std::make_unique<CCategorySelect>(u"", 0));
  QPushButton* ok = Button(*dialog, pickers_ids::kOk);
  EXPECT_FALSE(ok->isEnabled());
  dialog->Tree()->setCurrentItem(ItemNamed(*dialog, QStringLiteral("女装/裤子")));
  EXPECT_FALSE(ok->isEnabled());
  // Accepting with a non-leaf current item leaves the result at 0, not Accepted.
  dialog->accept();
  EXPECT_EQ(dialog->result(), 0);
  dialog->Tree()->setCurrentItem(ItemNamed(*dialog, QStringLiteral("女装/裤子/休闲裤")));
  EXPECT_TRUE(ok->isEnabled());
  ok->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->CategoryId(), 162201);
  ASSERT_NE(dialog->ChosenNode(), nullptr);
  // The path joins the names from the top category down with ">>".
  EXPECT_EQ(U8(FormatCategoryPath(*dialog->ChosenNode())), "女装>>裤子>>休闲裤");
}

TEST_F(CategorySelectTest, ThePreselectionIsSelectedWhenTheTreeIsFilled) {
  // Id 50000436 wins over the name 女装 and is a leaf, so OK is enabled at once.
  auto byId = Open(std::make_unique<CCategorySelect>(u"女装", 50000436));
  ASSERT_NE(byId->Tree()->currentItem(), nullptr);
  EXPECT_EQ(byId->Tree()->currentItem(), ItemNamed(*byId, QStringLiteral("男装/T恤")));
  EXPECT_TRUE(Button(*byId, pickers_ids::kOk)->isEnabled());

  // The name selects 16, which has children, so OK stays disabled in this leaf-only picker.
  auto byName = Open(std::make_unique<CCategorySelect>(u"女装 T恤", 0));
  EXPECT_EQ(byName->Tree()->currentItem(), ItemNamed(*byName, QStringLiteral("女装")));
  EXPECT_FALSE(Button(*byName, pickers_ids::kOk)->isEnabled());
}

TEST_F(CategorySelectTest, AnyCategoryMayBeChosenWhereThePickerAllowsIt) {
  // The default constructor allows any category, so OK is enabled even on a non-leaf.
  auto dialog = Open(std::make_unique<CCategorySelect>());
  EXPECT_TRUE(Button(*dialog, pickers_ids::kOk)->isEnabled());
  dialog->Tree()->setCurrentItem(ItemNamed(*dialog, QStringLiteral("男装")));
  dialog->accept();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(dialog->CategoryId(), 30);
}

TEST_F(CategorySelectTest, TheSearchButtonSelectsTheNextMatchOrSaysThereIsNone) {
  auto dialog = Open(std::make_unique<CCategorySelect>(u"", 0));
  dialog->findChild<QLineEdit*>(QString::number(pickers_ids::kSearchText))->setText(QStringLiteral("T恤"));
  Button(*dialog, pickers_ids::kSearch)->click();
  EXPECT_EQ(dialog->Tree()->currentItem(), ItemNamed(*dialog, QStringLiteral("女装/T恤")));
  EXPECT_TRUE(prompt.Boxes().empty());
  // The second search starts from 162104 and finds no later T恤 within its range. The selection
  // stays, and exactly one box is shown, with an empty caption.
  Button(*dialog, pickers_ids::kSearch)->click();
  EXPECT_EQ(dialog->Tree()->currentItem(), ItemNamed(*dialog, QStringLiteral("女装/T恤")));
  ASSERT_EQ(prompt.Boxes().size(), 1u);
  EXPECT_EQ(U8(prompt.Boxes()[0].text), "指定的项目未找到！");
  EXPECT_EQ(prompt.Boxes()[0].caption, u"");
}

TEST_F(CategorySelectTest, WithoutATreeThePickerIsEmptyAndChoosesNothing) {
  auto dialog = std::make_unique<CCategorySelect>();
  // A source giving no tree leaves the picker empty; accepting is then refused.
  dialog->SetCategorySource([] { return nullptr; });
  dialog->Fill();
  EXPECT_EQ(dialog->Tree()->topLevelItemCount(), 0);
  dialog->accept();
  EXPECT_EQ(dialog->result(), 0);
  EXPECT_EQ(dialog->ChosenNode(), nullptr);
}

}  // namespace
