#pragma once
// CTbShopDirSelect, the modal picker of an account's shop directories: a tree with check boxes,
// filled shortly after the dialog opens, with the directories already chosen ticked. Its result
// lists the deepest ticked directories (",12,34,").
//
// Without any shop directory to show (no current account, or an account without directories)
// OK makes no choice, so a caller leaves a record's directories as they were.
#include <functional>
#include <optional>

#include "shared/tstring.h"
#include "velqor/ui/pickers/delayed_fill_dialog.h"

class CShopDirTreeWidget;
class QPushButton;
struct tag_TbShopDirTable;

class CTbShopDirSelect final : public CDelayedFillDialog {
  Q_OBJECT

 public:
  // Where the directories come from; the program's is the current account's table.
  using ShopDirSource = std::function<tag_TbShopDirTable*()>;

  // `ids`: the chosen directories as the record keeps them (comma-separated). In read-only mode
  // there is no OK.
  CTbShopDirSelect(tstring_view ids, bool readOnly, QWidget* parent = nullptr);
  ~CTbShopDirSelect() override;

  void SetShopDirSource(ShopDirSource source) { source_ = std::move(source); }
  void accept() override;

  // After OK: none when there was nothing to choose from; else the ticked ids (",12,34,"),
  // empty when nothing is ticked.
  std::optional<tstring> Result() const { return result_; }
  CShopDirTreeWidget* Tree() const { return tree_; }

 protected:
  void FillOnce() override;

 private:
  const tstring ids_;
  const bool readOnly_;
  ShopDirSource source_;
  CShopDirTreeWidget* tree_;
  QPushButton* ok_;
  std::optional<tstring> result_;
};
