/*
 * Fills the field form's combo boxes from the zone table, the goods dictionary, and the current
 * account's goods classes and postage templates, with each combo's signals blocked while it
 * changes. The category and shop-directory pickers run as modal dialogs. A category chosen in the
 * picker is added to the account's goods classes through AddGoodsClass, which refreshes the class
 * trees and the category combo, and then the combo is selected on it.
 */
#include "velqor/ui/editor/goods_form_lists.h"

#include <QComboBox>
#include <QDialog>
#include <QSignalBlocker>

#include "velqor/link/goods_downloader_classes.h"
#include "velqor/link/tb_manager.h"
#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"
#include "velqor/ui/editor/form_combos.h"
#include "velqor/ui/editor/goods_form.h"
#include "velqor/ui/editor/goods_form_controls.h"
#include "velqor/ui/pickers/category_select.h"
#include "velqor/ui/pickers/shop_dir_select.h"

using namespace goods_dict;

// The province fill is in its own block so its blocker covers only the province list; FillCities
// blocks the city list itself. FillCities(0) leaves the city list with only its start entry.
void CGoodsFormLists::Fill(tstring_view stuffStatusList) {
  {
    const QSignalBlocker quietProvince(c_.province);
    StartIdList(c_.province);
    for (const tag_TBProvince& province : host_.tables.GetZoneTable()->provinces)
      AddId(c_.province, &province.name, province.id);
    FillCities(0);
  }
  // Each dictionary combo is filled from the entry found by name in the goods dictionary; the
  // condition list's name comes from the caller.
  const tag_Dict* dict = host_.resources.GetGoodsDict();
  FillDictCombo(c_.stuffStatus, FindDictEntry(stuffStatusList, dict));
  FillDictCombo(c_.freightPayer, FindDictEntry(kShippingOption, dict));
  FillDictCombo(c_.validThru, FindDictEntry(kDuration, dict));
  FillDictCombo(c_.auctionType, FindDictEntry(kAuctionType, dict));
  FillCategoryCombo();
  FillPostageCombo();
}

// An id of 0 skips the lookup. An id FindProvince does not find also leaves only the start entry.
void CGoodsFormLists::FillCities(int32_t provinceId) {
  const QSignalBlocker quiet(c_.city);
  StartIdList(c_.city);
  if (const tag_TBProvince* province = provinceId != 0 ? host_.tables.FindProvince(provinceId) : nullptr)
    for (const tag_TBCity& city : province->cities) AddId(c_.city, &city.name, city.id);
}

void CGoodsFormLists::FillCategoryCombo() {
  const QSignalBlocker quiet(c_.category);
  // The selected id is read before StartIdList clears the list and is selected again after the
  // refill. A row without a name is added with a null name.
  const int64_t selected = IdOf(c_.category);
  StartIdList(c_.category);
  if (const std::shared_ptr<const tag_CategoryTable> classes = host_.resources.GetUserCategories())
    for (const tag_CategoryRow& row : classes->rows) AddId(c_.category, row.name ? &*row.name : nullptr, row.id);
  SelectId(c_.category, selected);
}

void CGoodsFormLists::FillPostageCombo() {
  const QSignalBlocker quiet(c_.postage);
  const int64_t selected = IdOf(c_.postage);
  StartIdList(c_.postage);
  // With no current account no templates are read, and the list keeps only its start entry.
  const tag_TbUser* account = host_.manager.Accounts().Current();
  if (const std::shared_ptr<const tag_Postage> postages = account ? host_.resources.GetUserPostages(account->name) : nullptr)
    for (const tag_PostageRow& row : postages->rows) AddId(c_.postage, row.name ? &*row.name : nullptr, row.id);
  SelectId(c_.postage, selected);
}

void CGoodsFormLists::AddGoodsClass(int32_t cid, const tag_TbCategory* node) {
  // Returns early for id 0 or a category already among the classes. If no node is given or found,
  // or adding the class fails, neither the trees nor the combo are refreshed.
  if (cid == 0 || host_.resources.FindUserCategory(cid)) return;
  if (!node) node = FindTbCategory(cid, host_.tables.GetTbCategories());
  if (!node || !host_.resources.AddUserCategory(cid, FormatCategoryPath(*node))) return;
  // The reload callback is optional.
  if (host_.reloadClassTrees) host_.reloadClassTrees();
  FillCategoryCombo();
}

int32_t CGoodsFormLists::ChooseCategory(QWidget* owner, tstring_view names) {
  // The picker opens on the combo's current id. Its category source reads the tree from the tables
  // only when the picker calls it.
  CCategorySelect picker(names, static_cast<int32_t>(IdOf(c_.category)), owner);
  picker.SetCategorySource([tables = &host_.tables] { return tables->GetTbCategories(); });
  picker.SetPrompt(&host_.prompt);
  // A cancelled dialog or an id of 0 returns 0 and leaves the classes and the combo unchanged.
  if (picker.exec() != QDialog::Accepted || picker.CategoryId() == 0) return 0;
  const int32_t chosen = picker.CategoryId();
  AddGoodsClass(chosen, picker.ChosenNode());
  // AddGoodsClass has already refilled the combo when the class was new, so the chosen id is in
  // the list before it is selected here.
  const QSignalBlocker quiet(c_.category);
  SelectId(c_.category, chosen);
  return chosen;
}

std::optional<tstring> CGoodsFormLists::ChooseShopDirs(QWidget* owner, tstring_view ids, bool readOnly) {
  CTbShopDirSelect picker(ids, readOnly, owner);
  // The account is looked up each time the picker calls the source, and null is returned when no
  // account is current.
  picker.SetShopDirSource([manager = &host_.manager, tables = &host_.tables]() -> tag_TbShopDirTable* {
    const tag_TbUser* account = manager->Accounts().Current();
    return account ? tables->GetUserShopDirs(account->name) : nullptr;
  });
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  return picker.Result();
}
