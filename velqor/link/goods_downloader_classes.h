#pragma once
// The current account's goods classes grow with the categories of the goods it downloads, each
// class named by its category's path in the marketplace's category tree.
#include <cstdint>

#include "shared/tstring.h"
#include "velqor/store/tb_tables.h"

// The names of the category's chain from the top down, joined by ">>"; the tree's root (id 0)
// is left out.
tstring FormatCategoryPath(const tag_TbCategory& category);

// When the category is not 0 and not among the current account's goods classes, adds it, named
// by its path in the marketplace's category tree (which may be fetched here); a category the tree
// does not hold is added without a name. True when a class was added.
bool AddGoodsClassOf(int32_t cid);
