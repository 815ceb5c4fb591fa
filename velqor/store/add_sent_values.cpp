#include "velqor/store/add_sent_values.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/atomic_file.h"
#include "platform/format.h"
#include "velqor/foundation/csv_builder.h"
#include "velqor/foundation/csv_parser.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/csv.h"
#include "velqor/foundation/text_files.h"
#include "velqor/store/goods_file.h"
#include "velqor/store/goods_list_text.h"
#include "velqor/store/tb_table_files.h"

namespace {

// The file is a header and one row, every cell quoted: its closing quote shows it arrived whole.
constexpr tstring_view kColumns[] = {u"title", u"cid", u"price", u"outer_id"};

}  // namespace

bool WriteAddSentValues(tstring_view owner, tstring_view id, const CTOPItem& sent) {
  const std::optional<tstring> path = AddSentPathFor(owner, id);
  if (!path) {
    errno = EINVAL;
    return false;
  }
  CCsvBuilder table(4, 256, 512);
  for (int column = 0; column < 4; ++column) table.SetHeader(column, kColumns[column], true);
  CCsvBuilder::Row& row = table.AddRow();
  row[0] = table.StoreText(sent.title);
  row[1] = table.StoreText(platform::Format(u"%u", sent.cid));
  row[2] = table.StoreText(sent.price);
  row[3] = table.StoreText(sent.outer_id);
  if (!CreateParentFolder(DataFolder(), *path)) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return WriteWholeFile(*path, table.RenderAnsi());
}

std::optional<CTOPItem> ReadAddSentValues(tstring_view owner, tstring_view id) {
  const std::optional<tstring> path = AddSentPathFor(owner, id);
  if (!path) return std::nullopt;
  const std::optional<std::string> bytes = platform::ReadWholeFile(NativePath(*path));
  if (!bytes) return std::nullopt;
  CCsvParser cells;
  if (cells.ParseWholeCodePage(*bytes, CsvEnding::kClosingQuote) != CCsvParser::FileReading::kParsed ||
      cells.RowCount() != 2)
    return std::nullopt;
  tstring values[4];
  for (int column = 0; column < 4; ++column) {
    const int at = FindCsvColumn(cells, kColumns[column]);
    if (at < 0) return std::nullopt;
    values[column] = tstring(cells.Cell(0, at).value_or(tstring_view()));
  }
  const int64_t cid = ParseDecimal64(values[1]);
  if (cid < 0 || cid > int64_t{UINT32_MAX}) return std::nullopt;
  CTOPItem sent;
  sent.title = std::move(values[0]);
  sent.cid = static_cast<uint32_t>(cid);
  sent.price = std::move(values[2]);
  sent.outer_id = std::move(values[3]);
  return sent;
}

void RemoveAddSentValues(tstring_view owner, tstring_view id) {
  if (const std::optional<tstring> path = AddSentPathFor(owner, id)) DeleteTbFile(*path);
}
