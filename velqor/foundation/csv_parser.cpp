#include "velqor/foundation/csv_parser.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Widens the ASCII bytes from `in` onto `out` up to the first quote or byte of a longer
// character, taking at most `n`; how many it took. Sixteen bytes a step where the processor has
// the instructions, which look for both stops and widen in the same pass; such a step may write
// up to sixteen units to `out` whatever it takes, so `out` has room for `n` units.
size_t WidenAsciiUpToQuote(const char* in, size_t n, char16_t* out) {
  size_t i = 0;
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    // A byte of a longer character has its high bit set, as the quote's comparison has.
    const int stops = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    if (stops != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(stops)));
  }
#endif
  for (; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(in[i]);
    if (byte == '"' || byte >= 0x80) break;
    out[i] = byte;
  }
  return i;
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
  written_ = 0;
  ends_.clear();
  columns_ = 0;
  rows_ = 0;
}

char16_t* CCsvParser::Room(size_t count) {
  if (texts_.size() < written_ + count) texts_.resize(written_ + count);
  return texts_.data() + written_;
}

bool CCsvParser::Parse(tstring_view text) { return ParseTable(u',', text, ExtraCell::kFails); }

bool CTbCsvParser::Parse(char16_t separator, tstring_view text) {
  return ParseTable(separator, text, ExtraCell::kJoinsLastCell);
}

bool CCsvParser::ParseTable(char16_t separator, tstring_view text, ExtraCell rule) {
  NoWholeCheck none;
  return Scan<char16_t>(text, separator, rule, none);
}

void CCsvParser::AppendRun(tstring_view run) {
  std::memcpy(Room(run.size()), run.data(), run.size() * sizeof(char16_t));
  written_ += run.size();
}

void CCsvParser::AppendRun(std::string_view run) {
  // Most runs are plain ASCII, which needs no conversion: widened in place, and decoded when a
  // byte was not ASCII.
  char16_t* out = Room(run.size());
  unsigned char high = 0;
  for (const char c : run) {
    const auto byte = static_cast<unsigned char>(c);
    high |= byte;
    *out++ = byte;
  }
  if (high < 0x80) {
    written_ += run.size();
    return;
  }
  // Through a buffer kept for it: a run never decodes into more code units than it has bytes,
  // so the decoded text always has its room in the texts. One grown by a long run (a long
  // description) is let go: the texts hold that run already.
  constexpr size_t kLongestRunKept = 4096;
  decoded_.clear();
  platform::AppendDecodedBytes(run, platform::kSystemCodePage, decoded_);
  std::memcpy(Room(decoded_.size()), decoded_.data(), decoded_.size() * sizeof(char16_t));
  written_ += decoded_.size();
  if (decoded_.capacity() > kLongestRunKept) tstring().swap(decoded_);
}

size_t CCsvParser::AppendQuotedRun(tstring_view text, size_t pos) {
  const size_t end = QuotedRunEnd(text, pos);
  AppendRun(text.substr(pos, end - pos));
  return end;
}

size_t CCsvParser::AppendQuotedRun(std::string_view text, size_t pos) {
  // Quoted cells hold most of a file's bytes, mostly ASCII: they are searched for the closing
  // quote and widened in one pass. A run of ASCII bytes after the opening quote ends at a
  // character boundary, so what follows a longer character's first byte converts on its own.
  const size_t ascii = WidenAsciiUpToQuote(text.data() + pos, text.size() - pos, Room(text.size() - pos));
  written_ += ascii;
  pos += ascii;
  if (pos == text.size() || text[pos] == '"') return pos;
  const size_t end = QuotedRunEnd(text, pos);
  AppendRun(text.substr(pos, end - pos));
  return end;
}

bool CCsvParser::ParseCodePage(std::string_view bytes) {
  NoWholeCheck none;
  return Scan<char>(bytes, ',', ExtraCell::kFails, none);
}

CCsvParser::FileReading CCsvParser::ParseWholeCodePage(std::string_view bytes, CsvEnding ending) {
  CWholeCsvCheck whole;
  if (!Scan<char>(bytes, ',', ExtraCell::kFails, whole)) {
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
template <typename Char, typename WholeCheck>
bool CCsvParser::Scan(std::basic_string_view<Char> text, Char separator, ExtraCell rule, WholeCheck& whole) {
  constexpr bool kChecked = !std::is_same_v<WholeCheck, NoWholeCheck>;
  Clear();
  if (text.empty()) return false;
  const int columns = CountColumns(separator, text);
  Room(text.size());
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
      if (inQuotes) {
        pos = AppendQuotedRun(text, pos);
      } else {
        const size_t end = lastColumn || kChecked ? RunEnd(text, pos, {quote, separator, cr, lf})
                                                  : RunEnd(text, pos, {quote, separator});
        if (end > pos) AppendRun(text.substr(pos, end - pos));
        pos = end;
      }
      if (pos >= n) break;
      const Char c = text[pos];
      if (c == quote) {
        if (inQuotes && pos + 1 < n && text[pos + 1] == quote) {
          AppendRun(tstring_view(&kQuote, 1));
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
        AppendRun(breaks);  // part of the cell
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
    ends_.push_back(written_);
    if (++column == columns) column = 0;
  }
  whole.End(inQuotes);
  // A final line without its last cell still makes a row.
  if (columns >= 2 && column == columns - 1) ends_.push_back(written_);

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
