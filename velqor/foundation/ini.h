#pragma once
// CIni: reading and writing one section at a time of an INI file in the system code page.
// Sections and keys ignore letter case; values are trimmed. A write changes only its own line
// and goes to disk at once through the atomic writer, unless it is part of a group that
// CommitWrites lands in one replacement. Writes of all CIni objects are serialised, and each
// re-reads the file first, so two writers never lose each other's keys.
#include <vector>

#include "platform/ini_file.h"
#include "shared/tstring.h"
#include "velqor/foundation/numbers.h"

class CIni {
 public:
  static constexpr size_t kMaxValueLength = 255;

  // An empty file name is the executable's name with ".ini" in the program folder; a relative
  // one is taken in the program folder. An empty section is the application's name, "Velqor".
  CIni(tstring_view file, tstring_view section);
  virtual ~CIni() = default;

  // The key of the current section, at most kMaxValueLength characters; the default when the
  // key is missing.
  tstring GetString(tstring_view defaultValue, tstring_view key);
  // A named section becomes the current one for this and every later call; an empty name keeps
  // the current one. The text read converts as the C library's decimal conversion does
  // (leading blanks, sign and digits; anything else is 0; out of range gives the nearest limit).
  int GetInt(tstring_view section, tstring_view key, int defaultValue);
  int GetBool(tstring_view section, tstring_view key, int defaultValue);  // 1 when not 0

  // False when nothing was written: a value that cannot stand in an INI line, a file that
  // exists but cannot be read, or a failed write.
  bool WriteString(tstring_view section, tstring_view key, tstring_view value);
  bool WriteInt(tstring_view section, tstring_view key, int value);
  bool WriteBool(tstring_view section, tstring_view key, int value);  // any integer, as "%d"

  void SetSection(tstring_view section);

  // Writes after BeginWrites wait in memory (reads see them) until CommitWrites puts them all
  // into the file in one replacement.
  void BeginWrites();
  bool CommitWrites();

  // False when the file existed but could not be read at construction.
  bool readable() const { return readable_; }
  // True when the file read at construction but held no INI text (platform::IniFile::damaged).
  bool damaged() const { return document_.damaged(); }
  const tstring& file() const { return file_; }
  const tstring& section() const { return section_; }

 private:
  struct PendingWrite {
    tstring section, key, value;
  };

  tstring file_;
  tstring section_;
  platform::IniFile document_;
  bool readable_ = true;
  bool batching_ = false;
  std::vector<PendingWrite> pending_;
};
