#pragma once
// An account's goods categories ("tb_Category.csv") and postage templates ("postage.csv") in
// the account's folder below the data folder: reading and writing the two files. CResMgr
// (res_manager.h) caches the tables.
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/tstring.h"

struct tag_CategoryRow {
  int64_t id = 0;
  std::optional<tstring> name;  // none for an empty name
};

struct tag_CategoryTable {
  tstring account;  // whose file the table is
  std::vector<tag_CategoryRow> rows;
  bool changed = false;
  // The file exists but could not be read: the table is empty and never written over it.
  bool fileUnreadable = false;
};

struct tag_PostageRow {
  int64_t id = 0;
  std::optional<tstring> name;
  std::optional<tstring> memo;
};

struct tag_Postage {
  tstring account;
  std::vector<tag_PostageRow> rows;  // in file order
  bool changed = false;
  bool fileUnreadable = false;
};

// "<data>/<account>/tb_Category.csv" and "<data>/<account>/postage.csv"; nothing for an account
// name that is not a safe folder name or a path that is too long.
std::optional<tstring> UserCategoryFile(tstring_view dataFolder, tstring_view account);
std::optional<tstring> UserPostageFile(tstring_view dataFolder, tstring_view account);

// The categories of the file, columns "Id" and "Name" found by name. Rows with an id not above
// 0 and repeated ids are skipped. A missing column is logged and gives an empty table, and so
// does a missing or unreadable file. The account is left empty.
tag_CategoryTable LoadCategoryTable(tstring_view file);
// Writes the header "Id","Name" and one row per category, both columns quoted; an empty table
// deletes the file instead (a file already missing counts as deleted).
bool SaveCategoryTable(const tag_CategoryTable& table, tstring_view file);

// The templates of the file, columns "id", "name" and "memo" found by name, in file order;
// empty when the file is missing, unreadable or lacks a column.
tag_Postage LoadPostageTable(tstring_view file);
// Writes the header "id","name","memo" and one row per template, every column quoted; an empty
// set deletes the file instead.
bool SavePostageTable(const tag_Postage& postage, tstring_view file);
