#pragma once
// The files of the marketplace tables: reading and writing "TbCategory.csv", the property and
// value files of a category and an account's "tb_shopdir.csv". CTBResManager decides when.
// Readers find columns by name; writers quote every text cell and write the system code page.
// A table without rows is kept as no file at all.
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/store/tb_tables.h"

// Whether the file exists but cannot be read; a missing one is not.
bool TbFileUnreadable(tstring_view file);
// Deletes the file; true also when it was already gone.
bool DeleteTbFile(tstring_view file);
// Makes the folder that holds the file, with every missing folder above it up to the store root
// `base`: nothing outside it, and nothing at all once the store is gone from there.
bool CreateParentFolder(tstring_view base, tstring_view file);

// Loads the categories of the file into `root` (which should have no children): parents found
// by id, also when they come later in the file; nodes whose parent never comes are dropped.
// False, with nothing loaded, when the file gave no table, lacks the "id", "pid" or "name" column
// (logged) or does not read whole (logged): a line cut short, an empty last cell, no row at all.
bool LoadTbCategories(tstring_view file, tag_TbCategory& root);
// Writes the tree below `root` (not the root itself) in depth-first pre-order, each node's
// children by ascending id; deletes the file when there is no node.
bool SaveTbCategories(const tag_TbCategory& root, tstring_view file);

// The rows of a property (value) file in file order; nothing when the file is missing or cannot
// be read, lacks a column (logged) or does not read whole (logged): a line cut short, no CR LF
// after the last line, no row at all.
std::optional<std::vector<tag_TbProperty>> LoadTbProperties(tstring_view file);
std::optional<std::vector<tag_TbValue>> LoadTbValues(tstring_view file);
// Writes the rows with CR LF after every line, text cells quoted.
bool SaveTbProperties(const std::vector<tag_TbProperty>& properties, tstring_view file);
bool SaveTbValues(const std::vector<tag_TbValue>& values, tstring_view file);

// Fills the empty table from the file: a missing file or one with only a header gives no
// directories; a missing column is logged and gives none either. `account` is left as it is.
void LoadShopDirTable(tstring_view file, tag_TbShopDirTable& table);
// Writes the tree (a root without nodes: the header alone); deletes the file when there is no
// root. The caller holds the table's lock.
bool SaveShopDirTable(const tag_TbShopDirTable& table, tstring_view file);
