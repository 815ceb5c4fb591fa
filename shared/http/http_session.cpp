/*
 * Each call runs one HTTP exchange on a private libcurl multi handle that the calling thread
 * polls, so the caller's abort event and the session's time-outs are checked every few
 * milliseconds. Request validates and converts its texts to wire form, configures the easy handle,
 * and lets libcurl's callbacks feed a Transfer that records which step was reached, so a failure
 * maps to a connect, send or read code. A request either sends an explicit cookie line or uses a
 * store shared by the session's requests, which GetStoredCookieT reads back. Set-Cookie headers of
 * final answers can also go into the session's own jar.
 */
#include "shared/http/http_session.h"

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <ctime>
#include <new>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include "shared/http/curl_handles.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace {

using curl_handles::EasyHandle;
using curl_handles::EqualsNoCase;
using curl_handles::HeaderList;
using curl_handles::InitCurlOnce;
using curl_handles::LowerAscii;
using curl_handles::MultiHandle;
using curl_handles::TrimBlanks;

using Clock = std::chrono::steady_clock;

// Enough for any chain a marketplace page uses, short enough to end a redirect loop.
constexpr long kMaxRedirects = 20;
// How often a waiting request looks at the caller's abort handle and its own time-outs.
constexpr int kPollMs = 25;
// The first request and every followed redirect are limited to these schemes, so a Location cannot
// lead elsewhere.
constexpr const char* kAllowedProtocols = "http,https";

// Texts cross the wire in the system code page, as the platform's own HTTP layer converted them.
std::string ToWire(tstring_view text) { return platform::Utf16ToGb936(text); }
tstring FromWire(std::string_view bytes) { return platform::Gb936ToUtf16(bytes); }

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// ---------------------------------------------------------------------------------------------
// Request headers

struct HeaderLines {
  std::vector<std::string> lines;      // as they go on the wire
  // Holds the names of the caller's lines and of the cookie line, so Has also sees a "cookie"
  // name.
  std::vector<std::string> lowerNames;  // of the caller's lines, to know what the caller gave

  bool Has(std::string_view lowerName) const {
    for (const std::string& n : lowerNames) {
      if (n == lowerName) return true;
    }
    return false;
  }
};

// Adds the CRLF-separated lines of a header text; false when a line holds a bare CR or LF or
// is not "name: value". Empty lines (a trailing CRLF) are nothing.
bool AddHeaderText(tstring_view text, HeaderLines& out) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == tstring_view::npos) end = text.size();
    const tstring_view line = text.substr(start, end - start);
    // Skips the CRLF. When no CRLF was found, start passes the end of the text and the loop stops.
    start = end + 2;
    if (line.empty()) continue;
    // A lone CR or LF inside a line would split it into a second header on the wire.
    if (line.find_first_of(u"\r\n") != tstring_view::npos) return false;
    const size_t colon = line.find(u':');
    if (colon == tstring_view::npos || colon == 0) return false;

    // For example, "A: 1\r\nB:\r\n" yields the lines "A: 1" and "B;"; the value keeps its leading
    // blank.
    const std::string name = ToWire(line.substr(0, colon));
    const std::string value = ToWire(line.substr(colon + 1));
    std::string lowerName;
    for (char c : name) lowerName.push_back(LowerAscii(c));
    out.lowerNames.push_back(lowerName);
    // libcurl drops a header given as "Name:" with nothing after it; "Name;" sends it empty.
    out.lines.push_back(TrimBlanks(value).empty() ? name + ";" : name + ":" + value);
  }
  return true;
}

bool HasLineBreak(tstring_view text) { return text.find_first_of(u"\r\n") != tstring_view::npos; }

bool IsToken(tstring_view text) {
  if (text.empty()) return false;
  for (char16_t c : text) {
    // The verb must be an HTTP token: no controls, blanks, non-ASCII characters or separators, so
    // it cannot reshape the request line.
    if (c <= u' ' || c >= 0x7f || tstring_view(u"()<>@,;:\\\"/[]?={}").find(c) != tstring_view::npos) {
      return false;
    }
  }
  return true;
}

