#include "shared/http/cookie_jar.h"

#include <algorithm>
#include <utility>

#include "platform/ini_file.h"

namespace {

constexpr char16_t kDefaultTaobaoDomain[] = u".taobao.com";

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

// The attribute name of a piece: blanks removed, ASCII letters lower-cased.
tstring AttributeName(tstring_view text) {
  tstring name;
  for (char16_t c : text) {
    if (c != u' ') name.push_back(LowerAscii(c));
  }
  return name;
}

// A Domain attribute is honoured only for the host it names or a host below it, so that one
// site cannot plant cookies that the marketplace's own requests would then send.
bool DomainMatchesHost(tstring_view domain, tstring_view host) {
  if (!domain.empty() && domain.front() == u'.') domain.remove_prefix(1);
  if (domain.empty() || host.empty()) return false;
  if (platform::EqualsNoCaseAscii(host, domain)) return true;
  if (host.size() <= domain.size()) return false;
  const size_t dot = host.size() - domain.size() - 1;
  return host[dot] == u'.' && platform::EqualsNoCaseAscii(host.substr(dot + 1), domain);
}

// Replaces the cookie of the same name in place (keeping its position), or appends it.
void PutCookie(tag_CookieGroup& group, const tag_CookieEntry& cookie) {
  auto same = std::find_if(group.cookies.begin(), group.cookies.end(),
                           [&](const tag_CookieEntry& c) { return c.name == cookie.name; });
  if (same != group.cookies.end()) {
    *same = cookie;
  } else {
    group.cookies.push_back(cookie);
  }
}

}  // namespace

CCookieJar::CCookieJar() : taobaoDomain_(kDefaultTaobaoDomain) {}

CCookieJar::~CCookieJar() = default;

void CCookieJar::SetTaobaoDomain(tstring domain) {
  std::lock_guard<std::mutex> guard(lock_);
  taobaoDomain_ = std::move(domain);
}

tstring CCookieJar::TaobaoDomain() const {
  std::lock_guard<std::mutex> guard(lock_);
  return taobaoDomain_;
}

bool CCookieJar::ParseSetCookie(tstring_view text, tag_CookieEntry& cookie) {
  cookie = tag_CookieEntry{};
  bool found = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(u';', start);
    if (end == tstring_view::npos) end = text.size();
    const tstring_view piece = text.substr(start, end - start);
    start = end + 1;

    const size_t eq = piece.find(u'=');
    // Flags such as "secure" carry no "=", and a piece that begins with "=" names nothing.
    if (piece.empty() || eq == tstring_view::npos || eq == 0) continue;
    const tstring_view before = piece.substr(0, eq);
    const tstring_view after = piece.substr(eq + 1);
    const tstring attribute = AttributeName(before);
    if (attribute == u"domain") {
      cookie.domain = tstring(after);
    } else if (attribute == u"expires") {
      cookie.expires = tstring(after);
    } else if (attribute == u"path") {
      cookie.path = tstring(after);
    } else if (!found) {
      // The first name=value pair is the cookie; later unknown pairs are attributes that are
      // not kept (Max-Age, SameSite, ...), never a new cookie name.
      cookie.name = tstring(before);
      cookie.value = tstring(after);
      found = true;
    }
  }
  return found;
}

int CCookieJar::AddSetCookie(tstring_view text, tstring_view answeringHost) {
  tag_CookieEntry cookie;
  if (!ParseSetCookie(text, cookie)) return -1;
  if (!cookie.domain.empty() && !DomainMatchesHost(cookie.domain, answeringHost)) return -1;

  std::lock_guard<std::mutex> guard(lock_);
  if (cookie.domain.empty()) {
    PutCookie(defaultGroup_, cookie);
    return 1;
  }
  auto group = std::find_if(groups_.begin(), groups_.end(),
                            [&](const tag_CookieGroup& g) { return g.domain == cookie.domain; });
  if (group == groups_.end()) {
    groups_.push_back(tag_CookieGroup{cookie.domain, {}});
    group = std::prev(groups_.end());
  }
  PutCookie(*group, cookie);
  return 0;
}

tstring CCookieJar::GetTaobaoCookieText() const {
  std::lock_guard<std::mutex> guard(lock_);
  auto group = std::find_if(groups_.begin(), groups_.end(),
                            [&](const tag_CookieGroup& g) { return g.domain == taobaoDomain_; });
  tstring text;
  if (group == groups_.end()) return text;
  for (const tag_CookieEntry& cookie : group->cookies) {
    if (!text.empty()) text += u';';
    text += cookie.name;
    text += u'=';
    text += cookie.value;
  }
  return text;
}

void CCookieJar::RemoveTaobaoGroup() {
  std::lock_guard<std::mutex> guard(lock_);
  groups_.remove_if([&](const tag_CookieGroup& g) { return g.domain == taobaoDomain_; });
}
