// The report models: batches applied in order and signalled in bulk, sorting in the model that
// keeps the selection, the cells' roles, the checks, and the task view's rows.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPaintEvent>
#include <QSignalSpy>

#include "tests/ui/ui_test_app.h"
#include "velqor/store/goods_fields.h"
#include "velqor/ui/widgets/report_view.h"
#include "velqor/ui/workspace/auto_task_model.h"
#include "velqor/ui/workspace/goods_list_model.h"

namespace {

// Keys only stand for records; the models never follow them.
const void* Key(int i) {
  static char keys[1000];
  return &keys[i];
}

std::vector<ReportColumn> Columns() {
  return {ReportColumn{kCheckColumnId, {}, 20}, ReportColumn{kFieldNumIid, QStringLiteral("ID"), 110},
          ReportColumn{kFieldTitle, QStringLiteral("名称"), 240}, ReportColumn{kFieldPrice, QStringLiteral("价格"), 70},
          ReportColumn{kFieldNum, QStringLiteral("数量"), 60}};
}

GoodsRowData Data(const QString& title, const QString& price = QStringLiteral("1.00"), int state = 1, bool onMarket = false) {
  GoodsRowData data;
  data.uploadState = state;
  data.onMarketplace = onMarket;
  const tstring titleText = title.toStdU16String();
  data.texts = CGoodsRowTexts(titleText, {u"", titleText, price.toStdU16String(), u"3"}, 1);
  return data;
}

GoodsRowChange Change(GoodsRowChange::Kind kind, int key, const QString& title = {}, int newKey = -1) {
  return GoodsRowChange{kind, Key(key), newKey >= 0 ? Key(newKey) : nullptr, Data(title)};
}

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_test::TestApplication();
    model.SetColumns(Columns());
    tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  }
  void Fill(int count) {
    std::vector<CGoodsListModel::Row> rows;
    for (int i = 0; i < count; ++i) rows.push_back({Key(i), Data(QString::number(i)), Qt::Unchecked});
    model.Reset(std::move(rows));
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int row = 0; row < model.rowCount(); ++row) titles.push_back(model.RowAt(row).data.Title().toString().toStdString());
    return titles;
  }
  void Apply(std::vector<GoodsRowChange> changes) { model.Apply(changes); }

  CGoodsListModel model;
  std::unique_ptr<QAbstractItemModelTester> tester;
};

using Kind = GoodsRowChange::Kind;

TEST_F(ModelTest, ABurstOfAdditionsIsOneInsertion) {
  Fill(2);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  std::vector<GoodsRowChange> changes;
  for (int i = 2; i < 102; ++i) changes.push_back(Change(Kind::kUpsert, i, QString::number(i)));
  Apply(std::move(changes));
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 2);
  EXPECT_EQ(inserted[0][2].toInt(), 101);
  EXPECT_EQ(model.rowCount(), 102);
  EXPECT_EQ(model.RowOf(Key(50)), 50);
}

TEST_F(ModelTest, UpdatesAreSignalledAsSpans) {
  Fill(20);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  Apply({Change(Kind::kUpdate, 3, "a"), Change(Kind::kUpdate, 5, "b"), Change(Kind::kUpdate, 4, "c"),
         Change(Kind::kUpdate, 10, "d"), Change(Kind::kUpdate, 99, "not shown")});
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 3);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 5);
  EXPECT_EQ(changed[1][0].toModelIndex().row(), 10);
  EXPECT_EQ(model.rowCount(), 20) << "an update adds no row";
  EXPECT_EQ(model.RowAt(4).data.Title().toString().toStdString(), "c");

  // Rows here and there over a long list (fewer than half of them): one signal from the first to
  // the last, not one a row.
  Fill(300);
  changed.clear();
  std::vector<GoodsRowChange> scattered;
  for (int i = 10; i < 210; i += 2) scattered.push_back(Change(Kind::kUpdate, i, "scattered"));
  Apply(std::move(scattered));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 10);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 208);
}

TEST_F(ModelTest, RemovalsGoFromTheEndOrInOneLayoutChangeWhenMany) {
  Fill(200);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
  Apply({Change(Kind::kRemove, 1), Change(Kind::kRemove, 2), Change(Kind::kRemove, 10)});
  ASSERT_EQ(removed.count(), 2);
  EXPECT_EQ(removed[0][1].toInt(), 10) << "the later span goes first";
  EXPECT_EQ(removed[1][1].toInt(), 1);
  EXPECT_EQ(layout.count(), 0);
  EXPECT_EQ(model.rowCount(), 197);

  // Every other row: too many spans for one signal each. The current row keeps its record.
  const QPersistentModelIndex kept(model.index(model.RowOf(Key(101)), 2));
  const QPersistentModelIndex gone(model.index(model.RowOf(Key(100)), 2));
  std::vector<GoodsRowChange> changes;
  for (int i = 0; i < 200; i += 2) changes.push_back(Change(Kind::kRemove, i));
  removed.clear();
  Apply(std::move(changes));
  EXPECT_EQ(removed.count(), 0);
  EXPECT_EQ(layout.count(), 1);
  EXPECT_EQ(model.rowCount(), 99);  // 2 and 10 were gone already
  EXPECT_EQ(kept.data().toString().toStdString(), "101");
  EXPECT_FALSE(gone.isValid());
  EXPECT_EQ(model.RowOf(Key(101)), kept.row());
}

