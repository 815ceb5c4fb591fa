#pragma once
// Whether a table file in the program's own CSV form arrived whole. A file cut short by a crash,
// a full disk or a copy that stopped half-way still parses, but into fewer or shorter rows than
// were written; a reader that took it as whole would lose the rest without a word. The program's
// writers leave a mark at the end (a closing quote, a filled last cell, a final line break), and
// every one of their lines holds exactly the header's number of cells, so a cut inside a line
// shows. A cut that falls exactly on a line's end (where the same mark stands) cannot be told
// from a whole file: the form has no count of its lines.
#include <string_view>

// How the writer ends the file.
enum class CsvEnding {
  kLineBreak,   // every line, the last one too, ends with a line break
  kClosingQuote,  // no line break after the last line, whose last cell is quoted
  kFilledCell,  // no line break after the last line, whose last cell is never empty
};

// True when the file's bytes (system code page) hold a header line and at least one data line,
// every line with as many cells as the header (separators inside quotes not counting), every
// quote closed, and the ending the writer gives. Line breaks are CR LF or LF alone. The checked
// characters are all below 0x30, so no byte of a two- or four-byte character is taken for one.
bool IsWholeCsvFile(std::string_view bytes, CsvEnding ending);

// The same check, made beside a reader that passes over the bytes anyway (the goods files'
// parser), so that the bytes are passed over once: it is told, in order, each separator and each
// run of line-break bytes that stand outside quotes, then where the bytes end. Its verdict is
// IsWholeCsvFile's for the same bytes.
class CWholeCsvCheck {
 public:
  void Separator() { ++separators_; }
  // A run of CR and LF bytes, all of them up to the next other byte.
  void LineBreaks(std::string_view run);
  // The bytes ended, with a quote left open or not.
  void End(bool inQuotes) { broken_ = broken_ || inQuotes; }
  // Known already not to be whole, whatever follows.
  bool Broken() const { return broken_; }
  // After End: whether `bytes`, the bytes told, are whole with that ending.
  bool IsWhole(std::string_view bytes, CsvEnding ending) const;

 private:
  int separators_ = 0;       // on the current line
  int lineSeparators_ = -1;  // the header's; every later line must have as many
  int lines_ = 0;            // lines ended by a line break
  bool broken_ = false;
};
