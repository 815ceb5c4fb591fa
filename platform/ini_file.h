#pragma once
// INI files in place of the private-profile functions: sections and keys compared without
// letter case, values trimmed, the file read and written in a given code page. The file is
// kept line by line, so a write changes or adds exactly one line and leaves every other
// section, comment and line as it stood, with its own line ending.
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace platform {

class IniFile {
 public:
  // Reads the file; false when it cannot be read (a missing file reads as empty and is true).
  bool Load(const std::string& path, CodePage cp);
  void Parse(std::u16string_view text);
  // After Load: the file read, but holds no INI text. Such a file holds a NUL or another control
  // character than tab, line feed and carriage return (bytes of no text file: blocks a crash or a
  // failing disk left, a file saved as UTF-16), or not one section header (empty, cut before its
  // first section, or another kind of file). A missing file is not damaged.
  bool damaged() const { return damaged_; }

  // The first "key=value" line of the section (in file order) decides.
  std::optional<std::u16string> Get(std::u16string_view section, std::u16string_view key) const;
  std::u16string GetOr(std::u16string_view section, std::u16string_view key,
                       std::u16string_view fallback) const;

  // Sets the key to the trimmed value: the line that Get reads is rewritten, else the key is
  // added after the section's last line, else the section is added at the end. False, with
  // nothing changed, when a name or the value cannot stand in an INI line (line breaks, NUL,
  // "=" in a key, "]" in a section name, an empty name).
  bool Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);

  std::u16string Render() const;
  // Writes the rendered text through the atomic writer; false (errno set) when that fails.
  bool Save(const std::string& path, CodePage cp) const;

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::u16string text;        // the line as it stands, without its line ending
    std::u16string ending;      // "\r\n", "\n", or empty for a last line without one
    Kind kind = Kind::kOther;
    std::u16string name;        // section name (kSection) or key (kKey), trimmed
    std::u16string value;       // kKey: the trimmed value
    std::u16string section;     // kKey: the section it belongs to
  };
  static Line KeyLine(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                      const std::u16string& ending);
  void InsertLine(size_t at, Line line);

  std::vector<Line> lines_;
  std::u16string newline_ = u"\r\n";  // the file's own line ending, used for added lines
  bool damaged_ = false;
};

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b);
// Hash and equality of texts compared as EqualsNoCaseAscii compares them, for hashed tables of
// keys looked up without the case of ASCII letters.
struct NoCaseAsciiHash {
  size_t operator()(std::u16string_view text) const;
};
struct NoCaseAsciiEqual {
  bool operator()(std::u16string_view a, std::u16string_view b) const { return EqualsNoCaseAscii(a, b); }
};
// Whether text begins with prefix, ASCII letters compared without case.
bool StartsWithNoCaseAscii(std::u16string_view text, std::u16string_view prefix);
std::u16string TrimBlanks(std::u16string_view s);

}  // namespace platform
