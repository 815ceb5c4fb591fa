// The editable list: edit boxes open on a click into an editable column and only while editing
// is on, an edit ends in the cell and is told to the owner, Escape leaves the cell as it was, and
// check boxes change only while editing is on.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "tests/ui/ui_test_app.h"
#include "velqor/ui/editor/edit_list_ctrl.h"

namespace editortest {
namespace {

class EditListTest : public ::testing::Test {
 protected:
  EditListTest() : app((ui_test::TestApplication(), 0)) {}

  void SetUp() override {
    list.SetColumns({{QStringLiteral("名称"), 80}, {QStringLiteral("自定义名称"), 160}});
    list.Model().AddEditableColumn(1);
    list.Model().SetCheckBoxes(true);
    list.Model().AddRow({QStringLiteral("白色"), QString()});
    list.Model().AddRow({QStringLiteral("黑色"), QStringLiteral("墨黑")});
    list.resize(400, 200);
    list.show();
  }

  void Click(int row, int column) {
    const QRect cell = list.visualRect(list.Model().index(row, column));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  }

  QLineEdit* OpenEditor() { return list.viewport()->findChild<QLineEdit*>(); }

  int app;  // the application exists before the list
  CEditListCtrl list;
  QAbstractItemModelTester tester{&list.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(EditListTest, WithEditingOffNoEditBoxOpensAndNoBoxTicks) {
  QSignalSpy clicks(&list, &CEditListCtrl::RowClicked);
  Click(0, 1);
  EXPECT_EQ(OpenEditor(), nullptr);
  EXPECT_FALSE(list.Model().setData(list.Model().index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_FALSE(list.Model().IsChecked(0));
  ASSERT_EQ(clicks.count(), 1);
  EXPECT_EQ(clicks.at(0).at(0).toInt(), 0);
  EXPECT_EQ(clicks.at(0).at(1).toInt(), 1);
}

TEST_F(EditListTest, AClickOnAnEditableCellOpensItsBoxAndTheTextEndsInTheCell) {
  list.SetEditingEnabled(true);
  QSignalSpy edits(&list.Model(), &CEditListModel::CellEdited);
  Click(1, 1);
  QLineEdit* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), QStringLiteral("墨黑"));
  editor->setText(QStringLiteral("炭黑"));
  QTest::keyClick(editor, Qt::Key_Return);
  // The delegate commits from the event loop.
  ui_test::PumpUntil([&] { return list.Model().CellText(1, 1) == QStringLiteral("炭黑"); });
  EXPECT_EQ(list.Model().CellText(1, 1), QStringLiteral("炭黑"));
  ASSERT_EQ(edits.count(), 1);
  EXPECT_EQ(edits.at(0).at(0).toInt(), 1);
  EXPECT_EQ(edits.at(0).at(1).toInt(), 1);
  EXPECT_EQ(edits.at(0).at(2).toString(), QStringLiteral("炭黑"));
}

TEST_F(EditListTest, AClickOnAColumnThatIsNotEditableSelectsTheRowWithoutABox) {
  list.SetEditingEnabled(true);
  Click(1, 0);
  EXPECT_EQ(OpenEditor(), nullptr);
  EXPECT_EQ(list.currentIndex().row(), 1);
  EXPECT_EQ(list.ClickedRow(), 1);
}

TEST_F(EditListTest, EscapeLeavesTheCellAsItWasAndTellsNobody) {
  list.SetEditingEnabled(true);
  QSignalSpy edits(&list.Model(), &CEditListModel::CellEdited);
  Click(1, 1);
  QLineEdit* editor = OpenEditor();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("不要"));
  QTest::keyClick(editor, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(list.Model().CellText(1, 1), QStringLiteral("墨黑"));
  EXPECT_EQ(edits.count(), 0);
}

TEST_F(EditListTest, WithEditingOnATickIsKeptAndToldToTheOwner) {
  list.SetEditingEnabled(true);
  QSignalSpy ticks(&list.Model(), &CEditListModel::CheckToggled);
  EXPECT_TRUE(list.Model().setData(list.Model().index(1, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(list.Model().IsChecked(1));
  ASSERT_EQ(ticks.count(), 1);
  EXPECT_EQ(ticks.at(0).at(0).toInt(), 1);
  EXPECT_TRUE(ticks.at(0).at(1).toBool());
  // Ticks the owner sets are not the user's: nothing is told.
  list.Model().SetChecked(0, true);
  EXPECT_EQ(ticks.count(), 1);
}

}  // namespace
}  // namespace editortest
