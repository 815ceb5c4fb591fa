#include "velqor/link/shop_downloads_tree.h"

#include <cstdint>

#include "velqor/store/tb_res_manager.h"

void AddShopCats(tag_TbShopDirTable* table, const std::list<TOPSellerCat>& categories) {
  if (!table) return;
  // The marketplace's ids are unsigned 32-bit; the table keeps them in 32 bits as they came.
  for (const TOPSellerCat& category : categories)
    AddShopDir(category.name, static_cast<int32_t>(category.sort_order), table, static_cast<int32_t>(category.cid),
               static_cast<int32_t>(category.parent_cid));
  AttachPendingShopDirs(table);
}

std::unique_ptr<tag_TbShopDirTable> BuildShopCatTree(const std::list<TOPSellerCat>& categories) {
  auto tree = std::make_unique<tag_TbShopDirTable>();
  // The tree has its root from the start, also when no category finds a place in it.
  tree->root = std::make_unique<tag_TbShopDir>();
  AddShopCats(tree.get(), categories);
  return tree;
}
