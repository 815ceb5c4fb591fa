/*
 * Builds the shared fixture and helpers of the web log-in tests. SetUp starts the simulator, its
 * gateway and a log-in host whose check-code pictures come from a separate TLS server. It
 * registers four accounts (plain, check-code, protected, frozen), points every service setting at
 * the simulator's named hosts, and resets the library's single HTTP session; TearDown stops both
 * servers. The helpers convert between UTF-8 and code page 936, hash with MD5, split and
 * percent-decode forms, and wrap log-ins, recorded requests, the cookie jar and the last error
 * text, so tests can compare exact bytes.
 */
#include "tests/web/test_login_support.h"

#include <openssl/evp.h>

#include <cstdio>

#include "pelmora/globals.h"
#include "platform/codepage.h"
#include "shared/http/http_session.h"

namespace logintest {

// Gbk goes from UTF-8 through UTF-16 (T) to code page 936 bytes, and FromGbk reverses it, so
// host-side bytes can be compared as UTF-8.
std::string Gbk(std::string_view utf8) { return platform::Utf16ToGb936(T(utf8)); }
std::string FromGbk(std::string_view bytes) { return U8(platform::Gb936ToUtf16(bytes)); }

std::string Md5Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // EVP_Digest sets size to the digest length, 16 for MD5, so the result is 32 lower-case hex
  // characters, matching the 32-character ticket the body test cuts out.
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  // Only %XY escapes are decoded, read as base-16 by stoi; '+' stays as it is. Example: "a%26b"
  // becomes "a&b".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> SplitForm(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> pieces;
  size_t start = 0;
  // Using <= makes empty text give one empty pair and a trailing '&' give a final empty pair. A
  // piece without '=' gets an empty value. Decoding happens after splitting, so an escaped '&'
  // inside a value does not split it. Example: "a=1&b" gives ("a","1") and ("b","").
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    const size_t eq = piece.find('=');
    pieces.emplace_back(
        PercentDecode(piece.substr(0, eq)),
        eq == std::string_view::npos ? std::string() : PercentDecode(piece.substr(eq + 1)));
    start = end + 1;
  }
  return pieces;
}

marketsim::WebAccount Member(const std::string& user, const std::string& password) {
  marketsim::WebAccount account;
  account.user = user;
  account.password = password;
  return account;
}

std::string ExpectedCredential(std::string_view passwordUtf8) {
  // The credential is the MD5 hex taken twice over the log-in constant followed by the GBK
  // password. The ticket in the log-in body hashes the stamp followed by the inner, single hash.
  return Md5Hex(Md5Hex(std::string(kLoginConstant) + Gbk(passwordUtf8)));
}

void WebLoginTest::SetUp() {
  ASSERT_TRUE(sim.Start());
  gateway = std::make_unique<marketsim::Gateway>(sim);
  // The gateway's shop and the web account must share one nick, so a session key from the log-in
  // opens the seller's gateway records.
  ASSERT_EQ(marketsim::Shop::kSellerNick, kSeller);
  login = std::make_unique<marketsim::WebLoginHost>(sim, sessions());
  marketsim::WebLoginHost& host = *login;
  // Pictures come from secure, not from sim, which is why settings.checkcode uses https and
  // secure's own port instead of Named.
  host.ServeCheckCode(secure);
  ASSERT_TRUE(secure.Start());

  host.AddAccount(Member(kSeller, kSellerPassword));
  marketsim::WebAccount codeUser = Member(kCodeUser, kCodeUserPassword);
  codeUser.needsCheckCode = true;
  host.AddAccount(codeUser);
  marketsim::WebAccount guarded = Member(kProtectedUser, "guarded");
  guarded.loginProtected = true;
  host.AddAccount(guarded);
  marketsim::WebAccount frozen = Member(kFrozenUser, "frozen");
  frozen.refusal = kFrozenText;
  host.AddAccount(frozen);

  settings.gateway = T(Named("gw"));
  settings.appKey = T(gateway->options().appKey);
  settings.appSecret = T(gateway->options().appSecret);
  settings.login = T(Named("login"));
  settings.container = T(Named("container"));
  settings.shop = T(Named("shop"));
  settings.trade = T(Named("trade"));
  settings.payment = T(Named("payment"));
  settings.home = T(Named("www"));
  settings.checkcode = T("https://checkcode.taobao.localhost:" + std::to_string(secure.port()));
  settings.cookieDomain = u".taobao.localhost";
  settings.loginConstant = T(kLoginConstant);
  service.SetSettings(&settings);
  service.SetSettings(&settings);

  // The library's one session: short waits, the test CA, the simulator's cookie domain, and
  // nothing left over from an earlier test in this process.
  CHttpSession* http = PelmoraHttpSession();
  // A freshly built HttpOptions also restores caFile and timeouts that an earlier test may have
  // changed on the shared session.
  HttpOptions options;
  options.connectTimeoutMs = 2000;
  options.ioTimeoutMs = 2000;
  options.waitTimeoutMs = 5000;
  options.caFile = MARKETSIM_TLS_CA_FILE;
  http->Configure(options);
  http->SetTaobaoDomain(settings.cookieDomain);
  http->RemoveTaobaoGroup();
}

void WebLoginTest::TearDown() {
  secure.Stop();
  sim.Stop();
}

std::string WebLoginTest::Named(const std::string& kind) const {
  return "http://" + kind + ".taobao.localhost:" + std::to_string(sim.port());
}

int WebLoginTest::ClosedPort() {
  // A server is started only to obtain a free port and then stopped, so connecting to that port
  // fails. If it cannot start, port 1 is used instead.
  marketsim::Server gone;
  if (!gone.Start()) return 1;
  const int port = gone.port();
  gone.Stop();
  return port;
}

ResultCode WebLoginTest::LoginWithCode(const std::string& user, const std::string& password,
                                       const std::string& code) {
  tag_LoginRequest request;
  request.user_name = T(user);
  request.password = T(password);
  request.check_code = T(code);
  return service.LoginWithCode(&request, nullptr);
}

void WebLoginTest::LoginSeller() {
  // A failed ASSERT here returns from this helper only, and the calling test goes on with the
  // failure recorded.
  ASSERT_EQ(Hex(LoginWithCode(kSeller, kSellerPassword)), Hex(rc::kOk));
  ASSERT_FALSE(service.SessionKey().empty());
}

// Matching is on path alone, so the log-out request is found by its bare path even though its
// target ends in "?f=top". Results keep the simulator's recording order.
std::vector<marketsim::RecordedRequest> WebLoginTest::RequestsTo(const std::string& path) const {
  std::vector<marketsim::RecordedRequest> found;
  for (const marketsim::RecordedRequest& request : sim.Requests()) {
    if (request.path == path) found.push_back(request);
  }
  return found;
}

std::string WebLoginTest::JarText() const {
  // This reads the HTTP session's own cookie store, which is separate from the service's
  // CookieLine, so log-out tests check both.
  return U8(PelmoraHttpSession()->GetTaobaoCookieText());
}

tstring WebLoginTest::LastErrorText() {
  tstring* text = nullptr;
  EXPECT_EQ(service.GetLastErrorText(&text), rc::kOk);
  // "<null>" marks a missing text in the comparison. The copy is taken before the text is handed
  // to ReleaseObject.
  if (text == nullptr) return u"<null>";
  tstring copy = *text;
  service.ReleaseObject(u"tstring", text);
  return copy;
}

}  // namespace logintest