TEST_F(ModelTest, ABatchTakesEffectInItsOrder) {
  Fill(3);
  model.SetChecked(1, true);
  Apply({
      // A freed record's address used again: its old row goes and the new record's comes at the end.
      Change(Kind::kRemove, 0), Change(Kind::kUpsert, 0, "again"),
      // A row handed to the record that replaces it keeps its place and its check.
      Change(Kind::kRekey, 1, "replaced", 5),
      // An addition changed and then removed within the batch never shows.
      Change(Kind::kUpsert, 6, "six"), Change(Kind::kUpsert, 6, "six twice"), Change(Kind::kUpsert, 7, "seven"),
      Change(Kind::kRemove, 7),
      // A replacement of a record without a row does nothing.
      Change(Kind::kRekey, 8, "eight", 9),
  });
  EXPECT_EQ(Titles(), (std::vector<std::string>{"replaced", "2", "again", "six twice"}));
  EXPECT_EQ(model.RowOf(Key(5)), 0);
  EXPECT_EQ(model.RowAt(0).check, Qt::Checked);
  EXPECT_EQ(model.RowOf(Key(1)), -1);
  EXPECT_EQ(model.RowAt(2).check, Qt::Unchecked);
  EXPECT_FALSE(model.Contains(Key(9)));

  // A replacement onto a record that has its own row leaves one row for it.
  Apply({Change(Kind::kRekey, 5, "merged", 2)});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"merged", "again", "six twice"}));
}

TEST_F(ModelTest, SortingIsNumericStableAndKeepsTheCurrentRow) {
  model.Reset({{Key(0), Data("a", "100.00"), Qt::Unchecked},
               {Key(1), Data("b", "20.50"), Qt::Unchecked},
               {Key(2), Data("c", "9"), Qt::Unchecked},
               {Key(3), Data("d", "20.50"), Qt::Unchecked},
               {Key(4), Data("e", ""), Qt::Unchecked}});
  const QPersistentModelIndex current(model.index(0, 2));
  model.sort(3, Qt::AscendingOrder);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"e", "c", "b", "d", "a"}));
  EXPECT_EQ(current.row(), 4);
  model.sort(3, Qt::DescendingOrder);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "b", "d", "c", "e"}));
  EXPECT_EQ(model.data(model.index(0, 3), CReportModel::kSortRole).toDouble(), 100.0);

  // Rows added or changed in a sorted report take their place in the order.
  Apply({GoodsRowChange{Kind::kUpsert, Key(5), nullptr, Data("f", "50")},
         GoodsRowChange{Kind::kUpsert, Key(6), nullptr, Data("g", "1000")}});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"g", "a", "f", "b", "d", "c", "e"}));
  Apply({GoodsRowChange{Kind::kUpdate, Key(4), nullptr, Data("e", "75")}});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"g", "a", "e", "f", "b", "d", "c"}));
  EXPECT_EQ(current.data().toString().toStdString(), "a");

  // A row changed twice in one batch (here most of the rows) moves once and stays one row.
  model.Reset({{Key(0), Data("x", "1"), Qt::Unchecked}, {Key(1), Data("y", "2"), Qt::Unchecked}});
  model.sort(3, Qt::AscendingOrder);
  Apply({GoodsRowChange{Kind::kUpdate, Key(0), nullptr, Data("x", "5")},
         GoodsRowChange{Kind::kUpsert, Key(0), nullptr, Data("x", "7")}});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(model.RowOf(Key(0)), 1);

  // The icon column sorts by the marketplace mark.
  model.Reset({{Key(0), Data("local"), Qt::Unchecked}, {Key(1), Data("market", "1", 4, true), Qt::Unchecked}});
  model.sort(1, Qt::DescendingOrder);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"market", "local"}));
}

