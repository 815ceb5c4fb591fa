#pragma once
// Writer of comma-separated tables in the program's own layout: an unquoted header line, data
// cells quoted by column, rows joined by CR LF with none after the last, the system code page.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "shared/tstring.h"

class CCsvBuilder {
 public:
  using Row = std::vector<size_t>;  // one text offset per column (StoreText)

  // `growStep` characters are added on top of what a growth of the text store needs.
  CCsvBuilder(int columns, int growStep, int initialCapacity);
  virtual ~CCsvBuilder() = default;
  CCsvBuilder(const CCsvBuilder&) = delete;
  CCsvBuilder& operator=(const CCsvBuilder&) = delete;

  // The first call creates the header row in front of every row added so far, with every
  // column quoted; each call then sets one column's header text and whether its data is quoted.
  void SetHeader(int column, tstring_view text, bool quote);
  // A new row at the end, every cell empty; fill it with StoreText offsets. The reference stays
  // valid while the builder lives.
  Row& AddRow();
  // Keeps a copy of the text with every `"` doubled and returns its offset; an empty text is
  // offset 0. A text ends at its first NUL character.
  size_t StoreText(tstring_view text);

  // The table: rows in order, the header first; cells of quoted columns between `"` in every
  // row but the first; CR LF between rows and none after the last.
  tstring Render(char16_t separator) const;
  // Render(',') in the system code page; empty when there is nothing to write.
  std::string RenderAnsi() const;
  // Writes RenderAnsi() as the whole file (an empty file for a table without rows).
  bool SaveToFile(tstring_view file) const;

  int ColumnCount() const { return columns_; }

 private:
  tstring_view TextAt(size_t offset) const;

  const int columns_;
  const size_t growStep_;
  tstring texts_;         // every stored text followed by a NUL; offset 0 holds the empty text
  std::deque<Row> rows_;  // the header row first once there is one
  bool hasHeader_ = false;
  std::vector<bool> quoted_;  // per column, from the first SetHeader on
};
