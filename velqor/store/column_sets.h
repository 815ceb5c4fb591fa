#pragma once
// The goods lists' column sets: five sets, one per list view kind, that the user changes in the
// column chooser ("tb_list.xml" in the data folder, defaults "tb_listdef.xml" in the res folder),
// and the goods key set of the same form ("TbGoods.xml" in the res folder), which names the
// fields written to every goods file and every column a list can show.
//
// These functions work over the files they are given; the manager only holds the result. The
// sets are changed on the user-interface thread only; the goods key set is loaded at start-up
// and read by every thread afterwards, never changed.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/xml_node.h"

inline constexpr int kColumnSetCount = 5;
inline constexpr int32_t kDefaultColumnWidth = 80;

struct tag_PageLvColumn {
  int32_t columnId = 0;  // "id": orders the columns of a set
  int32_t width = kDefaultColumnWidth;  // "wid"
  int32_t fieldId = 0;   // the goods field of the key
  int32_t hidden = 0;    // "hid": the column chooser does not offer the column
  tstring key;           // "nam": a goods field key
  std::optional<tstring> shownText;  // "show"
  std::optional<tstring> title;      // "tit"

  // The header the lists show: the shown text, else the title, else the key.
  tstring_view Caption() const;
};

struct tag_PageLvColumnSet {
  std::vector<tag_PageLvColumn> columns;  // in display order
};

struct tag_ColumnSets {
  std::array<tag_PageLvColumnSet, kColumnSetCount> lists;  // codes 0 to 4
  tag_PageLvColumnSet goodsKeys;
  // "tb_list.xml" exists but could not be read: the defaults are shown and it is never saved over.
  bool userFileUnreadable = false;
};

struct ColumnSetFiles {
  tstring user;       // "tb_list.xml"
  tstring defaults;   // "tb_listdef.xml"
  tstring goodsKeys;  // "TbGoods.xml"
};
// The program's three files; nothing when the folders are not set up or a path is too long.
std::optional<ColumnSetFiles> ProgramColumnSetFiles();

// Reads the user's sets; a user file that is missing or does not parse is replaced by a copy of
// the defaults and read again. Then the goods key set. Of the root's children with a "code",
// codes outside 0 to 4 and codes already met are skipped.
tag_ColumnSets LoadColumnSets(const ColumnSetFiles& files);
// Writes the user's file: one "List" per non-empty set with its code, one "IM" per column.
// False when the file was unreadable at loading or the write fails.
bool SaveColumnSets(const tag_ColumnSets& sets, tstring_view userFile);
// Refills the set of `code` from the defaults' first "List" of that code (a missing code counts
// as 0) with the target "GoodsTaobao". 1 when one was found, else 0 (a missing or empty
// defaults file is logged).
int ResetColumnSet(int code, tstring_view defaultsFile, tag_ColumnSets& sets);

// Fills the set from the element's children, each with a "nam" that names a goods field, in
// document order; a field met before is skipped. The set is left as it was, and the result is
// false, when no column was made.
bool ReadColumnSet(const tag_XmlNode& element, tag_PageLvColumnSet& set);
// Inserts a copy before the first column with a greater column id; nothing (false) when the set
// already shows the column's field.
bool InsertColumn(tag_PageLvColumnSet& set, const tag_PageLvColumn& column);
// Removes the first column of the same field; false when there is none.
bool RemoveColumn(tag_PageLvColumnSet& set, const tag_PageLvColumn& column);
void DestroyColumnSet(tag_PageLvColumnSet& set);