// A row added to a sorted report is inserted at its place, and a changed row whose key keeps its
// place stays: no layout change, which would make a view save and restore a big selection index
// by index. A row whose key leaves its place still moves.
TEST_F(ModelTest, AFewRowsComeIntoASortedReportAtTheirPlaces) {
  std::vector<CGoodsListModel::Row> rows;
  for (int i = 0; i < 100; ++i) rows.push_back({Key(i), Data(QString::number(i), QString::number(99 - i)), Qt::Unchecked});
  model.Reset(std::move(rows));
  model.sort(3, Qt::DescendingOrder);  // the rows' own order: 99 down to 0
  QItemSelectionModel selection(&model);
  selection.select(QItemSelection(model.index(0, 0), model.index(99, model.columnCount() - 1)), QItemSelectionModel::Select);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);

  Apply({GoodsRowChange{Kind::kUpsert, Key(200), nullptr, Data("new", "49.5")},
         GoodsRowChange{Kind::kUpsert, Key(201), nullptr, Data("new twin", "49.5")}});
  EXPECT_EQ(layout.count(), 0);
  ASSERT_EQ(inserted.count(), 2);
  EXPECT_EQ(inserted[0][1].toInt(), 50);
  EXPECT_EQ(model.RowOf(Key(200)), 50);
  EXPECT_EQ(model.RowOf(Key(201)), 51) << "a row with the same key goes after the one there";
  EXPECT_EQ(model.RowOf(Key(50)), 52);
  EXPECT_EQ(selection.selectedRows().size(), 100) << "the rows selected stay selected, the new ones are not";
  EXPECT_FALSE(selection.isRowSelected(50, {}));
  EXPECT_TRUE(selection.isRowSelected(52, {}));

  // A new title, the same price: the row stays.
  Apply({GoodsRowChange{Kind::kUpdate, Key(10), nullptr, Data("ten", "89")}});
  EXPECT_EQ(layout.count(), 0);
  EXPECT_EQ(model.RowOf(Key(10)), 10);
  EXPECT_EQ(model.RowAt(10).data.Title().toString().toStdString(), "ten");
  // A new price: the row moves to it.
  Apply({GoodsRowChange{Kind::kUpdate, Key(10), nullptr, Data("ten", "-1")}});
  EXPECT_EQ(layout.count(), 1);
  EXPECT_EQ(model.RowOf(Key(10)), model.rowCount() - 1);
  for (int row = 1; row < model.rowCount(); ++row)
    EXPECT_GE(model.data(model.index(row - 1, 3), CReportModel::kSortRole).toDouble(),
              model.data(model.index(row, 3), CReportModel::kSortRole).toDouble());
}

