/*
 * Checks the service object directly: Echo, the network-error code range, and the per-thread last
 * error code and text. GetLastErrorText hands out a text the caller gives back through
 * ReleaseObject, whose type names ignore letter case. A new service starts logged out, and its
 * session texts can be replaced while another thread reads them. Tests of the thread's error state
 * run on a new thread, so whatever earlier tests left on the main thread cannot leak in.
 */
#include "pelmora/service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <thread>

#include "pelmora/last_error.h"

namespace {

// Joins before returning, so the body finishes, and its gtest expectations are recorded, before
// the test goes on.
template <typename F>
void OnOtherThread(F&& f) {
  std::thread t(std::forward<F>(f));
  t.join();
}

// The thread's last error text as the service hands it out, released the way a caller does.
tstring LastErrorTextOf(CTBService& service) {
  // GetLastErrorText allocates a text the caller owns. It is copied first because the pointer is
  // freed by the release below.
  tstring* text = nullptr;
  EXPECT_EQ(service.GetLastErrorText(&text), rc::kOk);
  // A null text after kOk becomes "<null>", which no expected value matches, so the failure shows.
  if (!text) return u"<null>";
  tstring copy = *text;
  EXPECT_EQ(service.ReleaseObject(u"tstring", text), rc::kOk);
  return copy;
}

TEST(ServiceBasics, EchoReturnsItsArgument) {
  CTBService service;
  for (int32_t value : {7, 0, -1, INT_MAX, INT_MIN}) EXPECT_EQ(service.Echo(value), value);
}

TEST(ServiceBasics, IsNetworkErrorOnlyForTheTransportRange) {
  struct Case {
    uint32_t code;
    ResultCode expected;
  };
  // The cases bound the network range: every code from 0x8f000000 to 0x8fffffff gives 1, while the
  // neighbouring top bytes 0x8e, 0x9f and 0x0f, and other failure codes, give 0.
  const Case cases[] = {
      {0x8f010110u, 1}, {0x8f010101u, 1}, {0x8f000000u, 1}, {0x8fffffffu, 1},
      {0x81010101u, 0}, {0u, 0},          {0x80000000u, 0}, {0x9f010101u, 0},
      {0x0f010101u, 0}, {0x8e010101u, 0}, {0x87017901u, 0},
  };
  CTBService service;
  for (const Case& c : cases)
    EXPECT_EQ(service.IsNetworkError(static_cast<ResultCode>(c.code)), c.expected)
        << std::hex << c.code;
}

TEST(ServiceLastError, FreshThreadHasEmptyTextAndCodeZero) {
  CTBService service;
  OnOtherThread([&] {
    EXPECT_EQ(LastErrorTextOf(service), u"");
    // Read through last_error.h directly, not through the service, so the code itself is checked.
    EXPECT_EQ(ThreadLastCode(), rc::kOk);
  });
}

TEST(ServiceLastError, ClearLastErrorResetsTheCodeAndKeepsTheText) {
  CTBService service;
  OnOtherThread([&] {
    SetThreadLastCode(rc::kReadFailed);
    SetThreadLastErrorText(u"27 Invalid session / isv.invalid-session");
    // Nonzero arguments still succeed; only the code is reset, and the text below survives.
    EXPECT_EQ(service.ClearLastError(1, 2, 3), rc::kOk);
    EXPECT_EQ(ThreadLastCode(), rc::kOk);
    EXPECT_EQ(LastErrorTextOf(service), u"27 Invalid session / isv.invalid-session");
  });
}

TEST(ServiceLastError, ThreadsKeepTheirOwnCodeAndText) {
  CTBService service;
  // Set on the main thread before the other thread starts; that thread must still see the
  // defaults.
  SetThreadLastCode(rc::kConnectFailed);
  SetThreadLastErrorText(u"first thread");

  OnOtherThread([&] {
    EXPECT_EQ(ThreadLastCode(), rc::kOk);
    EXPECT_EQ(LastErrorTextOf(service), u"");
    SetThreadLastCode(rc::kBadAnswer);
    SetThreadLastErrorText(u"second thread");
    EXPECT_EQ(service.ClearLastError(0, 0, 0), rc::kOk);
  });

  // The other thread set its own code and then cleared it, so an unchanged code here shows that
  // state is per thread.
  EXPECT_EQ(ThreadLastCode(), rc::kConnectFailed) << "another thread's clear does not reach here";
  EXPECT_EQ(LastErrorTextOf(service), u"first thread");
}

TEST(ServiceLastError, NullOutputIsRefused) {
  CTBService service;
  EXPECT_EQ(service.GetLastErrorText(nullptr), rc::kFail);
}

TEST(ServiceReleaseObject, GoesByTypeNameWithoutLetterCase) {
  CTBService service;
  // The lowercase name still selects CTOPItem; ownership of the new object passes to the call.
  EXPECT_EQ(service.ReleaseObject(u"ctopitem", new CTOPItem()), rc::kOk);
  auto* text = new tstring(u"kept");
  // kFail leaves the text alive, so the same pointer can then be released under its right name.
  EXPECT_EQ(service.ReleaseObject(u"no such type", text), rc::kFail);
  EXPECT_EQ(service.ReleaseObject(u"TSTRING", text), rc::kOk);
  EXPECT_EQ(service.ReleaseObject(u"tstring", nullptr), rc::kOk);
}

TEST(ServiceState, StartsLoggedOut) {
  CTBService service;
  EXPECT_EQ(service.SessionKey(), u"");
  EXPECT_EQ(service.CookieLine(), u"");
  EXPECT_EQ(service.Nick(), u"");
  EXPECT_EQ(service.Credential(), u"");
  EXPECT_EQ(service.ClockOffset(), 0);
}

// A login replaces the session texts while other threads read them. Each text alternates between
// two long values; a reader must only ever see one of them whole (an unguarded replacement frees
// the buffer a reader is copying, which the address sanitizer reports).
TEST(ServiceState, SessionTextsAreReplacedWhileOtherThreadsReadThem) {
  CTBService service;
  // Both lengths are past the small-string buffer, so every set replaces a heap allocation.
  const tstring a(200, u'a');
  const tstring b(300, u'b');

  struct Text {
    std::function<void(const tstring&)> set;
    std::function<tstring()> get;
  };
  // Setter and getter pairs let one reader loop and one writer loop cover all four session texts.
  const Text texts[] = {
      {[&](const tstring& v) { service.SetSessionKey(v); }, [&] { return service.SessionKey(); }},
      {[&](const tstring& v) { service.SetCookieLine(v); }, [&] { return service.CookieLine(); }},
      {[&](const tstring& v) { service.SetNick(v); }, [&] { return service.Nick(); }},
      {[&](const tstring& v) { service.SetCredential(v); }, [&] { return service.Credential(); }},
  };
  for (const Text& t : texts) t.set(a);

  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!stop.load()) {
      for (const Text& t : texts) {
        const tstring seen = t.get();
        // Any value other than a or b counts as a torn read.
        if (seen != a && seen != b) torn.fetch_add(1);
      }
    }
  });
  // Odd rounds write a and even rounds write b, so every text changes on each round.
  for (int i = 0; i < 5000; ++i)
    for (const Text& t : texts) t.set(i % 2 ? a : b);
  stop.store(true);
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
