#include "velqor/foundation/csv_whole.h"

namespace {

bool IsLineBreakByte(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void CWholeCsvCheck::LineBreaks(std::string_view run) {
  // One line break ends the line; a CR alone or a blank line is nothing the writers make.
  if (run != "\r\n" && run != "\n") broken_ = true;
  if (lineSeparators_ < 0) lineSeparators_ = separators_;
  else if (separators_ != lineSeparators_) broken_ = true;
  separators_ = 0;
  ++lines_;
}

bool CWholeCsvCheck::IsWhole(std::string_view bytes, CsvEnding ending) const {
  if (broken_ || bytes.empty()) return false;
  int lines = lines_;
  const char last = bytes.back();
  switch (ending) {
    case CsvEnding::kLineBreak:
      if (last != '\n') return false;
      break;
    case CsvEnding::kClosingQuote:
    case CsvEnding::kFilledCell:
      if (IsLineBreakByte(last) || last == ',') return false;
      if (ending == CsvEnding::kClosingQuote && last != '"') return false;
      if (lineSeparators_ < 0 || separators_ != lineSeparators_) return false;
      ++lines;
      break;
  }
  return lines >= 2;
}

bool IsWholeCsvFile(std::string_view bytes, CsvEnding ending) {
  CWholeCsvCheck check;
  bool inQuotes = false;
  size_t pos = 0;
  const size_t n = bytes.size();
  while (pos < n && !check.Broken()) {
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
      check.Separator();
      ++pos;
      continue;
    }
    if (IsLineBreakByte(c)) {
      size_t end = pos + 1;
      while (end < n && IsLineBreakByte(bytes[end])) ++end;
      check.LineBreaks(bytes.substr(pos, end - pos));
      pos = end;
      continue;
    }
    ++pos;
  }
  check.End(inQuotes);
  return check.IsWhole(bytes, ending);
}
