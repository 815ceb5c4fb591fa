#pragma once
// CBrenquilPropertyGrid: the item-property grid, a tree view over the item properties of one
// category (property_grid_items.h). One editor per kind, made when a value is edited: a list
// for a single choice, a line for a free text; a multiple choice's values are check boxes.
#include <QTreeView>

#include "shared/tstring.h"
#include "velqor/ui/editor/property_grid_items.h"
#include "velqor/ui/editor/property_grid_model.h"
#include "velqor/ui/editor/tb_res_lookup.h"

class CBrenquilPropertyGrid final : public QTreeView {
  Q_OBJECT

 public:
  CBrenquilPropertyGrid(TbResLookup lookup, QWidget* parent = nullptr);
  ~CBrenquilPropertyGrid() override;

  void LoadCategory(int32_t cid);
  void ApplyProps(tstring_view props) { items_.ApplyProps(props); }
  void ApplyInputValues(tstring_view pids, tstring_view texts) { items_.ApplyInputValues(pids, texts); }
  tstring GetProps() const { return items_.GetProps(); }
  tstring GetInputValues(bool ids) const { return items_.GetInputValues(ids); }
  tstring GetKeyProps() const { return items_.GetKeyProps(); }
  int32_t Cid() const { return items_.Cid(); }
  int KeyCount() const { return items_.KeyCount(); }

  // Read-only while editing is off.
  void SetEditingEnabled(bool enabled);

  CPropertyGridItems& Items() { return items_; }
  const CPropertyGridItems& Items() const { return items_; }
  CPropertyGridModel& Model() { return model_; }

 private:
  CPropertyGridItems items_;
  CPropertyGridModel model_;
};
