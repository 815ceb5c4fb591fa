#pragma once
// The two goods views beside the list in the view container: the goods editor and the description
// page. The container and the list call them through these bases; the pages themselves are built
// elsewhere, and a placeholder stands in until they are.
#include <QWidget>
#include <cstddef>
#include <cstdint>

#include "velqor/store/description_to_show.h"

class CTbMiniBtnBar;

class CEditorPage : public QWidget {
  Q_OBJECT

 public:
  enum class EditMode { kNew, kEdit };

  using QWidget::QWidget;

  // Starts editing a new record or the shown one; false when the editor refuses.
  virtual bool BeginEdit(EditMode mode, CTbMiniBtnBar* buttons) = 0;
  // Saves the record being edited; false when it could not be saved (the editor said why).
  virtual bool SaveRecord() = 0;
  // The button strip's buttons as the editor's state allows them.
  virtual void UpdateButtons(CTbMiniBtnBar* buttons) = 0;
  virtual void CancelEdit() = 0;
  // Asked before another view is shown while editing: false keeps the editor (the user cancelled,
  // or a save failed).
  virtual bool LeaveEditMode() = 0;
  virtual bool IsEditing() const = 0;
  // The goods shown (its num_iid number); 0 for none.
  virtual int64_t GoodsId() const = 0;
  // The goods of the list's selected row (0: none), loaded shortly after.
  virtual void ShowGoods(int64_t id) = 0;

  // The core asks these through the view area. HoldsGoods is asked on any thread (the store asks
  // before it frees or replaces a record) and answers from state safe to read there; the other two
  // are called on the user-interface thread (the view area queues them).
  virtual bool HoldsGoods(int64_t numIid) const = 0;
  // The account changed: categories, postage templates and shop directories read again.
  virtual void RefreshLists() = 0;
};

class CDescriptionPage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // The goods whose description is shown; 0 for none.
  virtual int64_t GoodsId() const = 0;
  virtual void SetGoodsId(int64_t id) = 0;
  // The goods of the list's selected row and its description's HTML, or how long a description too
  // long to show is (id 0: none).
  virtual void ShowDescription(const DescriptionToShow& description) = 0;
  // The longest description, in characters, the page shows: the list hands over no longer one.
  virtual size_t LongestShownDescription() const = 0;
  // The description strip's commands.
  virtual void SaveDescription() = 0;
  virtual void OpenWebEditor() = 0;
  virtual void MoveHotlinkedImages() = 0;
};
