/*
 * Finds the user's home and documents folders under the XDG conventions and builds a child path
 * from a single name. DocumentsFolder takes home from HOME or the password database and reads
 * user-dirs.dirs in the XDG config folder. It falls back to home plus "/Documents" when that file
 * or its entry is absent or not absolute. IsSafePathName and JoinPath let a name become only one
 * path component below a base.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/atomic_file.h"

namespace platform {
namespace {

std::optional<std::string> HomeFolder() {
  // HOME counts only when absolute; otherwise the password entry of the real user is used.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home);
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // An entry larger than the buffer makes getpwuid_r fail, and the result is then nullopt.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return std::string(found->pw_dir);
  return std::nullopt;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs file: a quoted shell word that is either an
// absolute path or "$HOME" followed by a relative one.
std::optional<std::string> DocumentsEntry(std::string_view text, const std::string& home) {
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  std::optional<std::string> result;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    // The key must open the line, after blanks only, with no space before "=".
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    if (line.empty() || line.front() != '"') continue;
    std::string value;
    bool closed = false;
    for (size_t i = 1; i < line.size(); ++i) {
      const char c = line[i];
      // A backslash takes the next character literally; a backslash at the very end is kept as
      // text.
      if (c == '\\' && i + 1 < line.size()) {
        value.push_back(line[++i]);
      } else if (c == '"') {
        closed = true;
        break;
      } else {
        value.push_back(c);
      }
    }
    if (!closed) continue;
    // "$HOME" expands only alone or before "/": with home "/home/u", "$HOME/Docs" becomes
    // "/home/u/Docs", while "$HOMEX" stays unexpanded and is then dropped as relative.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      value = home + value.substr(5);
    }
    if (!value.empty() && value.front() == '/') result = WithoutTrailingSlash(value);  // the last entry wins
  }
  return result;
}

}  // namespace

std::optional<std::string> DocumentsFolder() {
  const std::optional<std::string> home = HomeFolder();
  if (!home) return std::nullopt;
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') config = xdg;
  else config = *home + "/.config";
  if (std::optional<std::string> text = ReadWholeFile(WithoutTrailingSlash(config) + "/user-dirs.dirs")) {
    if (std::optional<std::string> documents = DocumentsEntry(*text, WithoutTrailingSlash(*home))) return documents;
  }
  return WithoutTrailingSlash(*home) + "/Documents";
}

bool IsSafePathName(std::u16string_view name) {
  // Rejects "", "." and any name holding "..", such as "a..b".
  if (name.empty() || name == u".") return false;
  if (name.find(u"..") != std::u16string_view::npos) return false;
  for (const char16_t c : name) {
    // Both slash kinds, control characters and DEL are refused, so the name stays one component.
    if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::optional<std::u16string> JoinPath(std::u16string_view base, std::u16string_view name) {
  if (base.empty() || !IsSafePathName(name)) return std::nullopt;
  std::u16string path(base);
  // No second slash is added after a base that already ends in one.
  if (path.back() != u'/') path.push_back(u'/');
  path.append(name);
  return path;
}

}  // namespace platform
