/*
 * Makes the editor for a grid cell from the kind the model reports under kKindRole, loads it from
 * the cell's EditRole value and writes it back only when it differs. For a single choice the
 * editor is a combo box and EditRole is the entry's index. A free text gets a line edit, and other
 * kinds fall to the default editor.
 */
#include "velqor/ui/editor/property_grid_delegate.h"

#include <QComboBox>
#include <QLineEdit>

#include "velqor/ui/editor/property_grid_model.h"
#include "velqor/ui/editor/property_items.h"

QWidget* CPropertyGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
  switch (index.data(CPropertyGridModel::kKindRole).toInt()) {
    case CCustomPropertyGridItem::kSingleChoice: {
      auto* list = new QComboBox(parent);
      list->addItems(index.data(CPropertyGridModel::kEntriesRole).toStringList());
      // A choice cascades at once: the items it brings show while the list closes.
      connect(list, &QComboBox::activated, this, [this, list] {
        Q_EMIT const_cast<CPropertyGridDelegate*>(this)->commitData(list);
        Q_EMIT const_cast<CPropertyGridDelegate*>(this)->closeEditor(list);
      });
      return list;
    }
    case CCustomPropertyGridItem::kInput: return new QLineEdit(parent);
    default: return QStyledItemDelegate::createEditor(parent, option, index);
  }
}

void CPropertyGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* list = qobject_cast<QComboBox*>(editor)) {
    list->setCurrentIndex(index.data(Qt::EditRole).toInt());
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(index.data(Qt::EditRole).toString());
  } else {
    QStyledItemDelegate::setEditorData(editor, index);
  }
}

void CPropertyGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* list = qobject_cast<QComboBox*>(editor)) {
    // Comparing first keeps an unchanged value away from setData. Select or a chained SetValueText
    // would otherwise drop and rebuild the item's child rows.
    if (list->currentIndex() != index.data(Qt::EditRole).toInt()) model->setData(index, list->currentIndex());
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    if (line->text() != index.data(Qt::EditRole).toString()) model->setData(index, line->text());
  } else {
    QStyledItemDelegate::setModelData(editor, model, index);
  }
}
