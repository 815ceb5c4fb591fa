#include "velqor/ui/batch/collect_history.h"

#include "platform/format.h"
#include "platform/ini_file.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/ini.h"

namespace {

constexpr char16_t kSection[] = u"TbCollect";

tstring KeyOf(size_t number) { return platform::Format(u"TbUser_%d", static_cast<int>(number)); }

}  // namespace

std::optional<tstring> CollectHistoryFile() {
  const tstring root = StoreRoot();
  if (root.empty()) return std::nullopt;
  return FormatPath(u"%s/Config/tb_collect.ini", root);
}

std::vector<tstring> LoadCollectNickHistory(tstring_view file) {
  CIni ini(file, kSection);
  std::vector<tstring> nicks;
  for (size_t n = 1; n <= kCollectHistoryMax; ++n) {
    tstring nick = ini.GetString(u"", KeyOf(n));
    if (nick.empty()) break;
    nicks.push_back(std::move(nick));
  }
  return nicks;
}

bool SaveCollectNickHistory(tstring_view file, const std::vector<tstring>& nicks) {
  CIni ini(file, kSection);
  ini.BeginWrites();
  size_t written = 0;
  for (size_t i = 0; i < nicks.size() && i < kCollectHistoryMax; ++i) {
    // The file's values are read without their blanks, and an empty one ends the list: a nick of
    // blanks written as it stands would lose every nick after it.
    const tstring nick = platform::TrimBlanks(nicks[i]);
    if (nick.empty()) continue;
    if (ini.WriteString(kSection, KeyOf(++written), nick)) continue;
    --written;  // a nick that cannot stand in an INI line is left out, without a gap
  }
  return ini.CommitWrites();
}

bool PutNickFirst(std::vector<tstring>& nicks, tstring_view nick) {
  for (const tstring& entry : nicks) {
    if (entry.size() >= nick.size() && platform::EqualsNoCaseAscii(tstring_view(entry).substr(0, nick.size()), nick))
      return false;
  }
  nicks.insert(nicks.begin(), tstring(nick));
  return true;
}
