/*
 * Keeps an INI file as a list of parsed lines, so reads look up keys and writes touch only the
 * lines they change. Load reads the raw bytes, drops a UTF-8 byte-order mark and decodes the rest
 * in the given code page. It then hands the text to Parse, which tags each line as a section
 * header, a key or other, and records the file's line ending. Set and InsertLine edit that list,
 * and Render and Save turn it back into text with each line's own ending. The free helpers
 * compare, hash and trim texts, folding only ASCII letters.
 */
#include "platform/ini_file.h"

#include <algorithm>

#include "platform/atomic_file.h"

namespace platform {

size_t NoCaseAsciiHash::operator()(std::u16string_view text) const {
  size_t hash = 14695981039346656037ull;  // FNV-1a over the lower-cased code units
  // A–Z are folded exactly as EqualsNoCaseAscii folds them, so texts equal under it also hash
  // equal.
  for (char16_t c : text) hash = (hash ^ (c >= u'A' && c <= u'Z' ? c + 32 : c)) * 1099511628211ull;
  return hash;
}

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    // Only ASCII A–Z are folded; every other code unit must match exactly.
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool StartsWithNoCaseAscii(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCaseAscii(text.substr(0, prefix.size()), prefix);
}

std::u16string TrimBlanks(std::u16string_view s) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

namespace {

// A byte no INI text holds in any code page the files are read in: every byte below 0x20 stands
// for itself there, never for a part of a wider character.
bool HoldsControlByte(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') return true;
  }
  return false;
}

}  // namespace

bool IniFile::Load(const std::string& path, CodePage cp) {
  // State is reset first, so a failed read leaves an empty file with default line ending.
  lines_.clear();
  newline_ = u"\r\n";
  damaged_ = false;
  ReadFailure why = ReadFailure::kNone;
  std::optional<std::string> bytes = ReadWholeFile(path, &why);
  if (!bytes) return why == ReadFailure::kMissing;  // a missing file reads as empty; any other failure is one
  // A byte-order mark is removed only when the code page is UTF-8.
  if (cp == CodePage::kUtf8 && bytes->size() >= 3 && bytes->compare(0, 3, "\xEF\xBB\xBF") == 0)
    bytes->erase(0, 3);
  Parse(DecodeBytes(*bytes, cp));
  // The control-byte test runs on the raw bytes, after the mark is removed.
  damaged_ = HoldsControlByte(*bytes) ||
             std::none_of(lines_.begin(), lines_.end(), [](const Line& line) { return line.kind == Kind::kSection; });
  return true;
}

void IniFile::Parse(std::u16string_view text) {
  lines_.clear();
  newline_ = u"\r\n";
  bool endingSeen = false;
  bool inSection = false;
  std::u16string current;  // the section the next key belongs to
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(u'\n', pos);
    Line line;
    if (end == std::u16string_view::npos) {
      line.text.assign(text.substr(pos));
      pos = text.size();
    } else {
      line.text.assign(text.substr(pos, end - pos));
      line.ending = u"\n";
      if (!line.text.empty() && line.text.back() == u'\r') {
        line.text.pop_back();
        line.ending = u"\r\n";
      }
      // newline_ takes the ending of the first line that has one; a file of one unterminated line
      // keeps "\r\n".
      if (!endingSeen) newline_ = line.ending;
      endingSeen = true;
      pos = end + 1;
    }
    const std::u16string trimmed = TrimBlanks(line.text);
    if (trimmed.empty() || trimmed[0] == u';' || trimmed[0] == u'#') {
      // comment or blank line
    } else if (trimmed.front() == u'[') {
      // A "[" without "]" stays kOther and starts no section; text after "]" is ignored, so "[a]
      // x" names section "a".
      const size_t close = trimmed.find(u']');
      if (close != std::u16string::npos) {
        line.kind = Kind::kSection;
        line.name = TrimBlanks(std::u16string_view(trimmed).substr(1, close - 1));
      }
    } else if (const size_t eq = trimmed.find(u'='); inSection && eq != std::u16string::npos) {
      line.kind = Kind::kKey;
      line.name = TrimBlanks(std::u16string_view(trimmed).substr(0, eq));
      line.value = TrimBlanks(std::u16string_view(trimmed).substr(eq + 1));
      line.section = current;
    }
    if (line.kind == Kind::kSection) {
      inSection = true;
      current = line.name;
    }
    lines_.push_back(std::move(line));
  }
}

