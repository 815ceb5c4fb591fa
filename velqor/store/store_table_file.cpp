/*
 * Turns a store table into CSV text and back. The writer puts the header and each row's cells into
 * a CSV builder, renders the text in the system code page and writes the whole file below the data
 * folder. The reader parses the whole file and requires the closing quote. It then finds each
 * requested column by its header and copies the cells into rows ordered as the caller's columns.
 */
#include "velqor/store/store_table_file.h"

#include <cerrno>
#include <string>

#include "platform/atomic_file.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/csv_builder.h"
#include "velqor/foundation/csv_parser.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/text_files.h"
#include "velqor/store/tb_table_files.h"

bool WriteStoreTable(tstring_view path, std::span<const tstring_view> columns, std::span<const StoreTableRow> rows) {
  const int width = static_cast<int>(columns.size());
  // The last argument sizes the text store at 16 per cell plus 64, so 10 rows of 3 columns reserve
  // 544.
  CCsvBuilder table(width, 256, static_cast<int>(rows.size()) * width * 16 + 64);
  for (int column = 0; column < width; ++column) table.SetHeader(column, columns[column], true);
  for (const StoreTableRow& cells : rows) {
    CCsvBuilder::Row& row = table.AddRow();
    // A row shorter than the columns leaves its last cells unset, and cells beyond the columns are
    // dropped.
    for (int column = 0; column < width && column < static_cast<int>(cells.size()); ++column)
      row[column] = table.StoreText(cells[column]);
  }
  if (!CreateParentFolder(DataFolder(), path)) {
    // Keeps the promise of errno being set on false even when the folder call left it at zero.
    if (errno == 0) errno = EIO;
    return false;
  }
  return WriteWholeFile(path, table.RenderAnsi());
}

std::optional<std::vector<StoreTableRow>> ReadStoreTable(tstring_view path, std::span<const tstring_view> columns) {
  const std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(path));
  if (!bytes) return std::nullopt;
  CCsvParser cells;
  if (cells.ParseWholeCodePage(*bytes, CsvEnding::kClosingQuote) != CCsvParser::FileReading::kParsed)
    return std::nullopt;
  std::vector<int> at;
  for (const tstring_view column : columns) {
    at.push_back(FindCsvColumn(cells, column));
    // One missing column rejects the whole file.
    if (at.back() < 0) return std::nullopt;
  }
  std::vector<StoreTableRow> rows;
  // The header is row -1.
  for (int row = 0; row < cells.RowCount() - 1; ++row) {
    StoreTableRow& values = rows.emplace_back();
    // A cell the parser lacks reads as empty text, so every row has one value per requested
    // column.
    for (const int column : at) values.emplace_back(cells.Cell(row, column).value_or(tstring_view()));
  }
  return rows;
}
