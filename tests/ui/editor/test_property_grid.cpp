// The item-property grid over the simulator's leaf category, its properties and values fetched
// through the real plug-in: the items it shows, a seeded item's properties read back, and the
// view's editors (a list that cascades at once, a line for a free text, check boxes), with the
// model checked by Qt's model tester.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "shared/service_records.h"
#include "tests/ui/editor/editor_test_support.h"
#include "tests/ui/ui_test_app.h"
#include "velqor/ui/editor/property_grid.h"
#include "velqor/ui/qt_text.h"

namespace editortest {
namespace {

class PropertyGridTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (HasFatalFailure()) return;
    grid = std::make_unique<CBrenquilPropertyGrid>(services.tbRes);
    tester = std::make_unique<QAbstractItemModelTester>(&grid->Model(),
                                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid->resize(400, 400);
    grid->show();
    grid->LoadCategory(linktest::kLeafCid);
  }
  void TearDown() override {
    tester.reset();
    grid.reset();
    EditorTest::TearDown();
  }

  QModelIndex Value(int row, const QModelIndex& parent = QModelIndex()) {
    return grid->Model().index(row, CPropertyGridModel::kValueColumn, parent);
  }
  QString Caption(int row, const QModelIndex& parent = QModelIndex()) {
    return grid->Model().index(row, CPropertyGridModel::kCaptionColumn, parent).data().toString();
  }

  std::unique_ptr<CBrenquilPropertyGrid> grid;
  std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(PropertyGridTest, TheLeafCategoryShowsItsItemPropertiesKeyPropertiesFirst) {
  ASSERT_EQ(grid->Model().rowCount(), 3);
  EXPECT_EQ(Caption(0), QStringLiteral("品牌*"));
  EXPECT_EQ(grid->Model().index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(Caption(1), QStringLiteral("货号"));
  EXPECT_EQ(Caption(2), QStringLiteral("风格"));
  const QModelIndex styles = grid->Model().index(2, 0);
  ASSERT_EQ(grid->Model().rowCount(styles), 4);
  EXPECT_EQ(grid->Model().index(0, 0, styles).data().toString(), QStringLiteral("通勤"));
  EXPECT_TRUE(grid->isExpanded(styles));
  EXPECT_EQ(grid->KeyCount(), 1);
  // The brand's list: the empty entry, the three brands and "其它".
  EXPECT_EQ(Value(0).data(CPropertyGridModel::kEntriesRole).toStringList(),
            (QStringList{QString(), QStringLiteral("云裳"), QStringLiteral("墨尚"), QStringLiteral("简织"),
                         QStringLiteral("其它")}));
}

TEST_F(PropertyGridTest, ASeededItemsPropertiesReadBackWithoutTheSalePropertiesPairs) {
  LogInSeller();
  CTOPItem item;
  ASSERT_EQ(linktest::Hex(link.GetItem(nullptr, u"", T(std::to_string(kFirstItem)), item)), linktest::Hex(0));
  grid->ApplyProps(item.props);
  grid->ApplyInputValues(item.input_pids, item.input_str);
  // Colour and size pairs belong to the SKU page.
  EXPECT_EQ(U8(grid->GetProps()), "20000:3275069;21921:3301001;20663:3267959;");
  EXPECT_EQ(grid->GetInputValues(true), item.input_pids);
  EXPECT_EQ(grid->GetInputValues(false), item.input_str);
  EXPECT_EQ(U8(grid->GetKeyProps()), "20000:3275069;21921:3301001;");
}

TEST_F(PropertyGridTest, AChoiceInTheListCascadesAtOnceAndItsChildShows) {
  grid->edit(Value(0));
  auto* list = grid->viewport()->findChild<QComboBox*>();
  ASSERT_NE(list, nullptr);
  list->setCurrentIndex(1);  // 云裳
  Q_EMIT list->activated(1);
  ui_test::PumpUntil([&] { return grid->Model().rowCount(grid->Model().index(0, 0)) == 1; });
  const QModelIndex brand = grid->Model().index(0, 0);
  ASSERT_EQ(grid->Model().rowCount(brand), 1);
  EXPECT_EQ(Caption(0, brand), QStringLiteral("系列*"));
  EXPECT_TRUE(grid->isExpanded(brand));
  EXPECT_EQ(U8(grid->GetProps()), "20000:3275069;");

  // "其它" of the brand: a line for the brand's own name.
  ASSERT_TRUE(grid->Model().setData(Value(0), 4));
  ASSERT_EQ(grid->Model().rowCount(brand), 1);
  grid->edit(Value(0, brand));
  auto* line = grid->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  line->setText(QStringLiteral("自创品牌"));
  QTest::keyClick(line, Qt::Key_Return);
  // The delegate commits from the event loop.
  ui_test::PumpUntil([&] { return U8(grid->GetInputValues(false)) == "自创品牌"; });
  EXPECT_EQ(U8(grid->GetProps()), "20000:2147483647;");
  EXPECT_EQ(grid->GetInputValues(true), u"20000");
  EXPECT_EQ(U8(grid->GetInputValues(false)), "自创品牌");
}

TEST_F(PropertyGridTest, WhileEditingIsOffNothingCanBeChanged) {
  const QModelIndex sweet = grid->Model().index(2, 0, grid->Model().index(2, 0));
  EXPECT_TRUE(grid->Model().setData(sweet, Qt::Checked, Qt::CheckStateRole));
  grid->SetEditingEnabled(false);
  EXPECT_FALSE(grid->Model().flags(Value(0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(grid->Model().setData(Value(0), 1));
  EXPECT_FALSE(grid->Model().setData(sweet, Qt::Unchecked, Qt::CheckStateRole));
  grid->edit(Value(0));
  EXPECT_EQ(grid->viewport()->findChild<QComboBox*>(), nullptr);
  EXPECT_EQ(U8(grid->GetProps()), "20663:3267961;");
}

}  // namespace
}  // namespace editortest
