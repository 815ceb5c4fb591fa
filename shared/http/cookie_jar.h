#pragma once
// Cookies that answers set, grouped by the domain they name. Expiry and path are kept but never
// evaluated. Three requests of the plug-in send the marketplace domain's cookies as their own
// "Cookie: " line; everything else relies on the transport's own cookie store.
#include <list>
#include <mutex>

#include "shared/tstring.h"

struct tag_CookieEntry {
  tstring name;
  tstring value;
  tstring expires;
  tstring path;
  tstring domain;
};

struct tag_CookieGroup {
  tstring domain;
  std::list<tag_CookieEntry> cookies;  // in order of arrival, names unique (case-sensitive)
};

class CCookieJar {
 public:
  CCookieJar();
  ~CCookieJar();
  CCookieJar(const CCookieJar&) = delete;
  CCookieJar& operator=(const CCookieJar&) = delete;

  // The marketplace's cookie domain (a host literal with a leading dot).
  void SetTaobaoDomain(tstring domain);
  tstring TaobaoDomain() const;

  // Splits one Set-Cookie value; true when it held a cookie name and value.
  static bool ParseSetCookie(tstring_view text, tag_CookieEntry& cookie);
  // Stores the cookie of one Set-Cookie value that arrived from answeringHost.
  // 1: stored in the default group; 0: stored in a domain group; -1: nothing stored (no cookie,
  // or a Domain attribute that does not match the answering host).
  int AddSetCookie(tstring_view text, tstring_view answeringHost);
  // "name=value;name=value" of the marketplace domain's group; empty when there is none.
  tstring GetTaobaoCookieText() const;
  void RemoveTaobaoGroup();

 protected:
  mutable std::mutex lock_;
  std::list<tag_CookieGroup> groups_;
  tag_CookieGroup defaultGroup_;
  tstring taobaoDomain_;
};
