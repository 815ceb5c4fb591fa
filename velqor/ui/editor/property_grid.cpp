#include "velqor/ui/editor/property_grid.h"

#include <QHeaderView>

#include "velqor/ui/command_ids.h"
#include "velqor/ui/editor/property_grid_delegate.h"

using namespace editor_ids;

CBrenquilPropertyGrid::CBrenquilPropertyGrid(TbResLookup lookup, QWidget* parent)
    : QTreeView(parent), items_(std::move(lookup)), model_(items_) {
  setObjectName(QString::number(kIdPropertyGrid));
  setModel(&model_);
  setItemDelegate(new CPropertyGridDelegate(this));
  header()->hide();
  header()->setSectionResizeMode(QHeaderView::Stretch);
  setEditTriggers(QAbstractItemView::AllEditTriggers);
  setUniformRowHeights(true);
  // Children that a cascade or a chain brings show at once.
  connect(&model_, &QAbstractItemModel::modelReset, this, &QTreeView::expandAll);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) expand(parent);
    for (int row = first; row <= last; ++row) expandRecursively(model_.index(row, 0, parent));
  });
}

CBrenquilPropertyGrid::~CBrenquilPropertyGrid() { setModel(nullptr); }

void CBrenquilPropertyGrid::LoadCategory(int32_t cid) { items_.LoadCategory(cid); }

void CBrenquilPropertyGrid::SetEditingEnabled(bool enabled) {
  model_.SetEditingEnabled(enabled);
  // An open editor closes; what it held is not taken, since nothing is editable any more.
  if (!enabled) setCurrentIndex(QModelIndex());
}