// Titles that start alike are ordered by their UTF-16 units as a whole, a shorter one first,
// whatever part of them is shared and wherever they first differ.
TEST_F(ModelTest, TextsSortByAllTheirUnitsWhateverPrefixTheyShare) {
  const QString shared = QStringLiteral("2012春装新款 雪纺连衣裙 第");
  const std::vector<QString> titles = {
      shared + QStringLiteral("12号"),         shared + QStringLiteral("1号"),   shared + QStringLiteral("1"),
      shared + QStringLiteral("1号 包邮 A"),   shared + QStringLiteral("1号 包邮 B"), shared,
      shared + QChar(u'\0'),                  shared + QStringLiteral("1号 包邮"),  shared + QStringLiteral("12号 包"),
      shared + QStringLiteral("\U0001F600"),   shared + QStringLiteral("\uFFFF"),  shared + QStringLiteral("9"),
  };
  std::vector<CGoodsListModel::Row> rows;
  for (size_t i = 0; i < titles.size(); ++i) rows.push_back({Key(int(i)), Data(titles[i]), Qt::Unchecked});
  model.Reset(std::move(rows));
  std::vector<QString> expected = titles;
  std::sort(expected.begin(), expected.end(),
            [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
  const auto shown = [&] {
    std::vector<QString> texts;
    for (int row = 0; row < model.rowCount(); ++row) texts.push_back(model.RowAt(row).data.Title().toString());
    return texts;
  };
  model.sort(2, Qt::AscendingOrder);
  EXPECT_EQ(shown(), expected);
  model.sort(2, Qt::DescendingOrder);
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(shown(), expected);
}

TEST_F(ModelTest, CellsShowTheirTextColourIconAndCheck) {
  model.Reset({{Key(0), Data("synced", "1", 5, true), Qt::Unchecked}, {Key(1), Data("failed", "1", 8), Qt::Unchecked}});
  const QColor blue = ColorFromColorRef(0xFF0000);
  const QColor red = ColorFromColorRef(0x0000FF);
  EXPECT_EQ(blue, QColor(0, 0, 255));
  EXPECT_EQ(red, QColor(255, 0, 0));
  EXPECT_EQ(model.data(model.index(0, 2), Qt::ForegroundRole).value<QColor>(), blue);
  EXPECT_EQ(model.data(model.index(1, 3), Qt::ForegroundRole).value<QColor>(), red);
  EXPECT_FALSE(model.data(model.index(1, 4), Qt::ForegroundRole).isValid()) << "numbers keep the default colour";
  EXPECT_FALSE(model.data(model.index(0, 1), Qt::DisplayRole).isValid()) << "the id column shows only the mark";
  EXPECT_FALSE(model.data(model.index(0, 1), Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_FALSE(model.data(model.index(1, 1), Qt::DecorationRole).isValid());
  EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsUserCheckable);
  EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "价格");

  EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(model.CheckedKeys(), std::vector<const void*>{Key(1)});
  model.InvertChecks();
  EXPECT_EQ(model.CheckedKeys(), std::vector<const void*>{Key(0)});
  model.CheckAll();
  EXPECT_EQ(model.CheckedKeys(), (std::vector<const void*>{Key(0), Key(1)}));
  model.ToggleChecks({1, 7});
  EXPECT_EQ(model.CheckedKeys(), std::vector<const void*>{Key(0)});
}

TEST_F(ModelTest, TogglingTheChecksOfABigSelectionSignalsOneSpanARun) {
  Fill(1000);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  std::vector<int> selected;
  for (int row = 0; row < 1000; ++row)
    if (row < 400 || row >= 600) selected.push_back(row);
  model.ToggleChecks(selected);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 399);
  EXPECT_EQ(changed[1][0].toModelIndex().row(), 600);
  EXPECT_EQ(changed[1][1].toModelIndex().row(), 999);
  EXPECT_EQ(model.CheckedKeys().size(), 800u);
}

// What a report's viewport is asked to paint.
class PaintedArea final : public QObject {
 public:
  QRegion region;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// A change of many rows at once (a big list's texts filled in a slice) redraws the rows on screen,
// wherever the list is scrolled, and nothing when none of its rows is on screen.
TEST_F(ModelTest, AChangeOfManyRowsRedrawsTheRowsOnScreen) {
  Fill(1000);
  CReportView view(0);
  view.setModel(&model);
  view.resize(400, 300);
  view.show();
  view.scrollTo(model.index(500, 0), QAbstractItemView::PositionAtTop);
  ASSERT_TRUE(ui_test::PumpUntil([&] { return view.indexAt(QPoint(1, 1)).row() == 500; }));
  PaintedArea painted;
  view.viewport()->installEventFilter(&painted);
  const QRect firstShown = view.visualRect(model.index(500, 2));
  const QRect lastShown = view.visualRect(view.indexAt(QPoint(1, view.viewport()->height() - 1)).siblingAtColumn(2));
  ASSERT_TRUE(lastShown.isValid());
  const auto changeRows = [&](int first, int last, const QString& title) {
    std::vector<GoodsRowChange> changes;
    for (int i = first; i <= last; ++i) changes.push_back(Change(Kind::kUpdate, i, title));
    painted.region = QRegion();
    Apply(std::move(changes));
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
  };

  changeRows(0, 999, QStringLiteral("all"));
  EXPECT_TRUE(painted.region.contains(firstShown)) << "the first row on screen was not redrawn";
  EXPECT_TRUE(painted.region.contains(lastShown)) << "the last row on screen was not redrawn";
  changeRows(450, 520, QStringLiteral("some"));
  EXPECT_TRUE(painted.region.contains(firstShown)) << "a span that begins above the screen";
  changeRows(100, 300, QStringLiteral("above"));
  EXPECT_TRUE(painted.region.isEmpty()) << "rows off screen were redrawn";
  EXPECT_EQ(model.RowAt(500).data.Title().toString().toStdString(), "some");
}

TEST(AutoTaskModel, TasksAreReplacedAndRedrawnByTheirKeys) {
  ui_test::TestApplication();
  CAutoTaskModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  AutoTaskRowData first;
  first.cells = {QStringLiteral("裙子"), QStringLiteral("2012-02-25 12:30:30"), QStringLiteral("自动上架禁用"),
                 QStringLiteral("2012-02-25 12:30:30 等待推荐")};
  AutoTaskRowData second = first;
  second.cells[0] = QStringLiteral("外套");
  model.Reset({{Key(1), first}, {Key(2), second}});
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString().toStdString(), "2012-02-25 12:30:30 等待推荐")
      << "the third column is the shop window's";
  EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString().toStdString(), "自动上架禁用");
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  second.cells[2] = QStringLiteral("2012-02-25 12:30:30 已上架成功");
  model.UpdateRow(Key(2), second);
  model.UpdateRow(Key(3), second);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(model.data(model.index(1, 3), Qt::DisplayRole).toString().toStdString(), "2012-02-25 12:30:30 已上架成功");
  model.sort(0, Qt::AscendingOrder);
  EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString().toStdString(), "外套");
  model.Reset({});
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
