/*
 * Builds the text of a freedesktop launcher for the program file and writes it to the desktop.
 * CreateShellLink derives the icon path from the target's folder and hands both to
 * DesktopEntryText. DesktopEntryText refuses a target or icon with control characters. It quotes
 * Exec with ExecArgument and then escapes backslashes with EntryValue for the entry format. The
 * file is written in one atomic replacement and then marked executable.
 */
#include "velqor/ui/shell/desktop_shortcut.h"

#include <sys/stat.h>

#include <QDir>
#include <QStandardPaths>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "velqor/foundation/folders.h"
#include "velqor/ui/qt_text.h"

namespace {

bool HasControlCharacters(tstring_view text) {
  for (char16_t c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A value of the entry format: backslash is its escape character.
std::string EntryValue(const std::string& text) {
  std::string value;
  for (char c : text) {
    if (c == '\\') value += "\\\\";
    else value += c;
  }
  return value;
}

// One argument of Exec: in double quotes, with the characters the format reserves inside quotes
// escaped; "%" is a field code unless doubled.
std::string ExecArgument(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    // Quoting comes first and EntryValue runs on the result, so each backslash of the path ends up
    // as four. Example: a\b becomes "a\\\\b" in the file.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace

std::optional<tstring> DesktopFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) return std::nullopt;
  return FromQString(QDir::cleanPath(folder));
}

std::optional<std::string> DesktopEntryText(tstring_view target, tstring_view icon) {
  if (target.empty() || HasControlCharacters(target) || HasControlCharacters(icon)) return std::nullopt;
  const std::string program = platform::Utf16ToUtf8(target);
  const size_t slash = program.rfind('/');
  // A target with no slash, or one directly under the root, gets "/" as its working folder.
  // Example: /opt/v/velqor gives /opt/v.
  const std::string folder = slash == std::string::npos || slash == 0 ? "/" : program.substr(0, slash);
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.0\n";
  text += "Name=Velqor（Velqor）\n";
  text += "Exec=" + EntryValue(ExecArgument(program)) + "\n";
  text += "Path=" + EntryValue(folder) + "\n";
  if (!icon.empty()) text += "Icon=" + EntryValue(platform::Utf16ToUtf8(icon)) + "\n";
  text += "Terminal=false\n";
  text += "Categories=Office;\n";
  return text;
}

int CreateShellLink(tstring_view target, tstring_view linkPath) {
  const tstring program(target);
  const size_t slash = program.rfind(u'/');
  // Without a slash no icon is named, and DesktopEntryText then leaves out the Icon line.
  const tstring icon = slash == tstring::npos ? tstring() : program.substr(0, slash) + u"/res/icons/130.png";
  const std::optional<std::string> text = DesktopEntryText(target, icon);
  if (!text) return 0;
  const std::string path = NativePath(linkPath);
  if (!platform::WriteFileAtomic(path, *text)) return 0;
  ::chmod(path.c_str(), 0755);
  return 1;
}