// A host name, optionally with ":port". Anything that would make the address mean something else
// (user information, a path, white space) is refused.
bool IsPlainHost(tstring_view host) {
  if (host.empty()) return false;
  for (char16_t c : host) {
    // "%" is refused as well, so no percent-encoded byte can stand in for one of the refused
    // characters.
    if (c <= u' ' || c == 0x7f || tstring_view(u"/?#@\\%").find(c) != tstring_view::npos) return false;
  }
  return true;
}

// The object name as the caller gave it; bytes that cannot stand in a request line are
// percent-encoded.
std::string WirePath(tstring_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // A path without a leading slash gets one: "a b" becomes "/a%20b". Non-ASCII text is encoded
  // byte by byte after conversion, and "?" and "#" pass through unchanged.
  if (path.empty() || path.front() != u'/') out.push_back('/');
  for (unsigned char b : ToWire(path)) {
    if (b <= 0x20 || b >= 0x7f) {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    } else {
      out.push_back(char(b));
    }
  }
  return out;
}

std::string HostOfUrl(const char* url) {
  std::string host;
  CURLU* u = curl_url();
  if (u == nullptr) return host;
  char* part = nullptr;
  // CURLU_NON_SUPPORT_SCHEME lets any scheme parse; an address that does not parse gives an empty
  // host.
  if (url != nullptr && curl_url_set(u, CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
  }
  curl_free(part);
  curl_url_cleanup(u);
  return host;
}

// ---------------------------------------------------------------------------------------------
// One request in flight

struct Transfer {
  CURL* easy = nullptr;
  std::string* answer = nullptr;
  CCookieJar* jar = nullptr;
  bool captureCookies = false;
  bool captureRedirects = false;
  // The number of body bytes to send. requestSent is set once the upload count reaches it,
  // immediately for 0.
  curl_off_t bodyLength = 0;

  // Which step the request has reached decides the result code of a failure.
  bool connected = false;     // a connection to the server stood (with TLS when secure)
  bool requestSent = false;   // request and body handed over whole
  bool finalHeaders = false;  // the headers of the answer that is not a redirect arrived

  // The code of the answer whose headers are now arriving, read from its status line.
  long status = 0;
  bool hasLocation = false;
  // Set when a 3xx answer with a Location has ended; the next status line then records the address
  // libcurl followed.
  bool redirectPending = false;
  std::vector<std::string> setCookies;  // of the answer now arriving
  std::vector<tstring> redirects;

  Clock::time_point stepStart = Clock::now();  // start of the step now waited for
  Clock::time_point lastProgress = stepStart;  // last byte sent or received
  curl_off_t uploaded = 0;
  // Set when a callback threw. That callback returned 0 so libcurl aborts, and the request fails
  // even if libcurl still reports success.
  bool callbackFailed = false;

  void StepDone() { stepStart = lastProgress = Clock::now(); }
  void Progress() { lastProgress = Clock::now(); }

  // Before the connect callback the failure is a connect failure. Before a final answer's headers
  // (sending, or waiting for the answer) it is a send failure. After that it is a read failure.
  ResultCode FailureCode() const {
    if (!connected) return rc::kConnectFailed;
    if (!finalHeaders) return rc::kSendFailed;
    return rc::kReadFailed;
  }

  std::string EffectiveUrl() const {
    char* url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
    return url != nullptr ? std::string(url) : std::string();
  }

  void OnStatusLine(std::string_view line) {
    // The answer to a followed redirect begins: the address it came from is the redirect target.
    if (redirectPending && captureRedirects) redirects.push_back(FromWire(EffectiveUrl()));
    redirectPending = false;
    finalHeaders = false;
    hasLocation = false;
    setCookies.clear();
    status = 0;
    const size_t blank = line.find(' ');
    if (blank != std::string_view::npos) {
      // Reads the digits after the first blank: "HTTP/1.1 302 Found" gives 302, and a line without
      // them leaves 0.
      for (size_t i = blank + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        status = status * 10 + (line[i] - '0');
      }
    }
  }

  void OnHeadersEnd() {
    if (status >= 100 && status < 200) return;  // an interim answer; the real one follows
    // A 3xx without a usable Location is treated as the final answer, since there is nothing to
    // follow.
    if (status >= 300 && status < 400 && hasLocation) {
      redirectPending = true;  // libcurl follows it
      return;
    }
    finalHeaders = true;
    StepDone();
    if (captureCookies && jar != nullptr && !setCookies.empty()) {
      // Cookies are checked against the host that actually answered, which after redirects can
      // differ from the host requested.
      const tstring host = FromWire(HostOfUrl(EffectiveUrl().c_str()));
      for (const std::string& text : setCookies) jar->AddSetCookie(FromWire(text), host);
      setCookies.clear();  // trailers end with a blank line too
    }
  }

  void OnHeaderLine(std::string_view raw) {
    Progress();
    // Every answer (interim, redirect or final) begins with a status line, which resets the
    // per-answer state.
    if (StartsWith(raw, "HTTP/")) {
      OnStatusLine(raw);
      return;
    }
    const std::string_view line = TrimBlanks(raw);
    // The blank line that ends a header block; TrimBlanks has removed its CRLF.
    if (line.empty()) {
      OnHeadersEnd();
      return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view name = TrimBlanks(line.substr(0, colon));
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    if (EqualsNoCase(name, "Location")) {
      // An empty Location does not make the answer a redirect.
      hasLocation = hasLocation || !value.empty();
    } else if (EqualsNoCase(name, "Set-Cookie")) {
      setCookies.emplace_back(value);
    }
  }
};

int OnConnected(void* userp, char*, char*, int, int) {
  auto* t = static_cast<Transfer*>(userp);
  // libcurl calls this once a connection stands and before the request goes out; returning OK lets
  // it proceed.
  t->connected = true;
  t->StepDone();
  return CURL_PREREQFUNC_OK;
}

size_t OnHeader(char* data, size_t size, size_t count, void* userp) {
  auto* t = static_cast<Transfer*>(userp);
  // Exceptions must not cross into libcurl's C code. Returning fewer bytes than given makes
  // libcurl abort the transfer.
  try {
    t->OnHeaderLine(std::string_view(data, size * count));
  } catch (...) {
    t->callbackFailed = true;
    return 0;
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* userp) {
  auto* t = static_cast<Transfer*>(userp);
  try {
    t->answer->append(data, size * count);
  } catch (...) {
    t->callbackFailed = true;
    return 0;
  }
  // Each body chunk restarts the step clock, so the wait time-out bounds the gap between reads
  // rather than the whole body.
  t->StepDone();  // one read completed
  return size * count;
}


}  // namespace

// ---------------------------------------------------------------------------------------------

struct CHttpSession::CookieShare {
  CURLSH* handle = nullptr;
  // One mutex for each kind of shared data, indexed by curl_lock_data.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  CookieShare() {
    handle = curl_share_init();
    if (handle == nullptr) return;
    curl_share_setopt(handle, CURLSHOPT_USERDATA, this);
    curl_share_setopt(handle, CURLSHOPT_LOCKFUNC, &CookieShare::Lock);
    curl_share_setopt(handle, CURLSHOPT_UNLOCKFUNC, &CookieShare::Unlock);
    // Cookies, resolved names and TLS sessions are shared by every request of this session that
    // attaches the share.
    curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~CookieShare() {
    if (handle != nullptr) curl_share_cleanup(handle);
  }

  // Read and write access take the same exclusive lock.
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* userp) {
    auto* self = static_cast<CookieShare*>(userp);
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) self->locks[data].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* userp) {
    auto* self = static_cast<CookieShare*>(userp);
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) self->locks[data].unlock();
  }
};

