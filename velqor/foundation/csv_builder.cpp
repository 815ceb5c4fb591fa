/*
 * Collects a table as rows of offsets into one char16_t buffer, texts_, where each stored text
 * ends in a NUL and offset 0 is the starting NUL that reads as empty. SetHeader puts a header row
 * in front on its first call and records per column whether cells are quoted. StoreText doubles
 * quotes when a text is stored, so Render only joins cells with the separator and rows with CRLF.
 * RenderAnsi and SaveToFile then convert to the system code page.
 */
#include "velqor/foundation/csv_builder.h"

#include <algorithm>

#include "velqor/foundation/text_convert.h"
#include "velqor/foundation/text_files.h"

// At least one column and a grow step of at least 0. The NUL pushed first makes offset 0, which
// new rows hold, read as empty.
CCsvBuilder::CCsvBuilder(int columns, int growStep, int initialCapacity)
    : columns_(std::max(columns, 1)), growStep_(static_cast<size_t>(std::max(growStep, 0))) {
  texts_.reserve(static_cast<size_t>(std::max(initialCapacity, 1)));
  texts_.push_back(u'\0');
}

void CCsvBuilder::SetHeader(int column, tstring_view text, bool quote) {
  if (!hasHeader_) {
    // The header row is added on the first call even when the column is out of range, and every
    // column starts out quoted.
    rows_.emplace_front(static_cast<size_t>(columns_), 0);
    quoted_.assign(static_cast<size_t>(columns_), true);
    hasHeader_ = true;
  }
  if (column < 0 || column >= columns_) return;
  quoted_[static_cast<size_t>(column)] = quote;
  rows_.front()[static_cast<size_t>(column)] = StoreText(text);
}

CCsvBuilder::Row& CCsvBuilder::AddRow() { return rows_.emplace_back(static_cast<size_t>(columns_), 0); }

size_t CCsvBuilder::StoreText(tstring_view text) {
  // The text is cut at its first NUL, because a NUL ends every stored text.
  text = text.substr(0, text.find(u'\0'));
  if (text.empty()) return 0;
  const size_t quotes = static_cast<size_t>(std::count(text.begin(), text.end(), u'"'));
  // For example, `a"b` needs 3 characters plus 1 doubled quote plus 1 NUL. Reserving growStep_
  // beyond that spares a reallocation on each store.
  const size_t needed = texts_.size() + text.size() + quotes + 1;
  if (needed > texts_.capacity()) texts_.reserve(needed + growStep_);
  const size_t offset = texts_.size();
  for (char16_t c : text) {
    texts_.push_back(c);
    // Quotes are doubled here, once, so every later Render only has to wrap the cell.
    if (c == u'"') texts_.push_back(u'"');
  }
  texts_.push_back(u'\0');
  return offset;
}

tstring_view CCsvBuilder::TextAt(size_t offset) const {
  // An offset past the buffer reads as empty rather than failing.
  if (offset >= texts_.size()) return {};
  const tstring_view rest = tstring_view(texts_).substr(offset);
  return rest.substr(0, rest.find(u'\0'));
}

tstring CCsvBuilder::Render(char16_t separator) const {
  tstring out;
  out.reserve(texts_.size() + rows_.size() * (static_cast<size_t>(columns_) * 3 + 2));
  bool first = true;
  for (const Row& row : rows_) {
    if (!first) out.append(u"\r\n");
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out.push_back(separator);
      // The first row is never quoted: it is the header when there is one.
      const bool quote = !first && hasHeader_ && quoted_[c];
      // With no header, no cell is ever quoted. With one, a data cell in a quoted column holding
      // `a"b` renders as "a""b".
      if (quote) out.push_back(u'"');
      out.append(TextAt(row[c]));
      if (quote) out.push_back(u'"');
    }
    first = false;
  }
  return out;
}

std::string CCsvBuilder::RenderAnsi() const { return ToMultiChars(Render(u',')); }

bool CCsvBuilder::SaveToFile(tstring_view file) const { return WriteWholeFile(file, RenderAnsi()); }
