/*
 * Reads and writes an account's category and postage CSV tables. Each loader opens the file
 * through OpenTable, which records whether a failed open was an unreadable file rather than a
 * missing one. It then finds its columns by header name and copies each data row into the table's
 * row list; a missing column yields an empty table. Each saver fills a CCsvBuilder with the header
 * and rows and writes it, or deletes the file when the table has no rows. The two path helpers
 * place the files in the account's folder below the data folder.
 */
#include "velqor/store/account_tables.h"

#include <memory>
#include <set>

#include "platform/format.h"
#include "platform/paths.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/tb_table_files.h"

namespace {

// Enough for a few hundred rows before the builder grows.
constexpr int kBuilderGrowStep = 1024;
constexpr int kBuilderCapacity = 0x4000;

// The result of one open: the parsed table, or the reason there is none.
struct OpenedTable {
  std::unique_ptr<tag_CSVNode> node;  // null when the file gave no table
  bool unreadable = false;            // the file exists but could not be read
};

OpenedTable OpenTable(tstring_view file) {
  OpenedTable opened;
  opened.node = OpenCsvFile(file);
  // Only a failed open asks why, so that an unreadable file is never taken for a missing one.
  if (!opened.node) opened.unreadable = TbFileUnreadable(file);
  return opened;
}

// The parser's row count includes the header row, so 4 rows read give 3 data rows; a node without
// a parser gives 0.
int DataRowCount(const tag_CSVNode& node) { return node.parser ? node.parser->RowCount() - 1 : 0; }

// The cell's leading decimal number, clamped to 64 bits; 0 for an empty cell.
int64_t CellInt64(const tag_CSVNode& node, int row, int column) {
  const std::optional<tstring> cell = CopyCsvCell(node, row, column);
  return cell ? ParseDecimal64(*cell) : 0;
}

// Gives nothing when joining the account to the data folder is refused, so no file name is made
// for it.
std::optional<tstring> AccountFile(tstring_view dataFolder, tstring_view account, tstring_view name) {
  const std::optional<tstring> folder = platform::JoinPath(dataFolder, account);
  if (!folder) return std::nullopt;
  return FormatPath(u"%s/%s", *folder, name);
}

// An absent value stores no text, and the cell gets 0.
size_t StoreOptional(CCsvBuilder& builder, const std::optional<tstring>& text) {
  return text ? builder.StoreText(*text) : 0;
}

}  // namespace

std::optional<tstring> UserCategoryFile(tstring_view dataFolder, tstring_view account) {
  return AccountFile(dataFolder, account, u"tb_Category.csv");
}

std::optional<tstring> UserPostageFile(tstring_view dataFolder, tstring_view account) {
  return AccountFile(dataFolder, account, u"postage.csv");
}

tag_CategoryTable LoadCategoryTable(tstring_view file) {
  tag_CategoryTable table;
  const OpenedTable opened = OpenTable(file);
  table.fileUnreadable = opened.unreadable;
  if (!opened.node) return table;
  const tag_CSVNode& node = *opened.node;

  const int idColumn = FindCsvColumn(node, u"Id");
  const int nameColumn = FindCsvColumn(node, u"Name");
  if (idColumn < 0) WriteLog(u"rm:gc %s no Id column", file);
  if (nameColumn < 0) WriteLog(u"rm:gc %s no Name column", file);
  // Both checks run before the return, so each missing column is logged on its own.
  if (idColumn < 0 || nameColumn < 0) return table;

  std::set<int64_t> seen;
  const int rows = DataRowCount(node);
  for (int row = 0; row < rows; ++row) {
    const int64_t id = CellInt64(node, row, idColumn);
    // Only the first row of an id is kept. Ids 3, 0, 3, 5 give rows 3 and 5: the 0 fails the test
    // for a positive id and the second 3 fails the set insert.
    if (id <= 0 || !seen.insert(id).second) continue;
    table.rows.push_back(tag_CategoryRow{id, CopyCsvCell(node, row, nameColumn)});
  }
  return table;
}

bool SaveCategoryTable(const tag_CategoryTable& table, tstring_view file) {
  // An empty table deletes the file rather than leaving one that holds only the header.
  if (table.rows.empty()) return DeleteTbFile(file);
  CCsvBuilder builder(2, kBuilderGrowStep, kBuilderCapacity);
  builder.SetHeader(0, u"Id", true);
  builder.SetHeader(1, u"Name", true);
  for (const tag_CategoryRow& category : table.rows) {
    CCsvBuilder::Row& row = builder.AddRow();
    row[0] = builder.StoreText(platform::Format(u"%d", category.id));
    row[1] = StoreOptional(builder, category.name);
  }
  return builder.SaveToFile(file);
}

tag_Postage LoadPostageTable(tstring_view file) {
  tag_Postage postage;
  const OpenedTable opened = OpenTable(file);
  postage.fileUnreadable = opened.unreadable;
  if (!opened.node) return postage;
  const tag_CSVNode& node = *opened.node;

  const int idColumn = FindCsvColumn(node, u"id");
  const int nameColumn = FindCsvColumn(node, u"name");
  const int memoColumn = FindCsvColumn(node, u"memo");
  // Unlike the category loader, this one logs no missing column and neither checks nor
  // deduplicates ids.
  if (idColumn < 0 || nameColumn < 0 || memoColumn < 0) return postage;

  const int rows = DataRowCount(node);
  for (int row = 0; row < rows; ++row) {
    postage.rows.push_back(tag_PostageRow{CellInt64(node, row, idColumn), CopyCsvCell(node, row, nameColumn),
                                          CopyCsvCell(node, row, memoColumn)});
  }
  return postage;
}

bool SavePostageTable(const tag_Postage& postage, tstring_view file) {
  if (postage.rows.empty()) return DeleteTbFile(file);
  CCsvBuilder builder(3, kBuilderGrowStep, kBuilderCapacity);
  builder.SetHeader(0, u"id", true);
  builder.SetHeader(1, u"name", true);
  builder.SetHeader(2, u"memo", true);
  for (const tag_PostageRow& postageRow : postage.rows) {
    CCsvBuilder::Row& row = builder.AddRow();
    row[0] = builder.StoreText(platform::Format(u"%d", postageRow.id));
    row[1] = StoreOptional(builder, postageRow.name);
    row[2] = StoreOptional(builder, postageRow.memo);
  }
  return builder.SaveToFile(file);
}
