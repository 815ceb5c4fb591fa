#pragma once
// The web-page half of the service object: the marketplace's web log-in with its check-code
// picture, the log-out, the check that the web session is still alive and the single-sign-on
// addresses, over the library's HTTP session. It keeps the cookie line ("Cookie: " plus the
// marketplace cookies) for the pages that send one.
//
// Nothing here writes the password, the ticket, the credential or a single-sign-on address to
// any log or message.
#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "pelmora/service_base.h"
#include "pelmora/settings.h"
#include "shared/abort_handle.h"
#include "shared/result_codes.h"
#include "shared/tstring.h"

class CHttpSession;

// Who the single-sign-on addresses log in: the nick and credential of the last accepted log-in.
struct SsoIdentity {
  tstring nick;
  tstring credential;
};

class CTaobaoWebService : public virtual CServiceBase {
 public:
  tstring CookieLine() const {
    std::lock_guard<std::mutex> guard(serviceLock());
    return cookieLine_;
  }
  void SetCookieLine(tstring_view line) {
    std::lock_guard<std::mutex> guard(serviceLock());
    cookieLine_.assign(line);
  }

  // One log-in attempt: posts the login body to the login host, keeping the cookies the answer
  // sets. 0 when the answer accepts the log-in; a refusal code (0x87017901..0x87017906), with
  // the answer as the thread's last error text; or the transport's code.
  ResultCode WebLogin(tstring_view user, tstring_view password, tstring_view checkCode,
                      AbortHandle abort);
  // The form body of one log-in attempt, stamped with the current time.
  tstring BuildLoginBody(tstring_view checkCode, tstring_view user, tstring_view password) const;
  // The check-code picture of the login check-code host, its bytes as they arrived.
  ResultCode GetCheckCodePicture(std::string& picture, AbortHandle abort);
  // The log-out page; the marketplace cookies leave the jar whatever the request gave.
  ResultCode WebLogout(AbortHandle abort);
  // Rebuilds the cookie line from the jar's marketplace cookies and returns it.
  tstring UpdateCookieHeader();
  // 0 when the shop host's quick-menu data, asked for with the cookie line, proves a live web
  // session; 0x80000000 for any other answer; else the transport's code.
  ResultCode CheckQuickMenu(AbortHandle abort);
  // The credential kept for single sign-on: 32 lower-case hexadecimal digits.
  tstring BuildCredential(tstring_view password) const;
  // The single-sign-on address that opens `target` logged in as `who`; 0x80000000 before the
  // first accepted log-in (an empty nick or credential).
  ResultCode BuildSsoUrl(const SsoIdentity& who, tstring_view target, tstring& url) const;
  // The same as an address to post to and, apart, its form body in the system code page.
  ResultCode BuildSsoPost(const SsoIdentity& who, tstring_view target, tstring& address,
                          std::string& body) const;

  // ---- The seller's own pages (seller_pages.cpp) and the publish form (publish_context.cpp) ----
  // The shop-window posts for a whole list of item ids; only the transport's result counts.
  ResultCode PostRecommendItems(AbortHandle abort, const std::list<tstring>& ids);
  ResultCode PostUnrecommendItems(AbortHandle abort, const std::list<tstring>& ids);
  // The logistics trace of a trade as the logistics host answers it (a JSON text).
  ResultCode QueryLogisticsTrace(AbortHandle abort, tstring_view tradeId, tstring& text);
  // The publish flow sends its requests through this client's session.
  friend class CPublishContext;
  // ---- end of the seller pages and the publish form ----

 protected:
  explicit CTaobaoWebService(CHttpSession* session) : webSession_(session) {}
  ~CTaobaoWebService() = default;

  // The library's global session; not owned.
  CHttpSession* webSession() const { return webSession_; }

 private:
  // One request to the host of a host setting ("scheme://host[:port]"). A referrer path names
  // a page of the same host (none when empty); with `redirects` the addresses the answer
  // redirected through are captured there.
  ResultCode WebRequest(tstring_view hostSetting, const char16_t* verb, const char16_t* path,
                        const char16_t* headers, const char16_t* cookieLine, std::string_view body,
                        bool captureCookies, std::string& answer, AbortHandle abort,
                        tstring_view refererPath = {},
                        std::vector<tstring>* redirects = nullptr);
  // The parameters of a single-sign-on address, from "uid=" to the error address.
  ResultCode BuildSsoParameters(const SsoIdentity& who, tstring_view target,
                                tstring& parameters) const;

  tstring cookieLine_;
  CHttpSession* const webSession_;
};
