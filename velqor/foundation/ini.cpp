/*
 * Resolves the INI file name against the program folder, loads the file once at construction, and
 * serves reads from that in-memory document. Each unbatched write takes the process-wide lock,
 * reloads the file, changes one key, saves it, and then adopts the saved document, so keys written
 * by other CIni objects survive. Batched writes change only the memory copy; CommitWrites replays
 * them onto a fresh load.
 */
#include "velqor/foundation/ini.h"

#include <unistd.h>

#include <climits>
#include <mutex>

#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/library.h"
#include "velqor/foundation/folders.h"

namespace {

// One lock for every INI write of the process: each write is read, change, replace.
std::mutex& IniWriteMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string ExecutableBaseName() {
  char buffer[4096];
  // readlink adds no terminator; the byte count bounds the string. When there is no slash, rfind
  // gives npos, and npos + 1 is 0, which keeps the whole text.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "Velqor";
  std::string path(buffer, static_cast<size_t>(n));
  return path.substr(path.rfind('/') + 1);
}

tstring ResolveFile(tstring_view file) {
  const tstring folder = platform::Utf8ToUtf16(platform::ProgramDirectory());
  if (file.empty()) {
    std::string base = ExecutableBaseName();
    // A dot at index 0 stays: "velqor.bin" gives "velqor.ini", but ".velqor" gives ".velqor.ini".
    if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
    return folder + u"/" + platform::Utf8ToUtf16(base) + u".ini";
  }
  if (file.front() == u'/') return tstring(file);
  return folder + u"/" + tstring(file);
}

}  // namespace

CIni::CIni(tstring_view file, tstring_view section)
    : file_(ResolveFile(file)), section_(section.empty() ? tstring(u"Velqor") : tstring(section)) {
  // Writes refuse to run when this load failed.
  readable_ = document_.Load(NativePath(file_), platform::kSystemCodePage);
}

void CIni::SetSection(tstring_view section) {
  if (!section.empty()) section_.assign(section);
}

tstring CIni::GetString(tstring_view defaultValue, tstring_view key) {
  tstring value = document_.GetOr(section_, key, defaultValue);
  if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
  return value;
}

int CIni::GetInt(tstring_view section, tstring_view key, int defaultValue) {
  SetSection(section);
  // The default goes through the same text conversion as a stored value.
  return TextToInt(GetString(platform::Format(u"%d", defaultValue), key));
}

int CIni::GetBool(tstring_view section, tstring_view key, int defaultValue) {
  // For example, "-3" gives 1.
  return GetInt(section, key, defaultValue) != 0 ? 1 : 0;
}

bool CIni::WriteString(tstring_view section, tstring_view key, tstring_view value) {
  SetSection(section);
  if (batching_) {
    // The memory document changes at once, so reads see the value; the current section is stored
    // with the write.
    if (!document_.Set(section_, key, value)) return false;
    pending_.push_back(PendingWrite{section_, tstring(key), tstring(value)});
    return true;
  }
  std::lock_guard<std::mutex> lock(IniWriteMutex());
  platform::IniFile current;
  // The reload under the lock keeps a change that another CIni made in between.
  if (!readable_ || !current.Load(NativePath(file_), platform::kSystemCodePage)) return false;
  if (!current.Set(section_, key, value)) return false;
  if (!current.Save(NativePath(file_), platform::kSystemCodePage)) return false;
  // Reads now also see keys that other writers saved.
  document_ = std::move(current);
  return true;
}

bool CIni::WriteInt(tstring_view section, tstring_view key, int value) {
  return WriteString(section, key, platform::Format(u"%d", value));
}

bool CIni::WriteBool(tstring_view section, tstring_view key, int value) { return WriteInt(section, key, value); }

void CIni::BeginWrites() {
  batching_ = true;
  pending_.clear();
}

bool CIni::CommitWrites() {
  batching_ = false;
  // Batching ends and the queue empties even when the commit fails; in that case the queued writes
  // are lost from the file.
  std::vector<PendingWrite> writes = std::move(pending_);
  pending_.clear();
  std::lock_guard<std::mutex> lock(IniWriteMutex());
  platform::IniFile current;
  if (!readable_ || !current.Load(NativePath(file_), platform::kSystemCodePage)) return false;
  // Set results are ignored here: each value was already accepted by Set when it was queued.
  for (const PendingWrite& write : writes) current.Set(write.section, write.key, write.value);
  if (!current.Save(NativePath(file_), platform::kSystemCodePage)) return false;
  document_ = std::move(current);
  return true;
}