CHttpSession::CHttpSession(HttpOptions options)
    : options_(std::move(options)) {
  InitCurlOnce();
  // If curl_share_init fails the handle stays null, and Request and GetStoredCookieT then fail
  // early.
  share_ = std::make_unique<CookieShare>();
}

CHttpSession::~CHttpSession() = default;

void CHttpSession::Configure(const HttpOptions& options) {
  std::lock_guard<std::mutex> guard(optionsLock_);
  // Takes effect for requests that start afterwards; a running request keeps the copy it took.
  options_ = options;
}

HttpOptions CHttpSession::options() const {
  std::lock_guard<std::mutex> guard(optionsLock_);
  return options_;
}

tstring CHttpSession::LastRedirectAddress() const {
  std::lock_guard<std::mutex> guard(redirectsLock_);
  // Per calling thread: the last redirect target of that thread's latest request that captured
  // redirects, or empty.
  auto it = lastRedirects_.find(std::this_thread::get_id());
  return it != lastRedirects_.end() ? it->second : tstring();
}

ResultCode CHttpSession::Request(const char16_t* cookieLine, const char16_t* headers,
                                 const char16_t* host, const char16_t* verb, const char16_t* path,
                                 const char16_t* referer, const void* body, uint32_t bodyLength,
                                 std::string& answer, AbortHandle abort, bool secure,
                                 bool captureCookies, bool captureRedirects,
                                 std::vector<tstring>* redirects) {
  // Only allocation failure is caught, and it maps to kFail.
  try {
    answer.clear();
    if (captureRedirects && redirects != nullptr) redirects->clear();
    // An abort that is already set ends the request before anything touches the network.
    if (IsAbortSet(abort)) return rc::kConnectFailed;
    const tstring_view hostText = host != nullptr ? tstring_view(host) : tstring_view();
    // A host carrying user information, a path or blanks is refused before anything else is built.
    if (!IsPlainHost(hostText) || share_->handle == nullptr) return rc::kConnectFailed;

    // A null or empty verb means GET.
    const tstring_view verbText = (verb != nullptr && *verb != 0) ? tstring_view(verb) : u"GET";
    const tstring_view cookieText = cookieLine != nullptr ? tstring_view(cookieLine) : tstring_view();
    const tstring_view refererText = referer != nullptr ? tstring_view(referer) : tstring_view();
    const bool isPost = verbText == u"POST";
    HeaderLines lines;
    if (!IsToken(verbText) || HasLineBreak(refererText) ||
        !AddHeaderText(headers != nullptr ? tstring_view(headers) : tstring_view(kFormHeaders), lines)) {
      return rc::kOpenRequestFailed;
    }
    // The cookie line is one header line (a closing CRLF is tolerated), never several.
    tstring_view cookieLineText = cookieText;
    if (cookieLineText.size() >= 2 && cookieLineText.substr(cookieLineText.size() - 2) == u"\r\n") {
      cookieLineText.remove_suffix(2);
    }
    if (HasLineBreak(cookieLineText)) return rc::kOpenRequestFailed;
    const size_t callerLineCount = lines.lines.size();
    if (!AddHeaderText(cookieLineText, lines)) return rc::kOpenRequestFailed;
    // True only when the cookie text added a non-empty line; an empty cookie line leaves the
    // request on the shared store.
    const bool sendsCookieLine = lines.lines.size() > callerLineCount;
    // Only what the caller gave: libcurl's own Accept and Content-Type, and any Expect, stay out.
    if (!lines.Has("accept")) lines.lines.push_back("Accept:");
    if (!lines.Has("content-type")) lines.lines.push_back("Content-Type:");
    if (!lines.Has("expect")) lines.lines.push_back("Expect:");
    // Every verb but POST asks caches along the way for a fresh answer.
    if (!isPost && !lines.Has("pragma")) lines.lines.push_back("Pragma: no-cache");

    // A copy, so a Configure during the request cannot change its time-outs midway.
    const HttpOptions opts = options();
    const std::string url = std::string(secure ? "https://" : "http://") + ToWire(hostText) +
                            WirePath(path != nullptr ? tstring_view(path) : tstring_view());
    const std::string verbWire = ToWire(verbText);
    const std::string refererWire = ToWire(refererText);

    // Declared so that the multi handle lets go of the transfer before anything it uses ends.
    HeaderList headerList;
    Transfer t;
    EasyHandle easy;
    // Destruction runs in reverse order of declaration. The multi handle first removes the easy
    // handle, then the easy handle is cleaned up, and only then do t and the header list that the
    // easy handle referenced go away.
    MultiHandle multi;
    if (easy.handle == nullptr || multi.handle == nullptr) return rc::kFail;
    for (const std::string& line : lines.lines) {
      if (!headerList.Append(line)) return rc::kFail;
    }

    t.easy = easy.handle;
    t.answer = &answer;
    t.jar = this;
    t.captureCookies = captureCookies;
    t.captureRedirects = captureRedirects;
    // A length counts only when a body pointer comes with it.
    t.bodyLength = body != nullptr ? bodyLength : 0;

    CURL* e = easy.handle;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // The path goes out exactly as built, without libcurl collapsing "/../" or "/./" segments.
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList.list);
    if (!refererWire.empty()) curl_easy_setopt(e, CURLOPT_REFERER, refererWire.c_str());
    // Compressed bodies are returned as received, not decoded.
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // No signals are used, which libcurl needs when several threads run transfers.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(opts.connectTimeoutMs));
    if (!opts.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, opts.caFile.c_str());

    // A body with a verb other than POST is sent like a POST body under that verb. A POST without
    // a body sends an empty one with length 0.
    if (isPost || t.bodyLength > 0) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, t.bodyLength);
      // An empty string instead of null, so libcurl does not turn to its read callback for the
      // body.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.bodyLength > 0 ? static_cast<const char*>(body) : "");
      if (!isPost) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, verbWire.c_str());
    } else if (verbText == u"HEAD") {
      curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (verbText != u"GET") {
      curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, verbWire.c_str());
    }

    // The session's own cookie store serves requests without a cookie line of their own; a
    // request with one sends exactly that line and leaves the store alone.
    if (!sendsCookieLine) {
      curl_easy_setopt(e, CURLOPT_SHARE, share_->handle);
      // An empty cookie file name switches the cookie engine on without reading any file.
      curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    }

    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &OnConnected);
    // Every callback gets &t, which by declaration order outlives the easy and multi handles.
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);

    if (curl_multi_add_handle(multi.handle, e) != CURLM_OK) return rc::kFail;
    // Recorded only after a successful add, so the destructor removes exactly what was added.
    multi.added = e;

    const auto ioTimeout = std::chrono::milliseconds(opts.ioTimeoutMs);
    const auto waitTimeout = std::chrono::milliseconds(opts.waitTimeoutMs);
    CURLcode outcome = CURLE_OK;
    for (;;) {
      int running = 0;
      // A multi-level error is handled like a transfer failure at the step reached.
      if (curl_multi_perform(multi.handle, &running) != CURLM_OK) return t.FailureCode();
      if (running == 0) {
        int pending = 0;
        CURLMsg* msg = curl_multi_info_read(multi.handle, &pending);
        // With nothing running, the single transfer has ended. Its result comes from the info
        // queue, and a missing message counts as a receive error.
        outcome = (msg != nullptr && msg->msg == CURLMSG_DONE) ? msg->data.result : CURLE_RECV_ERROR;
        break;
      }
      // Checked on every pass, at most about kPollMs apart; the result is the code of the step
      // reached.
      if (IsAbortSet(abort)) return t.FailureCode();

      curl_off_t uploaded = 0;
      curl_easy_getinfo(e, CURLINFO_SIZE_UPLOAD_T, &uploaded);
      // Upload progress moves the idle clock but not the step clock.
      if (uploaded != t.uploaded) {
        t.uploaded = uploaded;
        t.Progress();
      }
      // Once connected and with the whole body handed over, waiting for the answer begins as a new
      // step.
      if (t.connected && !t.requestSent && t.uploaded >= t.bodyLength) {
        t.requestSent = true;
        t.StepDone();
      }
      const auto now = Clock::now();
      // The wait time-out bounds each step: connecting, sending, waiting for the final headers,
      // and each gap between body reads. The I/O time-out bounds silence once connected. Example:
      // with 30000 and 10000 ms, a server sending one header line every 5 s never trips the I/O
      // time-out, but fails 30 s after the request was sent.
      if (now - t.stepStart > waitTimeout) return t.FailureCode();
      if (t.connected && now - t.lastProgress > ioTimeout) return t.FailureCode();

      // Waits up to kPollMs for socket activity, so the abort and the time-outs are checked again
      // soon.
      if (curl_multi_poll(multi.handle, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
        return t.FailureCode();
      }
    }
    if (outcome != CURLE_OK || t.callbackFailed) return t.FailureCode();

    if (captureRedirects) {
      std::lock_guard<std::mutex> guard(redirectsLock_);
      // Only the last target is kept per thread, and an answer without redirects stores an empty
      // text.
      lastRedirects_[std::this_thread::get_id()] = t.redirects.empty() ? tstring() : t.redirects.back();
      if (redirects != nullptr) *redirects = std::move(t.redirects);
    }
    return rc::kOk;
  } catch (const std::bad_alloc&) {
    return rc::kFail;
  }
}

