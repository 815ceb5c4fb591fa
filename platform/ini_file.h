#pragma once
// INI files in place of the private-profile functions: sections and keys compared without
// letter case, values trimmed, the file read in a given code page. Lines that are not
// "key=value" inside a section are kept as they stand.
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

  std::optional<std::u16string> Get(std::u16string_view section, std::u16string_view key) const;
  std::u16string GetOr(std::u16string_view section, std::u16string_view key,
                       std::u16string_view fallback) const;

 private:
  struct Entry {
    std::u16string key;
    std::u16string value;
  };
  struct Section {
    std::u16string name;
    std::vector<Entry> entries;
  };
  std::vector<Section> sections_;
};

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b);
std::u16string TrimBlanks(std::u16string_view s);

}  // namespace platform
