#pragma once
// The handle through which the table files are opened, read and built: a parsed table, a table
// being built, or both. The program's tables are comma-separated files in the system code page.
#include <memory>
#include <optional>
#include <string_view>

#include "shared/tstring.h"
#include "velqor/foundation/csv_builder.h"
#include "velqor/foundation/csv_parser.h"

struct tag_CSVNode {
  std::unique_ptr<CCsvParser> parser;    // what the reader functions use
  std::unique_ptr<CCsvBuilder> builder;  // what the writer functions use
};

// The parsed file, or null when it cannot be read or does not parse.
std::unique_ptr<tag_CSVNode> OpenCsvFile(tstring_view file);
// The same for a file's bytes already read (system code page); `file` names it in the log.
std::unique_ptr<tag_CSVNode> ParseCsvBytes(std::string_view bytes, tstring_view file);
// Frees a node released from its owner; null does nothing.
void FreeCsvNode(tag_CSVNode* node);

// Readers: row −1 is the header, data rows run from 0 to RowCount() − 2. A node without a parser
// reads like an empty table.
// A copy of the cell's text; none when the cell is empty or outside the table.
std::optional<tstring> CopyCsvCell(const tag_CSVNode& node, int row, int column);
// The cell's leading decimal number: 0 for an empty or non-numeric cell, −1 outside the table.
int GetCsvCellInt(const tag_CSVNode& node, int row, int column);
// The first header column whose text equals `name` ignoring letter case, or −1.
int FindCsvColumn(const tag_CSVNode& node, tstring_view name);
int FindCsvColumn(const CCsvParser& cells, tstring_view name);

// A node with a builder of `columns` columns; −1 asks for the usual grow step (1024 characters)
// or initial capacity (0x80000 characters).
std::unique_ptr<tag_CSVNode> NewCsvBuilderNode(int growStep, int initialCapacity, int columns);
