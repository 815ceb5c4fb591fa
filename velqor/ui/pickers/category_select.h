#pragma once
// CCategorySelect, the modal picker of one marketplace category: the category tree with a
// search, optionally choosing only a leaf. The tree is filled shortly after the dialog opens, so
// that it shows at once (the first use may fetch the tree from the marketplace).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "shared/tstring.h"
#include "velqor/ui/pickers/category_picker_tree.h"
#include "velqor/ui/pickers/delayed_fill_dialog.h"

class IPrompt;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct tag_TbCategory;

class CCategorySelect final : public CDelayedFillDialog {
  Q_OBJECT

 public:
  // Where the tree comes from; the program's is the marketplace-table cache.
  using CategorySource = std::function<const tag_TbCategory*()>;

  // Any category may be chosen; nothing preselected.
  explicit CCategorySelect(QWidget* parent = nullptr);
  // Only a leaf may be chosen. With `categoryId` 0, `names` (names between single blanks) picks
  // the first category of one of those names.
  CCategorySelect(tstring_view names, int32_t categoryId, QWidget* parent = nullptr);
  ~CCategorySelect() override;

  void SetCategorySource(CategorySource source) { source_ = std::move(source); }
  // Null: message boxes over the dialog.
  void SetPrompt(IPrompt* prompt) { prompt_ = prompt; }

  // The search button: the next leaf after the selection whose name holds the search text.
  void Search();
  // OK: the selected category becomes the choice. Nothing without a selection.
  void accept() override;

  // After OK: the chosen category's id and its node in the marketplace's tree.
  int32_t CategoryId() const { return categoryId_; }
  const tag_TbCategory* ChosenNode() const;

  QTreeWidget* Tree() const { return tree_; }

 protected:
  void FillOnce() override;

 private:
  CCategorySelect(bool anyNode, std::vector<tstring> names, int32_t categoryId, QWidget* parent);
  void OnSelectionChanged();
  int SelectedIndex() const;
  void Select(int index);

  const bool anyNode_;
  const std::vector<tstring> names_;
  int32_t categoryId_;
  CategorySource source_;
  IPrompt* prompt_ = nullptr;
  CCategoryPickerTree picker_;
  std::vector<QTreeWidgetItem*> items_;  // by node index
  QTreeWidget* tree_;
  QLineEdit* searchText_;
  QPushButton* ok_;
};
