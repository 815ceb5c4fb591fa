#include "velqor/foundation/csv_parser.h"

#include <algorithm>
#include <initializer_list>
#include <type_traits>

#include "platform/codepage.h"

namespace {

constexpr char16_t kQuote = u'"';

template <typename Char>
bool IsLineBreak(Char c) {
  return c == Char('\r') || c == Char('\n');
}

// One plus the separators before the first LF; quotes are not considered, so a quoted
// separator in the header makes one column too many.
template <typename Char>
int CountColumns(Char separator, std::basic_string_view<Char> text) {
  const std::basic_string_view<Char> header = text.substr(0, text.find(Char('\n')));
  return 1 + static_cast<int>(std::count(header.begin(), header.end(), separator));
}

// Where the run of plain characters from `pos` ends: at the first of `stops`.
template <typename Char>
size_t RunEnd(std::basic_string_view<Char> text, size_t pos, std::initializer_list<Char> stops) {
  const auto end = std::find_first_of(text.begin() + pos, text.end(), stops.begin(), stops.end());
  return static_cast<size_t>(end - text.begin());
}

// Where a quoted run from `pos` ends: at the next quote (the character search of the library,
// which takes many characters a step).
template <typename Char>
size_t QuotedRunEnd(std::basic_string_view<Char> text, size_t pos) {
  const size_t end = text.find(Char(u'"'), pos);
  return end == std::basic_string_view<Char>::npos ? text.size() : end;
}

// The whole-file check of a reader that makes none.
struct NoWholeCheck {
  void Separator() {}
  template <typename View>
  void LineBreaks(View) {}
  void End(bool) {}
};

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
  NoWholeCheck none;
  return Scan<char16_t>(text, separator, rule, [this](tstring_view run) { texts_.append(run); }, none);
}

void CCsvParser::AppendCodePage(std::string_view run) {
  // Most cells are plain ASCII, which needs no conversion: widened in place (an append of the
  // bytes as a range would build a string of them first), and decoded when a byte was not ASCII.
  const size_t start = texts_.size();
  texts_.resize(start + run.size());
  char16_t* out = texts_.data() + start;
  unsigned char high = 0;
  for (const char c : run) {
    const auto byte = static_cast<unsigned char>(c);
    high |= byte;
    *out++ = byte;
  }
  if (high < 0x80) return;
  texts_.resize(start);
  platform::AppendDecodedBytes(run, platform::kSystemCodePage, texts_);
}

bool CCsvParser::ParseCodePage(std::string_view bytes) {
  NoWholeCheck none;
  return Scan<char>(bytes, ',', ExtraCell::kFails, [this](std::string_view run) { AppendCodePage(run); }, none);
}

CCsvParser::FileReading CCsvParser::ParseWholeCodePage(std::string_view bytes, CsvEnding ending) {
  CWholeCsvCheck whole;
  if (!Scan<char>(bytes, ',', ExtraCell::kFails, [this](std::string_view run) { AppendCodePage(run); }, whole)) {
    // The scan stopped early, its check with it: rare (a damaged file), so checked on its own.
    return IsWholeCsvFile(bytes, ending) ? FileReading::kNotParsed : FileReading::kNotWhole;
  }
  if (whole.IsWhole(bytes, ending)) return FileReading::kParsed;
  Clear();
  return FileReading::kNotWhole;
}

// The reading rules, over runs of plain characters: quotes count anywhere in a cell (a doubled
// quote inside quotes is one quote); outside quotes a separator ends the cell, and in the last
// column a line break ends the row (blank lines vanish) while an extra separator fails or is
// dropped as `rule` says; in the other columns a line break belongs to the cell.
//
// The whole-file check beside it is told every separator and run of line breaks outside quotes,
// so where it looks, the cells other than the last stop at line breaks too.
template <typename Char, typename Append, typename WholeCheck>
bool CCsvParser::Scan(std::basic_string_view<Char> text, Char separator, ExtraCell rule, Append append,
                      WholeCheck& whole) {
  constexpr bool kChecked = !std::is_same_v<WholeCheck, NoWholeCheck>;
  Clear();
  if (text.empty()) return false;
  const int columns = CountColumns(separator, text);
  texts_.reserve(text.size());
  const Char quote = Char(kQuote);
  const Char cr = Char('\r');
  const Char lf = Char('\n');

  bool inQuotes = false;
  int column = 0;
  const size_t n = text.size();
  size_t pos = 0;
  while (pos < n) {
    const bool lastColumn = column == columns - 1;
    while (pos < n) {
      const size_t end = inQuotes                  ? QuotedRunEnd(text, pos)
                         : lastColumn || kChecked ? RunEnd(text, pos, {quote, separator, cr, lf})
                                                  : RunEnd(text, pos, {quote, separator});
      if (end > pos) append(text.substr(pos, end - pos));
      pos = end;
      if (pos >= n) break;
      const Char c = text[pos];
      if (c == quote) {
        if (inQuotes && pos + 1 < n && text[pos + 1] == quote) {
          texts_.push_back(kQuote);
          pos += 2;
        } else {
          inQuotes = !inQuotes;
          ++pos;
        }
        continue;
      }
      if (IsLineBreak(c)) {
        const size_t start = pos;
        while (pos < n && IsLineBreak(text[pos])) ++pos;
        const std::basic_string_view<Char> breaks = text.substr(start, pos - start);
        whole.LineBreaks(breaks);
        if (lastColumn) break;
        append(breaks);  // part of the cell
        continue;
      }
      // The separator.
      whole.Separator();
      if (!lastColumn) {
        ++pos;
        break;
      }
      // A separator in the last column: more cells than the header.
      if (rule == ExtraCell::kFails) {
        Clear();
        return false;
      }
      ++pos;  // dropped; the rest of the line joins the last cell
    }
    ends_.push_back(texts_.size());
    if (++column == columns) column = 0;
  }
  whole.End(inQuotes);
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