std::optional<std::u16string> IniFile::Get(std::u16string_view section, std::u16string_view key) const {
  for (const Line& line : lines_) {
    // The first match in file order wins, even over duplicates in a repeated section.
    if (line.kind == Kind::kKey && EqualsNoCaseAscii(line.section, section) && EqualsNoCaseAscii(line.name, key))
      return line.value;
  }
  return std::nullopt;
}

std::u16string IniFile::GetOr(std::u16string_view section, std::u16string_view key,
                              std::u16string_view fallback) const {
  auto v = Get(section, key);
  return v ? *v : std::u16string(fallback);
}

namespace {

bool HasLineBreakOrNul(std::u16string_view s) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return s.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string_view::npos;
}

}  // namespace

IniFile::Line IniFile::KeyLine(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                               const std::u16string& ending) {
  Line line;
  line.kind = Kind::kKey;
  line.name.assign(key);
  line.value.assign(value);
  line.section.assign(section);
  // The line is rebuilt compactly as "key=value", so the old spacing around "=" is lost.
  line.text = line.name + u"=" + line.value;
  line.ending = ending;
  return line;
}

void IniFile::InsertLine(size_t at, Line line) {
  // A last line without its own line ending gets one before anything follows it.
  if (at > 0 && lines_[at - 1].ending.empty()) lines_[at - 1].ending = newline_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

bool IniFile::Set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::u16string sectionName = TrimBlanks(section);
  const std::u16string keyName = TrimBlanks(key);
  const std::u16string text = TrimBlanks(value);
  // Every check runs before any edit, so a false return leaves the lines untouched.
  if (sectionName.empty() || keyName.empty()) return false;
  if (HasLineBreakOrNul(sectionName) || HasLineBreakOrNul(keyName) || HasLineBreakOrNul(text)) return false;
  if (sectionName.find(u']') != std::u16string::npos) return false;
  // A key starting with "[", ";" or "#" would read back as a header or a comment.
  if (keyName.find(u'=') != std::u16string::npos || keyName[0] == u'[' || keyName[0] == u';' || keyName[0] == u'#')
    return false;

  for (Line& line : lines_) {
    if (line.kind == Kind::kKey && EqualsNoCaseAscii(line.section, sectionName) &&
        EqualsNoCaseAscii(line.name, keyName)) {
      // The section keeps its stored spelling and the line keeps its own ending; the key takes the
      // new spelling.
      line = KeyLine(line.section, keyName, text, line.ending);
      return true;
    }
  }
  // A new key goes after the last non-blank line of the section's first block.
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Kind::kSection || !EqualsNoCaseAscii(lines_[i].name, sectionName)) continue;
    size_t last = i;
    // The scan stops at the next header. Blank lines after the last non-blank one stay after the
    // new key: for "[s]", "a=1", a blank line and "[t]", the key goes in at index 2. Only the
    // first matching header is used.
    for (size_t j = i + 1; j < lines_.size() && lines_[j].kind != Kind::kSection; ++j) {
      if (!TrimBlanks(lines_[j].text).empty()) last = j;
    }
    InsertLine(last + 1, KeyLine(lines_[i].name, keyName, text, newline_));
    return true;
  }
  Line header;
  header.kind = Kind::kSection;
  header.name = sectionName;
  header.text = u"[" + sectionName + u"]";
  header.ending = newline_;
  // With no matching header, the header and the key are appended; InsertLine first gives an
  // unterminated last line an ending.
  InsertLine(lines_.size(), std::move(header));
  InsertLine(lines_.size(), KeyLine(sectionName, keyName, text, newline_));
  return true;
}

std::u16string IniFile::Render() const {
  std::u16string out;
  for (const Line& line : lines_) {
    // Unedited lines render as the exact text Parse received.
    out += line.text;
    out += line.ending;
  }
  return out;
}

bool IniFile::Save(const std::string& path, CodePage cp) const {
  return WriteFileAtomic(path, EncodeText(Render(), cp));
}

}  // namespace platform