ResultCode CHttpSession::Get(const char16_t* url, const char16_t* cookieLine, std::string& answer,
                             AbortHandle abort, bool captureCookies) {
  // Text without a scheme is treated as plain http.
  tstring_view rest = url != nullptr ? tstring_view(url) : tstring_view();
  bool secure = false;
  // A scheme's letters are of either case ("HTTPS://" as addresses found in pages may have it).
  if (platform::StartsWithNoCaseAscii(rest, u"http://")) {
    rest.remove_prefix(7);
  } else if (platform::StartsWithNoCaseAscii(rest, u"https://")) {
    rest.remove_prefix(8);
    secure = true;
  }
  tstring host(rest);
  tstring path = u"/";
  const size_t slash = rest.find(u'/');
  // The host ends at the first slash, and a bare host gets the path "/". A leading slash (slash 0)
  // leaves the whole text as the host, which IsPlainHost then refuses, as it does "h?q=1".
  if (slash != tstring_view::npos && slash > 0) {
    host = tstring(rest.substr(0, slash));
    path = tstring(rest.substr(slash));
  }
  return Request(cookieLine, kGetHeaders, host.c_str(), u"GET", path.c_str(), nullptr, nullptr, 0,
                 answer, abort, secure, captureCookies, false);
}

ResultCode CHttpSession::Post(const char16_t* headers, const char16_t* body, const char16_t* host,
                              const char16_t* path, const char16_t* referer,
                              const char16_t* cookieLine, std::string& answer, AbortHandle abort,
                              bool captureCookies) {
  std::string bytes;
  // The body is converted to the wire code page. Post always uses plain http, since secure is
  // false.
  if (body != nullptr && *body != 0) bytes = platform::Utf16ToGb936(body);
  return Request(cookieLine, headers != nullptr ? headers : kFormHeaders, host, u"POST", path,
                 referer, bytes.data(), static_cast<uint32_t>(bytes.size()), answer, abort, false,
                 captureCookies, false);
}

