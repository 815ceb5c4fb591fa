/*
 * Decides whether a picture to upload may be used. An address counts when it has an http or https
 * scheme. For such an address, PictureSpacePath pulls the host out of the authority, checks it
 * against the picture domain, and returns the tail of the address after a known path marker.
 * LoadAllowedPicture rejects relative paths and ".." steps on the text as given, then resolves
 * links. It reads the file only when its canonical path lies below the canonical form of an
 * allowed folder.
 */
#include "pelmora/top_picture_source.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "pelmora/text_util.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace pelmora {
namespace {

namespace fs = std::filesystem;

size_t SchemeLength(tstring_view address) {
  if (platform::StartsWithNoCaseAscii(address, u"http://")) return 7;
  if (platform::StartsWithNoCaseAscii(address, u"https://")) return 8;
  return 0;
}

// Taken by value, so lowering the case leaves the caller's strings alone; "img.example.com" on
// "example.com" checks position 15-11-1=3, a '.', so it is true, while "badexample.com" checks
// position 2, 'd', so it is false.
bool HostOnDomain(tstring host, tstring domain) {
  ToLowerAscii(host);
  ToLowerAscii(domain);
  if (!domain.empty() && domain.front() == u'.') domain.erase(0, 1);
  if (domain.empty() || host.empty()) return false;
  if (host == domain) return true;
  return host.size() > domain.size() + 1 && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == u'.';
}

// Steps split on both separators, and ".." counts only as a whole step, so "a..b" passes; the loop
// runs while start <= size, so an empty last step is also looked at.
bool HasParentStep(tstring_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(u"/\\", start);
    if (end == tstring_view::npos) end = path.size();
    if (path.substr(start, end - start) == u"..") return true;
    start = end + 1;
  }
  return false;
}

// Both paths canonical: the file lies below the folder when every step of the folder is its
// step too and it has more.
bool Inside(const fs::path& file, const fs::path& folder) {
  auto f = file.begin();
  for (auto d = folder.begin(); d != folder.end(); ++d, ++f) {
    if (f == file.end() || *f != *d) return false;
  }
  return f != file.end();
}

}  // namespace

bool IsPictureAddress(tstring_view picture) { return SchemeLength(picture) != 0; }

std::optional<tstring> PictureSpacePath(tstring_view address, tstring_view pictureDomain) {
  const size_t scheme = SchemeLength(address);
  if (scheme == 0) return std::nullopt;
  const tstring_view rest = address.substr(scheme);
  // With none of "/?#" present, find gives npos and the min makes the whole rest the authority.
  const size_t authorityEnd = std::min(rest.find_first_of(u"/?#"), rest.size());
  tstring_view host = rest.substr(0, authorityEnd);
  // The last '@' ends any user part and the first ':' starts a port, so "u@h:80" leaves host "h".
  if (const size_t at = host.rfind(u'@'); at != tstring_view::npos) host.remove_prefix(at + 1);
  if (const size_t colon = host.find(u':'); colon != tstring_view::npos)
    host = host.substr(0, colon);
  if (!HostOnDomain(tstring(host), tstring(pictureDomain))) return std::nullopt;

  const size_t pathStart = scheme + authorityEnd;
  const tstring_view afterHost = address.substr(pathStart);
  const tstring_view path =
      afterHost.substr(0, std::min(afterHost.find_first_of(u"?#"), afterHost.size()));
  // Markers are tried in this order, so "/imgextra/" wins even when "/bao/uploaded/" comes earlier
  // in the path.
  for (const tstring_view marker : {tstring_view(u"/imgextra/"), tstring_view(u"/bao/uploaded/")}) {
    const size_t found = path.find(marker);
    if (found != tstring_view::npos)
      return tstring(address.substr(pathStart + found + marker.size()));
  }
  return std::nullopt;
}

std::optional<PictureFile> LoadAllowedPicture(tstring_view path,
                                              const std::vector<tstring>& folders) {
  const fs::path given(platform::Utf16ToUtf8(path));
  // The ".." check runs on the text before canonical resolves it away.
  if (path.empty() || !given.is_absolute() || HasParentStep(path)) return std::nullopt;
  std::error_code error;
  const fs::path real = fs::canonical(given, error);
  // A failing status query sets error, so it also rejects the file.
  if (error || !fs::is_regular_file(real, error) || error) return std::nullopt;

  bool allowed = false;
  for (const tstring& folder : folders) {
    const fs::path folderPath(platform::Utf16ToUtf8(folder));
    // Empty or relative folder entries are skipped rather than failing the load.
    if (folder.empty() || !folderPath.is_absolute()) continue;
    // On success canonical clears error, so a missing folder does not block the folders after it.
    const fs::path realFolder = fs::canonical(folderPath, error);
    if (!error && Inside(real, realFolder)) {
      allowed = true;
      break;
    }
  }
  if (!allowed) return std::nullopt;

  // A read error part-way gives nothing rather than a picture cut short.
  std::optional<std::string> bytes = platform::ReadWholeFile(real.string());
  if (!bytes) return std::nullopt;
  // The picture keeps the path as the caller gave it, not the resolved one.
  return PictureFile{tstring(path), std::move(*bytes)};
}

}  // namespace pelmora
