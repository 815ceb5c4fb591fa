#pragma once
// Stand-ins for the goods editor and the description page until those pages exist: they keep the
// goods they are given and say what will be shown there; the editor stand-in edits nothing.
#include "velqor/ui/workspace/view_pages.h"

class QLabel;

class CEditorPlaceholder final : public CEditorPage {
  Q_OBJECT

 public:
  explicit CEditorPlaceholder(QWidget* parent = nullptr);

  bool BeginEdit(EditMode, CTbMiniBtnBar*) override { return false; }
  bool SaveRecord() override { return true; }
  void UpdateButtons(CTbMiniBtnBar* buttons) override;
  void CancelEdit() override {}
  bool LeaveEditMode() override { return true; }
  bool IsEditing() const override { return false; }
  int64_t GoodsId() const override { return goodsId_; }
  void ShowGoods(int64_t id) override;
  bool HoldsGoods(int64_t) const override { return false; }
  void RefreshLists() override {}

 private:
  int64_t goodsId_ = 0;
  QLabel* text_;
};

class CDescriptionPlaceholder final : public CDescriptionPage {
  Q_OBJECT

 public:
  explicit CDescriptionPlaceholder(QWidget* parent = nullptr);

  int64_t GoodsId() const override { return goodsId_; }
  void SetGoodsId(int64_t id) override { goodsId_ = id; }
  void ShowDescription(const DescriptionToShow& description) override;
  // The stand-in shows no description.
  size_t LongestShownDescription() const override { return 0; }
  void SaveDescription() override {}
  void OpenWebEditor() override {}
  void MoveHotlinkedImages() override {}

 private:
  int64_t goodsId_ = 0;
  QLabel* text_;
};