// ---------------------------------------------------------------------------------------------
// The session's own cookie store, read for the home page address

namespace {

// One entry of libcurl's cookie list, with the domain's leading dot and HttpOnly marker removed.
struct StoredCookie {
  std::string domain;
  bool includeSubdomains = false;
  std::string path;
  bool secure = false;
  long long expires = 0;
  std::string name;
  std::string value;
};

// One line of libcurl's cookie list: domain, subdomains flag, path, secure flag, expiry, name,
// value, separated by tabs.
bool ParseStoredCookie(std::string_view line, StoredCookie& cookie) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    // The last field runs to the end of the line, so a value is never cut short at a missing tab.
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // Fewer than seven fields is not a cookie line; further fields are ignored.
  if (fields.size() < 7) return false;
  std::string_view domain = fields[0];
  // In this list format an HttpOnly cookie's domain carries the "#HttpOnly_" prefix.
  if (StartsWith(domain, "#HttpOnly_")) domain.remove_prefix(10);
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  cookie.domain = domain;
  cookie.includeSubdomains = fields[1] == "TRUE";
  cookie.path = fields[2];
  cookie.secure = fields[3] == "TRUE";
  cookie.expires = 0;
  // Digits are read until the first non-digit. An expiry of 0 marks a session cookie, which
  // StoredCookieApplies never treats as expired.
  for (char c : fields[4]) {
    if (c < '0' || c > '9') break;
    cookie.expires = cookie.expires * 10 + (c - '0');
  }
  cookie.name = fields[5];
  cookie.value = fields[6];
  return true;
}

