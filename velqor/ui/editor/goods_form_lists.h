#pragma once
// The field form's lists and pickers over the current account, shared by the goods editor page
// and the batch field form: provinces and their cities, the dictionary lists, the account's goods
// classes and postage templates, the category picker (a category the classes lack becomes one)
// and the shop-directory picker.
#include <functional>
#include <optional>

#include "shared/tstring.h"
#include "velqor/foundation/prompt.h"

class CResMgr;
class CTBResManager;
class CTbManager;
class QWidget;
struct GoodsFormControls;
struct tag_TbCategory;

// What the lists come from. The references outlive the lists.
struct GoodsFormListsHost {
  CTbManager& manager;    // the current account
  IPrompt& prompt;
  CTBResManager& tables;  // zones, the category tree, shop directories
  CResMgr& resources;     // the dictionary, the goods classes, the postage templates
  // The shortcut bar's goods-class trees read again after a class was added; may be empty.
  std::function<void()> reloadClassTrees;
};

class CGoodsFormLists {
 public:
  // `controls` are the form's, made before the lists are filled; both outlive this.
  CGoodsFormLists(const GoodsFormControls& controls, GoodsFormListsHost host)
      : c_(controls), host_(std::move(host)) {}

  // Every list filled, each on its empty entry: provinces, no city, the condition from the
  // dictionary list `stuffStatusList`, the freight payers, durations and auction types, the goods
  // classes and the postage templates. The lists' own signals stay quiet.
  void Fill(tstring_view stuffStatusList);
  // The cities of the province (none for 0), on the empty entry.
  void FillCities(int32_t provinceId);
  // Read again from the account, keeping the chosen id where it is still there.
  void FillCategoryCombo();
  void FillPostageCombo();
  // A marketplace category the goods classes lack becomes one, named by its path (the node, or
  // looked up in the category tree without one); the class trees and the category list follow.
  void AddGoodsClass(int32_t cid, const tag_TbCategory* node = nullptr);

  // The category picker over `owner`, on the chosen category or else searching `names`. On OK
  // the category joins the goods classes and the category list shows it (quietly); its id, or 0
  // when nothing was chosen.
  int32_t ChooseCategory(QWidget* owner, tstring_view names);
  // The shop-directory picker over `owner` with `ids` ticked: after OK the ticked ids; nothing
  // when it was closed, read-only, or had nothing to choose from.
  std::optional<tstring> ChooseShopDirs(QWidget* owner, tstring_view ids, bool readOnly);

 private:
  const GoodsFormControls& c_;
  const GoodsFormListsHost host_;
};
