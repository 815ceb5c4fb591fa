#pragma once
// CTbPropertyDlg: the "宝贝细节参数" page of the goods editor and of the batch form: the
// item-property grid and the button "获取标准商品信息", which looks up the standard product of
// the chosen key properties and puts its bound values into the grid.
#include <QWidget>

#include "shared/tstring.h"
#include "velqor/ui/editor/editor_services.h"

class CBrenquilPropertyGrid;
class QPushButton;

class CTbPropertyDlg final : public QWidget {
  Q_OBJECT

 public:
  // `services` outlives the page.
  CTbPropertyDlg(const EditorServices& services, QWidget* parent = nullptr);

  // Loads the category into the grid; the button is on only for a category with key properties.
  void LoadCategory(int32_t cid);
  // The owner's editing: off, neither the grid nor the button takes input.
  void SetEditingEnabled(bool enabled);

  CBrenquilPropertyGrid& Grid() { return *grid_; }
  QPushButton& ProductButton() { return *productButton_; }

  // The button's work: a free text that holds a value means no standard product applies; without
  // a chosen key property there is nothing to look up; otherwise the lookup runs as a job and
  // the product's bound values are applied to the grid when it finished.
  void GetProduct();

 private:
  void UpdateButton();

  const EditorServices& services_;
  CBrenquilPropertyGrid* grid_;
  QPushButton* productButton_;
  bool editing_ = true;
};