bool PathMatches(std::string_view cookiePath, std::string_view urlPath) {
  // Cookie path "/a" matches "/a" and "/a/b" but not "/ab"; an empty path or "/" matches
  // everything.
  if (cookiePath.empty() || cookiePath == "/") return true;
  if (!StartsWith(urlPath, cookiePath)) return false;
  return urlPath.size() == cookiePath.size() || cookiePath.back() == '/' ||
         urlPath[cookiePath.size()] == '/';
}

bool StoredCookieApplies(const StoredCookie& cookie, std::string_view host, std::string_view path,
                         bool https) {
  if (cookie.secure && !https) return false;
  // Expiry is compared with the current time in seconds.
  if (cookie.expires != 0 && cookie.expires < static_cast<long long>(std::time(nullptr))) return false;
  bool hostMatches = EqualsNoCase(host, cookie.domain);
  // Subdomains match only when the flag is TRUE. Domain "b.c" then matches "a.b.c" but not "ab.c",
  // because the character before the domain must be a dot.
  if (!hostMatches && cookie.includeSubdomains && host.size() > cookie.domain.size()) {
    const size_t dot = host.size() - cookie.domain.size() - 1;
    hostMatches = host[dot] == '.' && EqualsNoCase(host.substr(dot + 1), cookie.domain);
  }
  return hostMatches && PathMatches(cookie.path, path);
}

}  // namespace

