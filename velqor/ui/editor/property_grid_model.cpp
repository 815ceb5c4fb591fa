/*
 * Exposes the item tree as a two-column Qt model. Every index carries its item's pointer in
 * internalPointer, so index, parent and data read the tree directly. The model registers itself as
 * the items' observer on construction and unregisters in its destructor. The items call back to
 * bracket resets, child removals and additions and to report changes, which the model turns into
 * the matching begin/end row calls and dataChanged. An editing flag gates flags(), and setData
 * routes an edit to Select, SetChecked or SetValueText.
 */
#include "velqor/ui/editor/property_grid_model.h"

#include <QColor>
#include <QStringList>

#include "velqor/ui/qt_text.h"

CPropertyGridModel::CPropertyGridModel(CPropertyGridItems& items, QObject* parent)
    : QAbstractItemModel(parent), items_(items) {
  items_.SetObserver(this);
}

CPropertyGridModel::~CPropertyGridModel() { items_.SetObserver(nullptr); }

void CPropertyGridModel::SetEditingEnabled(bool enabled) {
  if (editing_ == enabled) return;
  // Only the flags change; views read them again on a layout change.
  Q_EMIT layoutAboutToBeChanged();
  editing_ = enabled;
  Q_EMIT layoutChanged();
}

CCustomPropertyGridItem* CPropertyGridModel::ItemOf(const QModelIndex& index) const {
  // Indexes with an item are made only by createIndex with that item's pointer, so the cast back
  // holds as long as the item lives.
  return index.isValid() ? static_cast<CCustomPropertyGridItem*>(index.internalPointer()) : nullptr;
}

QModelIndex CPropertyGridModel::IndexOf(const CCustomPropertyGridItem* item, int column) const {
  // The row comes from a scan of the siblings, so this costs linear time. An item not in the tree,
  // or null, gives an invalid index, which is also the root.
  const int row = items_.RowOf(item);
  if (row < 0) return {};
  return createIndex(row, column, const_cast<CCustomPropertyGridItem*>(item));
}

const CCustomPropertyGridItem::ItemList& CPropertyGridModel::ChildrenOf(const QModelIndex& parent) const {
  const CCustomPropertyGridItem* item = ItemOf(parent);
  return item ? item->Children() : items_.Items();
}

QModelIndex CPropertyGridModel::index(int row, int column, const QModelIndex& parent) const {
  // Only column 0 has children, as the rowCount check below also requires.
  if (column < 0 || column >= kColumnCount || (parent.isValid() && parent.column() != 0)) return {};
  const auto& children = ChildrenOf(parent);
  if (row < 0 || static_cast<size_t>(row) >= children.size()) return {};
  return createIndex(row, column, children[static_cast<size_t>(row)].get());
}

QModelIndex CPropertyGridModel::parent(const QModelIndex& child) const {
  const CCustomPropertyGridItem* item = ItemOf(child);
  // A top-level item's parent is the invisible root.
  return item && item->Parent() ? IndexOf(item->Parent()) : QModelIndex();
}

int CPropertyGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  return static_cast<int>(ChildrenOf(parent).size());
}

int CPropertyGridModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QVariant CPropertyGridModel::data(const QModelIndex& index, int role) const {
  const CCustomPropertyGridItem* item = ItemOf(index);
  if (!item) return {};
  const int kind = item->GetKind();
  // kKindRole answers in either column, so the delegate can read it from the value cell it edits.
  if (role == kKindRole) return kind;
  if (index.column() == kCaptionColumn) {
    switch (role) {
      case Qt::DisplayRole: return ToQString(item->Caption());
      case Qt::ForegroundRole: return item->IsRequired() ? QVariant(QColor(Qt::red)) : QVariant();
      case Qt::CheckStateRole:
        if (kind != CCustomPropertyGridItem::kCheckBox) return {};
        return static_cast<const CCustomItemCheckBox*>(item)->IsChecked() ? Qt::Checked : Qt::Unchecked;
      default: return {};
    }
  }
  switch (role) {
    case Qt::DisplayRole: return ToQString(item->GetValueText().value_or(tstring()));
    case Qt::EditRole:
      if (kind == CCustomPropertyGridItem::kSingleChoice)
        return static_cast<const CCustomItemComboBox*>(item)->Selected();
      return ToQString(item->GetValueText().value_or(tstring()));
    case kEntriesRole: {
      if (kind != CCustomPropertyGridItem::kSingleChoice) return {};
      QStringList texts;
      for (const auto& entry : static_cast<const CCustomItemComboBox*>(item)->Entries()) texts << ToQString(entry.text);
      return texts;
    }
    default: return {};
  }
}

bool CPropertyGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  CCustomPropertyGridItem* item = ItemOf(index);
  // Checking flags here makes the editing switch and read-only items hold even for a caller that
  // sets data directly.
  if (!item || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
  if (index.column() == kCaptionColumn && role == Qt::CheckStateRole) {
    // Only a check box's caption cell has ItemIsUserCheckable, and the caption cell is never
    // editable, so passing the flags test proves the static_cast.
    static_cast<CCustomItemCheckBox*>(item)->SetChecked(value.toInt() == Qt::Checked);
    return true;
  }
  if (index.column() != kValueColumn || role != Qt::EditRole) return false;
  if (item->GetKind() == CCustomPropertyGridItem::kSingleChoice) {
    // Select ignores an index outside the entries.
    static_cast<CCustomItemComboBox*>(item)->Select(value.toInt());
  } else {
    item->SetValueText(FromQString(value.toString()));
  }
  return true;
}

Qt::ItemFlags CPropertyGridModel::flags(const QModelIndex& index) const {
  const CCustomPropertyGridItem* item = ItemOf(index);
  if (!item) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A read-only item is, for example, a multiple choice with no values or a single choice holding
  // only its empty entry.
  if (!editing_ || item->IsReadOnly()) return flags;
  const int kind = item->GetKind();
  if (index.column() == kCaptionColumn && kind == CCustomPropertyGridItem::kCheckBox) flags |= Qt::ItemIsUserCheckable;
  if (index.column() == kValueColumn &&
      (kind == CCustomPropertyGridItem::kSingleChoice || kind == CCustomPropertyGridItem::kInput))
    flags |= Qt::ItemIsEditable;
  return flags;
}

void CPropertyGridModel::BeginRemoveChildren(CCustomPropertyGridItem* parent, int first, int last) {
  // The parent is always a real item here, because only an item adds or removes its own children;
  // top-level rows change only through a reset.
  beginRemoveRows(IndexOf(parent), first, last);
}

void CPropertyGridModel::BeginAddChild(CCustomPropertyGridItem* parent, int row) {
  beginInsertRows(IndexOf(parent), row, row);
}

void CPropertyGridModel::ItemChanged(CCustomPropertyGridItem* item) {
  // Both columns of the row are reported, because a change can touch the caption (SetCaption), the
  // check state or the value.
  Q_EMIT dataChanged(IndexOf(item, kCaptionColumn), IndexOf(item, kValueColumn));
}
