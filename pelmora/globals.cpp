#include "pelmora/globals.h"

#include <mutex>

#include "pelmora/settings.h"
#include "shared/http/http_session.h"

// All global objects of the plug-in live in this one file, so their construction order is the
// order of the definitions below and their destruction order its reverse.

namespace {

// The HTTP session: the first global object, built before the holders and destroyed last.
CHttpSession gHttpSession;
std::once_flag gHttpSessionConfigured;

CThreadData<tstring> gLastErrorText;
CThreadData<uint32_t> gLastCode;

}  // namespace

CHttpSession* PelmoraHttpSession() {
  // The settings are applied on first use rather than while the library is being loaded, so
  // reading them never runs inside the loader.
  std::call_once(gHttpSessionConfigured, [] {
    const PelmoraSettings& settings = GetPelmoraSettings();
    HttpOptions options;
    options.connectTimeoutMs = settings.httpConnectTimeoutMs;
    options.ioTimeoutMs = settings.httpIoTimeoutMs;
    options.waitTimeoutMs = settings.httpWaitTimeoutMs;
    options.caFile = settings.caFile;
    options.homePageUrl = settings.home;
    gHttpSession.Configure(options);
    if (!settings.cookieDomain.empty()) gHttpSession.SetTaobaoDomain(settings.cookieDomain);
  });
  return &gHttpSession;
}

CThreadData<tstring>& LastErrorTextHolder() { return gLastErrorText; }
CThreadData<uint32_t>& LastCodeHolder() { return gLastCode; }
