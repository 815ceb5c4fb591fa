#pragma once
// A seller's shop categories, as the marketplace lists them, made into a tree of shop directories.
// The marketplace gives them in any order, a child possibly before its parent, so they are built
// with the shop-directory table's own operations (tb_res_manager.h): each category goes under its
// parent when that is in the tree already, else into the pending list; afterwards the pending ones
// are attached, pass after pass, and those whose parent never came are dropped.
#include <list>
#include <memory>

#include "shared/service_records.h"
#include "velqor/store/tb_tables.h"

// Adds the categories to the table in list order, then attaches the pending ones (the table's
// pending list is empty afterwards). Categories with parent id 0 go under the root, which is made
// when missing. Nothing for a null table.
void AddShopCats(tag_TbShopDirTable* table, const std::list<TOPSellerCat>& categories);

// A stand-alone tree of the categories, owned by the caller: a root (every field 0) with the
// categories below it, no account name and no pending list. Freeing the table frees every node.
std::unique_ptr<tag_TbShopDirTable> BuildShopCatTree(const std::list<TOPSellerCat>& categories);
