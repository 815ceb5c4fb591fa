#pragma once
// The item-property grid's editors, one per kind of item: a drop-down list of a single choice's
// entries, which takes the choice as soon as it is made, and a line for a free text.
#include <QStyledItemDelegate>

class CPropertyGridDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
