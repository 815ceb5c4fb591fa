/*
 * Looks up one plug-in setting. The environment variable is checked first and its value is
 * trimmed; after it comes the key in the [pelmora] section of the program folder's ini file, read
 * as UTF-8.
 */
#include "velqor/link/plugin_settings.h"

#include <cstdlib>
#include <string>

#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"

std::optional<tstring> PluginSetting(tstring_view programFolder, std::string_view key) {
  std::string variable = "PELMORA_";
  // Only ASCII a–z is upper-cased, so the key "item_host" gives PELMORA_ITEM_HOST.
  for (char c : key) variable += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  if (const char* fromEnvironment = std::getenv(variable.c_str()))
    return platform::TrimBlanks(platform::Utf8ToUtf16(fromEnvironment));
  if (programFolder.empty()) return std::nullopt;
  platform::IniFile settings;
  if (!settings.Load(NativePath(tstring(programFolder) + u"/Plugs/pelmora.ini"), platform::CodePage::kUtf8))
    return std::nullopt;
  return settings.Get(u"pelmora", platform::Utf8ToUtf16(key));
}
