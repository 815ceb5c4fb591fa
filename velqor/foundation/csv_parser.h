#pragma once
// Readers of comma-separated tables. Cells are read in order into one table; the first line
// fixes the column count, so cell (row r, column c) is entry c + (r + 1) × columns, row −1
// being the header. Cells of an incomplete last row are in the table but belong to no row.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "shared/tstring.h"
#include "velqor/foundation/csv_whole.h"

class CCsvParser {
 public:
  CCsvParser() = default;
  virtual ~CCsvParser() = default;
  CCsvParser(const CCsvParser&) = delete;
  CCsvParser& operator=(const CCsvParser&) = delete;

  // Parses `text` with "," as separator. False for an empty text and for a line with more
  // cells than the header (an unquoted separator in the last column); the table is then empty.
  bool Parse(tstring_view text);
  // The same for a file's bytes in the system code page, with the cells' texts as converting the
  // whole file first would give them: every character the reader looks at is below 0x30, which
  // no byte of a longer character is, so the bytes between them convert on their own.
  bool ParseCodePage(std::string_view bytes);
  // ParseCodePage for a file whose writer ends it with `ending`, which also tells from the same
  // pass whether the file arrived whole (IsWholeCsvFile): a file that did not is kNotWhole, one
  // that did but does not parse kNotParsed. The table is empty unless parsed.
  enum class FileReading { kParsed, kNotWhole, kNotParsed };
  FileReading ParseWholeCodePage(std::string_view bytes, CsvEnding ending);

  int ColumnCount() const { return columns_; }
  // Complete rows, the header row included.
  int RowCount() const { return rows_; }
  int CellCount() const { return static_cast<int>(ends_.size()); }
  // The cell at an index in reading order; none outside the table.
  std::optional<tstring_view> Cell(int index) const;
  // The cell of a row (−1 the header) and column; none outside the table.
  std::optional<tstring_view> Cell(int row, int column) const;

 protected:
  // What an unquoted separator in the last column means.
  enum class ExtraCell { kFails, kJoinsLastCell };
  bool ParseTable(char16_t separator, tstring_view text, ExtraCell rule);

 private:
  template <typename Char, typename WholeCheck>
  bool Scan(std::basic_string_view<Char> text, Char separator, ExtraCell rule, WholeCheck& whole);
  // A run of a cell's text onto the cells' texts: wide text as it is, bytes of the system code
  // page converted.
  void AppendRun(tstring_view run);
  void AppendRun(std::string_view run);
  // The run of a quoted cell's text from `pos` up to the next quote (or the end) onto the cells'
  // texts; where it ends.
  size_t AppendQuotedRun(tstring_view text, size_t pos);
  size_t AppendQuotedRun(std::string_view text, size_t pos);
  // Room for `count` more code units after the texts written.
  char16_t* Room(size_t count);
  void Clear();

  // Every cell's text, one after the other, in its first `written_` code units. It is kept at the
  // size of the longest text read (a reader used again writes into it without growing it), and
  // no text gives more code units than it has characters or bytes, so a scan that sizes it to its
  // text first always has room.
  tstring texts_;
  size_t written_ = 0;
  tstring decoded_;  // a run with characters beyond ASCII, converted before it joins the texts
  std::vector<size_t> ends_;  // end of each cell in texts_ (a cell starts where the last ended)
  int columns_ = 0;
  int rows_ = 0;
};

// The reader of the marketplace's exchange file: the separator is the caller's, and an
// unquoted separator in the last column is dropped, so the rest of the line joins the last cell.
class CTbCsvParser : public CCsvParser {
 public:
  // False only for an empty text.
  bool Parse(char16_t separator, tstring_view text);
};
