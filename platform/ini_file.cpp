#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::u16string TrimBlanks(std::u16string_view s) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

bool IniFile::Load(const std::string& path, CodePage cp) {
  sections_.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;  // a missing file reads as empty; any other failure is one
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string bytes;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (cp == CodePage::kUtf8 && bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    bytes.erase(0, 3);
  Parse(DecodeBytes(bytes, cp));
  return true;
}

void IniFile::Parse(std::u16string_view text) {
  sections_.clear();
  Section* current = nullptr;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find(u'\n', pos);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string line = TrimBlanks(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == u';' || line[0] == u'#') continue;
    if (line.front() == u'[') {
      const size_t close = line.find(u']');
      if (close == std::u16string::npos) continue;
      sections_.push_back(Section{TrimBlanks(std::u16string_view(line).substr(1, close - 1)), {}});
      current = &sections_.back();
      continue;
    }
    const size_t eq = line.find(u'=');
    if (!current || eq == std::u16string::npos) continue;
    std::u16string key = TrimBlanks(std::u16string_view(line).substr(0, eq));
    std::u16string value = TrimBlanks(std::u16string_view(line).substr(eq + 1));
    bool replaced = false;
    for (Entry& e : current->entries) {
      if (EqualsNoCaseAscii(e.key, key)) {
        e.value = value;
        replaced = true;
        break;
      }
    }
    if (!replaced) current->entries.push_back(Entry{std::move(key), std::move(value)});
  }
}

std::optional<std::u16string> IniFile::Get(std::u16string_view section, std::u16string_view key) const {
  for (const Section& s : sections_) {
    if (!EqualsNoCaseAscii(s.name, section)) continue;
    for (const Entry& e : s.entries)
      if (EqualsNoCaseAscii(e.key, key)) return e.value;
  }
  return std::nullopt;
}

std::u16string IniFile::GetOr(std::u16string_view section, std::u16string_view key,
                              std::u16string_view fallback) const {
  auto v = Get(section, key);
  return v ? *v : std::u16string(fallback);
}

}  // namespace platform
