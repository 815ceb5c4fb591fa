#pragma once
// The collect dialog's list: every reference the listing fetched ("listed", owned here), and the
// rows that show some of them (all of them, or those the title filter keeps), each with its check
// box, created unchecked. No widget per row: one view over this model.
#include <QAbstractTableModel>
#include <memory>
#include <vector>

#include "shared/tstring.h"
#include "velqor/link/goods_item.h"

// The report's columns, in the order they show.
struct CollectColumn {
  int id;
  const char16_t* title;
  int width;
};
inline constexpr int kCollectColumnCheck = 1000;
inline constexpr int kCollectColumnTitle = 1001;
inline constexpr int kCollectColumnNick = 1002;  // in the column table, never shown
inline constexpr int kCollectColumnPrice = 1003;
inline constexpr int kCollectColumnVolume = 1004;
inline constexpr CollectColumn kCollectColumns[] = {
    {kCollectColumnCheck, u"", 30},
    {kCollectColumnTitle, u"宝贝标题", 420},
    {kCollectColumnPrice, u"价格", 60},
    {kCollectColumnVolume, u"最近销售量", 60},
};
inline constexpr char16_t kCollectEmptyText[] = u"没有可以显示的商品";

// The text of a reference in a column: title, seller nick, price, sales volume; other columns
// (the check box among them) have none.
tstring CollectCellText(const tag_GoodsItem& item, int columnId);

class CCollectModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit CCollectModel(QObject* parent = nullptr);
  ~CCollectModel() override;

  // A page of the listing: its references join the listed ones and get rows, in one insertion.
  void AddPage(std::vector<tag_GoodsItem> page);
  // Every listed reference freed, every row gone.
  void Clear();
  // The rows rebuilt from the listed references in order: those whose title contains the
  // keyword (upper case on both sides), or all for an empty keyword. The listed ones stay.
  void Filter(tstring_view keyword);
  void CheckAll();
  void InvertChecks();
  // The references of the checked rows, in row order, moved out of the listed ones (the rows
  // are rebuilt from what is left). Empty when no row is checked.
  std::vector<tag_GoodsItem> TakeChecked();

  size_t ListedCount() const { return listed_.size(); }
  const tag_GoodsItem& Listed(size_t index) const { return *listed_[index]; }
  const tag_GoodsItem& RowItem(int row) const { return *rows_[static_cast<size_t>(row)].item; }
  bool IsChecked(int row) const { return rows_[static_cast<size_t>(row)].checked; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct Row {
    tag_GoodsItem* item;  // one of the listed
    bool checked = false;
  };
  void RebuildRows(tstring_view keyword);

  std::vector<std::unique_ptr<tag_GoodsItem>> listed_;
  std::vector<Row> rows_;
};
