#pragma once
// The item-property grid's items as a Qt model: column 0 the caption (red for a required
// property; a value's check box for a multiple choice), column 1 the value (a single choice's
// entry, a free text). The model follows the items' cascades and chains row by row, so an open
// editor stays where it is while the rows below its item change.
#include <QAbstractItemModel>

#include "velqor/ui/editor/property_grid_items.h"

class CPropertyGridModel final : public QAbstractItemModel, private IPropertyGridObserver {
  Q_OBJECT

 public:
  enum Column { kCaptionColumn = 0, kValueColumn = 1, kColumnCount = 2 };
  // The item's kind (CCustomPropertyGridItem::Kind) and a single choice's entry texts.
  static constexpr int kKindRole = Qt::UserRole + 1;
  static constexpr int kEntriesRole = Qt::UserRole + 2;

  // The model watches the items until it is destroyed.
  explicit CPropertyGridModel(CPropertyGridItems& items, QObject* parent = nullptr);
  ~CPropertyGridModel() override;

  // While editing is off, no value can be changed: nothing is editable or checkable.
  void SetEditingEnabled(bool enabled);
  bool EditingEnabled() const { return editing_; }

  CCustomPropertyGridItem* ItemOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const CCustomPropertyGridItem* item, int column = kCaptionColumn) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void BeginReset() override { beginResetModel(); }
  void EndReset() override { endResetModel(); }
  void BeginRemoveChildren(CCustomPropertyGridItem* parent, int first, int last) override;
  void EndRemoveChildren() override { endRemoveRows(); }
  void BeginAddChild(CCustomPropertyGridItem* parent, int row) override;
  void EndAddChild() override { endInsertRows(); }
  void ItemChanged(CCustomPropertyGridItem* item) override;

  const CCustomPropertyGridItem::ItemList& ChildrenOf(const QModelIndex& parent) const;

  CPropertyGridItems& items_;
  bool editing_ = true;
};
