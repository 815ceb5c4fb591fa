#pragma once
// The one HTTP client of a deliverable, over libcurl: HTTP/1.0, the fixed user agent and header
// texts, time-outs, the caller's abort handle checked at every step and while waiting, redirect
// and Set-Cookie capture, and a result code per failing step. Each deliverable has its own
// instance; the class is compiled into each and hidden there.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "shared/abort_handle.h"
#include "shared/http/cookie_jar.h"
#include "shared/result_codes.h"
#include "shared/tstring.h"

// Name to value, names compared case-sensitively by code unit; the later piece of a name wins.
using CookieMap = std::map<tstring, tstring>;

struct HttpOptions {
  int connectTimeoutMs = 15000;  // opening the connection
  int ioTimeoutMs = 15000;       // sending and receiving: longest pause without progress
  int waitTimeoutMs = 30000;     // longest wait for one step to complete
  std::string caFile;            // an extra CA bundle (tests); empty: the system's
  tstring homePageUrl;           // whose stored cookie "t" GetStoredCookieT reads
};

class CHttpSession : public CCookieJar {
 public:
  static constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
  static constexpr const char16_t* kGetHeaders = u"Accept: */*\r\nAccept-Language: zh-cn";
  static constexpr const char16_t* kFormHeaders =
      u"Accept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded";

  explicit CHttpSession(HttpOptions options = {});
  ~CHttpSession();
  CHttpSession(const CHttpSession&) = delete;
  CHttpSession& operator=(const CHttpSession&) = delete;

  void Configure(const HttpOptions& options);
  HttpOptions options() const;

  // One request. cookieLine (a whole "Cookie: ..." line, or null) replaces the session's own
  // cookie store for this request. host may carry ":port". redirects (may be null) receives the
  // redirect addresses of this request, in order, when captureRedirects is set. A failing
  // step gives its code: kConnectFailed before a connection stood, kOpenRequestFailed for
  // header texts that cannot be sent, kSendFailed before the answer's headers arrived,
  // kReadFailed when the body could not be read whole (a partial body is never a success).
  ResultCode Request(const char16_t* cookieLine, const char16_t* headers, const char16_t* host,
                     const char16_t* verb, const char16_t* path, const char16_t* referer,
                     const void* body, uint32_t bodyLength, std::string& answer, AbortHandle abort,
                     bool secure, bool captureCookies, bool captureRedirects,
                     std::vector<tstring>* redirects = nullptr);

  // GET of an absolute address: "http://" (or "https://", which makes the request secure) is
  // dropped, the host runs up to the first "/", the path is "/" when there is none.
  ResultCode Get(const char16_t* url, const char16_t* cookieLine, std::string& answer,
                 AbortHandle abort, bool captureCookies);

  // POST of a wide body, sent in the system code page; null headers give kFormHeaders.
  ResultCode Post(const char16_t* headers, const char16_t* body, const char16_t* host,
                  const char16_t* path, const char16_t* referer, const char16_t* cookieLine,
                  std::string& answer, AbortHandle abort, bool captureCookies);

  // The value of cookie "t" in the session's own store for the home page address.
  tstring GetStoredCookieT();

  // The last redirect address of the calling thread's last request with redirect capture.
  tstring LastRedirectAddress() const;

  // The parser of the cookie text the session's own store gives for an address:
  // "name=value; name=value".
  static void ParseCookieText(CookieMap& map, tstring_view text);
  static void ParseCookieItem(CookieMap& map, tstring_view piece);
  static void PutCookieValue(tstring_view name, CookieMap& map, tstring_view value);
  static tstring FindCookieT(const CookieMap& map);

 private:
  struct CookieShare;  // the session's own cookie store: one libcurl share with its locks

  // Each thread's last redirect address. Kept in the session rather than in thread-local
  // storage: a thread-local object of the plug-in would be destroyed after the plug-in is
  // unloaded, when its code is gone.
  mutable std::mutex redirectsLock_;
  std::unordered_map<std::thread::id, tstring> lastRedirects_;
  mutable std::mutex optionsLock_;
  HttpOptions options_;
  std::unique_ptr<CookieShare> share_;
};
