/*
 * Builds the library's settings once from a fixed key table: each key is read from an environment
 * variable named PELMORA_ plus the key in upper case, else from the pelmora section of pelmora.ini
 * beside the library, else it keeps the PelmoraSettings default. The key's kind decides how its
 * text reaches the member: hosts lose trailing slashes, texts are copied, paths become UTF-8, and
 * milliseconds must be a positive decimal or the default stays. GetPelmoraSettings loads on its
 * first call and returns that same object afterwards.
 */
#include "pelmora/settings.h"

#include <cstdlib>
#include <optional>

#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/library.h"

namespace {

constexpr char16_t kSection[] = u"pelmora";
constexpr char kEnvironmentPrefix[] = "PELMORA_";
constexpr char kFileName[] = "pelmora.ini";

// The kind selects which member pointer of Key is used: text for kHost and kText, path for kPath,
// number for kMilliseconds.
enum class Kind { kHost, kText, kPath, kMilliseconds };

struct Key {
  const char* name;
  Kind kind;
  tstring PelmoraSettings::*text = nullptr;
  std::string PelmoraSettings::*path = nullptr;
  int PelmoraSettings::*number = nullptr;
};

// Each name serves as both the ini key and the environment suffix, so "ca_file" is read as
// PELMORA_CA_FILE.
const Key kKeys[] = {
    {"gateway", Kind::kHost, &PelmoraSettings::gateway},
    {"container", Kind::kHost, &PelmoraSettings::container},
    {"login", Kind::kHost, &PelmoraSettings::login},
    {"checkcode", Kind::kHost, &PelmoraSettings::checkcode},
    {"shop", Kind::kHost, &PelmoraSettings::shop},
    {"trade", Kind::kHost, &PelmoraSettings::trade},
    {"payment", Kind::kHost, &PelmoraSettings::payment},
    {"home", Kind::kHost, &PelmoraSettings::home},
    {"search", Kind::kHost, &PelmoraSettings::search},
    {"promotion", Kind::kHost, &PelmoraSettings::promotion},
    {"item", Kind::kHost, &PelmoraSettings::item},
    {"buy", Kind::kHost, &PelmoraSettings::buy},
    {"checkout_checkcode", Kind::kHost, &PelmoraSettings::checkoutCheckcode},
    {"publish", Kind::kHost, &PelmoraSettings::publish},
    {"seller", Kind::kHost, &PelmoraSettings::seller},
    {"logistics", Kind::kHost, &PelmoraSettings::logistics},
    {"picture_domain", Kind::kText, &PelmoraSettings::pictureDomain},
    {"cookie_domain", Kind::kText, &PelmoraSettings::cookieDomain},
    {"app_key", Kind::kText, &PelmoraSettings::appKey},
    {"app_secret", Kind::kText, &PelmoraSettings::appSecret},
    {"login_constant", Kind::kText, &PelmoraSettings::loginConstant},
    {"picture_folders", Kind::kText, &PelmoraSettings::pictureFolders},
    {"ca_file", Kind::kPath, nullptr, &PelmoraSettings::caFile},
    {"http_connect_timeout_ms", Kind::kMilliseconds, nullptr, nullptr,
     &PelmoraSettings::httpConnectTimeoutMs},
    {"http_io_timeout_ms", Kind::kMilliseconds, nullptr, nullptr,
     &PelmoraSettings::httpIoTimeoutMs},
    {"http_wait_timeout_ms", Kind::kMilliseconds, nullptr, nullptr,
     &PelmoraSettings::httpWaitTimeoutMs},
};

// A set variable overrides the file, also when it is empty.
std::optional<tstring> FromEnvironment(const char* key) {
  std::string name = kEnvironmentPrefix;
  // Only ASCII lower-case letters are raised; underscores and digits stay, so "http_io_timeout_ms"
  // becomes PELMORA_HTTP_IO_TIMEOUT_MS.
  for (const char* c = key; *c; ++c)
    name += (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 'a' + 'A') : *c;
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return platform::TrimBlanks(platform::Utf8ToUtf16(value));
}

std::optional<int> PositiveMilliseconds(tstring_view text) {
  // Nine digits at most keeps value * 10 inside int: the largest accepted text, 999999999, fits.
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  // Digits that are all zero, such as "000", give 0 and are refused; "1500" gives 1500 and "15s"
  // is refused.
  if (value <= 0) return std::nullopt;
  return value;
}

void Apply(const Key& key, const tstring& value, PelmoraSettings& settings) {
  switch (key.kind) {
    case Kind::kHost: {
      // Callers append paths that begin with "/".
      tstring host = value;
      while (!host.empty() && host.back() == u'/') host.pop_back();
      settings.*key.text = std::move(host);
      break;
    }
    case Kind::kText:
      settings.*key.text = value;
      break;
    case Kind::kPath:
      settings.*key.path = platform::Utf16ToUtf8(value);
      break;
    case Kind::kMilliseconds:
      // An invalid number leaves the member at its default, since each key is applied at most
      // once.
      if (const std::optional<int> ms = PositiveMilliseconds(value)) settings.*key.number = *ms;
      break;
  }
}

std::string SettingsFileBesideLibrary() {
  const std::string folder =
      platform::ModuleDirectory(reinterpret_cast<const void*>(&GetPelmoraSettings));
  if (folder.empty()) return {};
  return folder + "/" + kFileName;
}

}  // namespace

PelmoraSettings LoadPelmoraSettings(const std::string& iniPath) {
  PelmoraSettings settings;
  platform::IniFile file;
  // A file that is missing or cannot be read leaves every key at its default.
  if (!iniPath.empty()) file.Load(iniPath, platform::CodePage::kUtf8);
  for (const Key& key : kKeys) {
    const tstring name = platform::Utf8ToUtf16(key.name);
    std::optional<tstring> value = FromEnvironment(key.name);
    // The file is consulted only when the variable is unset.
    if (!value) value = file.Get(kSection, name);
    if (value) Apply(key, *value, settings);
  }
  return settings;
}

const PelmoraSettings& GetPelmoraSettings() {
  // A function-local static is initialized once, even with concurrent first calls, so changes to
  // the environment or the file after the first call have no effect.
  static const PelmoraSettings settings = LoadPelmoraSettings(SettingsFileBesideLibrary());
  return settings;
}