// Rebuilds the cookie text that the home page address would send from the shared store, then
// returns the value of "t", or empty.
tstring CHttpSession::GetStoredCookieT() {
  const tstring home = options().homePageUrl;
  if (home.empty() || share_->handle == nullptr) return tstring();

  std::string host, path, scheme;
  {
    CURLU* u = curl_url();
    if (u == nullptr) return tstring();
    char* part = nullptr;
    // Flag 0: only schemes libcurl supports parse, so any other home address yields no host and an
    // empty result.
    if (curl_url_set(u, CURLUPART_URL, ToWire(home).c_str(), 0) == CURLUE_OK) {
      if (curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) host = part;
      curl_free(part);
      part = nullptr;
      if (curl_url_get(u, CURLUPART_PATH, &part, 0) == CURLUE_OK) path = part;
      curl_free(part);
      part = nullptr;
      if (curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) scheme = part;
      curl_free(part);
    }
    curl_url_cleanup(u);
  }
  if (host.empty()) return tstring();
  if (path.empty()) path = "/";

  EasyHandle easy;
  if (easy.handle == nullptr) return tstring();
  curl_easy_setopt(easy.handle, CURLOPT_SHARE, share_->handle);
  // Attaching the share makes the cookie list read below the shared store's.
  curl_easy_setopt(easy.handle, CURLOPT_COOKIEFILE, "");
  curl_slist* list = nullptr;
  // The list holds every stored cookie; the filtering for the home address happens in the loop.
  if (curl_easy_getinfo(easy.handle, CURLINFO_COOKIELIST, &list) != CURLE_OK) return tstring();

  // The cookie text of the address, as the platform's cookie store hands it out.
  std::string text;
  StoredCookie cookie;
  for (curl_slist* item = list; item != nullptr; item = item->next) {
    if (!ParseStoredCookie(item->data, cookie) ||
        !StoredCookieApplies(cookie, host, path, EqualsNoCase(scheme, "https"))) {
      continue;
    }
    if (!text.empty()) text += "; ";
    // Joined with "; " as the session's cookie store hands text out.
    text += cookie.name + "=" + cookie.value;
  }
  curl_slist_free_all(list);

  CookieMap map;
  // Goes through the same parser as other cookie text, so when a name repeats, the later value
  // wins.
  ParseCookieText(map, FromWire(text));
  return FindCookieT(map);
}
