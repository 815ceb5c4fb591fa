/*
 * Creates and reads tag_CSVNode handles: a parsed file wraps a CCsvParser fed with the file's
 * bytes, and a table being built wraps a CCsvBuilder. An allocation failure while reading or
 * parsing is logged with the file's name and gives null instead of an exception. Every reader goes
 * through CellOf, so a node without a parser answers like an empty table.
 */
#include "velqor/foundation/csv.h"

#include <climits>
#include <new>

#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/log.h"
#include "velqor/foundation/numbers.h"
#include "velqor/foundation/text_convert.h"

namespace {

constexpr int kDefaultGrowStep = 1024;
constexpr int kDefaultCapacity = 0x80000;

std::optional<tstring_view> CellOf(const tag_CSVNode& node, int row, int column) {
  if (!node.parser) return std::nullopt;
  return node.parser->Cell(row, column);
}

}  // namespace

std::unique_ptr<tag_CSVNode> OpenCsvFile(tstring_view file) {
  std::optional<std::string> bytes;
  try {
    // Only bad_alloc is caught. An unreadable file gives an empty optional and returns null
    // without a log line.
    bytes = platform::ReadWholeFile(NativePath(file));
  } catch (const std::bad_alloc&) {
    WriteLogLevel(2, u"CSVParse File %s,内存溢出#2", file);
    return nullptr;
  }
  if (!bytes) return nullptr;
  return ParseCsvBytes(*bytes, file);
}

std::unique_ptr<tag_CSVNode> ParseCsvBytes(std::string_view bytes, tstring_view file) {
  std::unique_ptr<tag_CSVNode> node;
  try {
    node = std::make_unique<tag_CSVNode>();
  } catch (const std::bad_alloc&) {
    WriteLogLevel(2, u"CSVParse File %s,内存溢出！", file);
    return nullptr;
  }
  try {
    node->parser = std::make_unique<CCsvParser>();
    // A failed parse returns null without a log line, and unique_ptr frees the half-made node.
    if (!node->parser->ParseCodePage(bytes)) return nullptr;
  } catch (const std::bad_alloc&) {
    WriteLogLevel(2, u"CSVParse File %s,内存溢出#2", file);
    return nullptr;
  }
  return node;
}

void FreeCsvNode(tag_CSVNode* node) { delete node; }

std::optional<tstring> CopyCsvCell(const tag_CSVNode& node, int row, int column) {
  const std::optional<tstring_view> cell = CellOf(node, row, column);
  // An empty cell and a cell outside the table both give nullopt, so a caller cannot tell them
  // apart.
  if (!cell || cell->empty()) return std::nullopt;
  return tstring(*cell);
}

int GetCsvCellInt(const tag_CSVNode& node, int row, int column) {
  const std::optional<tstring_view> cell = CellOf(node, row, column);
  // Outside the table gives -1; inside, TextToInt alone decides the value.
  return cell ? TextToInt(*cell) : -1;
}

int FindCsvColumn(const tag_CSVNode& node, tstring_view name) {
  return node.parser ? FindCsvColumn(*node.parser, name) : -1;
}

int FindCsvColumn(const CCsvParser& cells, tstring_view name) {
  // Row -1 holds the header texts, and only ASCII letters are compared without case. With headers
  // "Title" and "PRICE", the name "price" gives 1.
  for (int c = 0; c < cells.ColumnCount(); ++c) {
    const std::optional<tstring_view> header = cells.Cell(-1, c);
    if (header && platform::EqualsNoCaseAscii(*header, name)) return c;
  }
  return -1;
}

std::unique_ptr<tag_CSVNode> NewCsvBuilderNode(int growStep, int initialCapacity, int columns) {
  auto node = std::make_unique<tag_CSVNode>();
  // Only -1 selects the defaults. Other negative values pass through and are raised by the
  // builder, to a grow step of 0 and a capacity of 1.
  node->builder = std::make_unique<CCsvBuilder>(columns, growStep == -1 ? kDefaultGrowStep : growStep,
                                                initialCapacity == -1 ? kDefaultCapacity : initialCapacity);
  return node;
}
