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
