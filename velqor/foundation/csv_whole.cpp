#include "velqor/foundation/csv_whole.h"

namespace {

bool IsLineBreakByte(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool IsWholeCsvFile(std::string_view bytes, CsvEnding ending) {
  int separators = 0;       // outside quotes, on the current line
  int lineSeparators = -1;  // the header's; every later line must have as many
  int lines = 0;            // lines ended by a line break or by the end of the file
  bool inQuotes = false;
  size_t pos = 0;
  const size_t n = bytes.size();
  while (pos < n) {
    const char c = bytes[pos];
    if (c == '"') {
      // A doubled quote inside quotes toggles twice: the state is right either way.
      inQuotes = !inQuotes;
      ++pos;
      continue;
    }
    if (inQuotes) {
      // Straight to the quote that ends the run: most of a goods file is quoted text.
      const size_t quote = bytes.find('"', pos);
      pos = quote == std::string_view::npos ? n : quote;
      continue;
    }
    if (c == ',') {
      ++separators;
      ++pos;
      continue;
    }
    if (IsLineBreakByte(c)) {
      if (c == '\r' && (pos + 1 >= n || bytes[pos + 1] != '\n')) return false;  // a CR alone
      pos += c == '\r' ? 2 : 1;
      if (lineSeparators < 0) lineSeparators = separators;
      else if (separators != lineSeparators) return false;
      separators = 0;
      ++lines;
      // A blank line is nothing the writers make.
      if (pos < n && IsLineBreakByte(bytes[pos])) return false;
      continue;
    }
    ++pos;
  }
  if (inQuotes || n == 0) return false;
  const char last = bytes[n - 1];
  switch (ending) {
    case CsvEnding::kLineBreak:
      if (last != '\n') return false;
      break;
    case CsvEnding::kClosingQuote:
    case CsvEnding::kFilledCell:
      if (IsLineBreakByte(last) || last == ',') return false;
      if (ending == CsvEnding::kClosingQuote && last != '"') return false;
      if (lineSeparators < 0 || separators != lineSeparators) return false;
      ++lines;
      break;
  }
  return lines >= 2;
}
