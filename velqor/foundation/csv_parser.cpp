#include "velqor/foundation/csv_parser.h"

namespace {

constexpr char16_t kQuote = u'"';

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// One plus the separators before the first LF; quotes are not considered, so a quoted
// separator in the header makes one column too many.
int CountColumns(char16_t separator, tstring_view text) {
  int columns = 1;
  for (char16_t c : text) {
    if (c == u'\n') break;
    if (c == separator) ++columns;
  }
  return columns;
}

}  // namespace

void CCsvParser::Clear() {
  texts_.clear();
  ends_.clear();
  columns_ = 0;
  rows_ = 0;
}

bool CCsvParser::Parse(tstring_view text) { return ParseTable(u',', text, ExtraCell::kFails); }

bool CTbCsvParser::Parse(char16_t separator, tstring_view text) {
  return ParseTable(separator, text, ExtraCell::kJoinsLastCell);
}

bool CCsvParser::ParseTable(char16_t separator, tstring_view text, ExtraCell rule) {
  Clear();
  if (text.empty()) return false;
  const int columns = CountColumns(separator, text);
  texts_.reserve(text.size());

  bool inQuotes = false;
  int column = 0;
  const size_t n = text.size();
  size_t pos = 0;
  while (pos < n) {
    const bool lastColumn = column == columns - 1;
    while (pos < n) {
      const char16_t c = text[pos];
      if (c == kQuote) {
        // Quotes count anywhere in a cell; a doubled quote inside quotes is one quote.
        if (inQuotes && pos + 1 < n && text[pos + 1] == kQuote) {
          texts_.push_back(kQuote);
          pos += 2;
        } else {
          inQuotes = !inQuotes;
          ++pos;
        }
        continue;
      }
      if (inQuotes) {
        texts_.push_back(c);
        ++pos;
        continue;
      }
      if (!lastColumn) {
        ++pos;
        if (c == separator) break;
        texts_.push_back(c);  // a line break here belongs to the cell: the row goes on
        continue;
      }
      if (IsLineBreak(c)) {
        while (pos < n && IsLineBreak(text[pos])) ++pos;  // blank lines vanish
        break;
      }
      if (c == separator) {
        if (rule == ExtraCell::kFails) {
          // More cells than the header: the table is not what its header says.
          Clear();
          return false;
        }
        ++pos;  // dropped; the rest of the line joins the last cell
        continue;
      }
      texts_.push_back(c);
      ++pos;
    }
    ends_.push_back(texts_.size());
    if (++column == columns) column = 0;
  }
  // A final line without its last cell still makes a row.
  if (columns >= 2 && column == columns - 1) ends_.push_back(texts_.size());

  columns_ = columns;
  rows_ = static_cast<int>(ends_.size()) / columns;
  return true;
}

std::optional<tstring_view> CCsvParser::Cell(int index) const {
  if (index < 0 || index >= CellCount()) return std::nullopt;
  const size_t begin = index == 0 ? 0 : ends_[static_cast<size_t>(index) - 1];
  return tstring_view(texts_).substr(begin, ends_[static_cast<size_t>(index)] - begin);
}

std::optional<tstring_view> CCsvParser::Cell(int row, int column) const {
  if (column < 0 || column >= columns_ || row < -1) return std::nullopt;
  return Cell(column + (row + 1) * columns_);
}
