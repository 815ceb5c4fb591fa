/*
 * Builds a goods-class name from a marketplace category's path, and adds such a class to the
 * current account when the category is new there.
 */
#include "velqor/link/goods_downloader_classes.h"

#include <optional>
#include <vector>

#include "velqor/store/res_manager.h"
#include "velqor/store/tb_res_manager.h"

tstring FormatCategoryPath(const tag_TbCategory& category) {
  std::vector<const tag_TbCategory*> chain;
  for (const tag_TbCategory* node = &category; node; node = node->parent)
    if (node->id != 0) chain.push_back(node);
  tstring path;
  // The chain runs from the category up to the root, so it is read backwards: 0 → A → B gives
  // "A>>B".
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += u">>";
    path += (*it)->name;
  }
  return path;
}

bool AddGoodsClassOf(int32_t cid) {
  if (cid == 0 || ResMgr().FindUserCategory(cid)) return false;
  std::optional<tstring> path;
  if (const tag_TbCategory* category = FindTbCategory(cid, TbResMgr().GetTbCategories()))
    path = FormatCategoryPath(*category);
  // Without a path the class is added unnamed.
  return ResMgr().AddUserCategory(cid, path ? std::optional<tstring_view>(*path) : std::nullopt).has_value();
}
