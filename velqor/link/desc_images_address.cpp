/*
 * Tells whether a description picture's address lies on the picture server's domain, and reads the
 * folder number and file name from its path; also names the local copy of a moved picture.
 * AnalyseImageAddress checks the scheme, then the host as the download reads it, then the path's
 * last two segments. LocalCopyName names the copy from a hash of the whole address, so the same
 * address always gives the same file name.
 */
#include "velqor/link/desc_images_address.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/codepage.h"
#include "velqor/link/plugin_settings.h"
#include "velqor/foundation/folders.h"
#include "velqor/foundation/md5_file.h"
#include "velqor/foundation/text_fields.h"
#include "velqor/store/http_download.h"

namespace {

char16_t LowerAsciiUnit(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

tstring Lower(tstring_view text) {
  tstring out(text);
  std::transform(out.begin(), out.end(), out.begin(), LowerAsciiUnit);
  return out;
}

size_t SchemeLength(tstring_view address) {
  const tstring head = Lower(address.substr(0, 8));
  if (head.starts_with(u"http://")) return 7;
  if (head.starts_with(u"https://")) return 8;
  return 0;
}

// A leading dot on the domain is ignored. Host "a.b.c" matches domain "b.c", but "ab.c" does not,
// because the unit before the suffix must be a dot.
bool HostOnDomain(tstring_view host, tstring_view domain) {
  if (!domain.empty() && domain.front() == u'.') domain.remove_prefix(1);
  if (host.empty() || domain.empty()) return false;
  const tstring h = Lower(host);
  const tstring d = Lower(domain);
  if (h == d) return true;
  return h.size() > d.size() + 1 && h.ends_with(d) && h[h.size() - d.size() - 1] == u'.';
}

bool IsExtensionCharacter(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

// Reads digits up to the first non-digit, so "12ab" gives 12, and text with no leading digit gives
// 0. Only a value past INT64_MAX gives none.
std::optional<int64_t> LeadingDecimal(tstring_view text) {
  int64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    const int digit = c - u'0';
    if (value > (INT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<DescImageAddress> AnalyseImageAddress(tstring_view address, tstring_view pictureDomain) {
  const size_t scheme = SchemeLength(address);
  if (scheme == 0) return std::nullopt;
  // The host is the one the download connects to, read by the download's own reading of the
  // address (which refuses control characters): nothing the text hides from one reading reaches
  // the other.
  const std::optional<DownloadAddress> download = ReadDownloadAddress(address);
  if (!download || !HostOnDomain(platform::Utf8ToUtf16(download->host), pictureDomain)) return std::nullopt;

  const tstring_view rest = address.substr(scheme);
  const size_t authorityEnd = std::min(rest.find_first_of(u"/?#"), rest.size());

  tstring_view path = rest.substr(authorityEnd);
  path = path.substr(0, std::min(path.find_first_of(u"?#"), path.size()));
  const size_t last = path.rfind(u'/');
  // The path needs a folder segment before the file and a non-empty file name. For "/p/123/x.jpg"
  // the folder is 123 and the name is "x.jpg".
  if (last == tstring_view::npos || last == 0 || last + 1 == path.size()) return std::nullopt;
  const size_t before = path.rfind(u'/', last - 1);  // found: the path starts with "/"
  const std::optional<int64_t> folder = LeadingDecimal(path.substr(before + 1, last - before - 1));
  if (!folder) return std::nullopt;
  return DescImageAddress{*folder, tstring(path.substr(last + 1))};
}

// An unset setting gives an empty domain, and HostOnDomain then matches no host.
tstring PictureServerDomain() { return PluginSetting(ProgramFolder(), "picture_domain").value_or(tstring()); }

tstring LocalCopyName(tstring_view address, tstring_view fileName) {
  static constexpr size_t kLongestExtension = 5;
  const Md5Digest digest = Md5Buffer(platform::Utf16ToUtf8(address));
  tstring name = DigestToHex(digest.data(), false);

  // Used when the name has no dot or its extension is empty, longer than 5 units, or not ASCII
  // letters and digits. "Photo.PNG" keeps "png".
  tstring extension = u"jpg";
  const size_t dot = fileName.rfind(u'.');
  if (dot != tstring_view::npos) {
    const tstring_view given = fileName.substr(dot + 1);
    if (!given.empty() && given.size() <= kLongestExtension &&
        std::all_of(given.begin(), given.end(), IsExtensionCharacter)) {
      extension = Lower(given);
    }
  }
  return name + u"." + extension;
}
