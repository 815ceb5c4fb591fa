// Redirects are followed; with capture on, each request sees its own redirect targets, and the
// calling thread's last redirect address follows the request's outcome.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/http/http_test_support.h"

namespace {

using httptest::Hex;
using httptest::T;
using httptest::U8;
using marketsim::CannedAnswer;

// Fixture over the simulator test base, which supplies `session`, `sim` and `Host()`; every
// request here goes to the simulator's own host.
class RedirectTest : public httptest::SimulatorTest {
 protected:
  // Sends one GET with the fixed GET headers and no body, and writes the body into `answer`. The
  // last two arguments are the capture switch and the list that receives each redirect target.
  // With capture on and a null list, the last redirect address is still updated.
  ResultCode Capture(const std::string& path, std::vector<tstring>* redirects, bool capture = true) {
    return session.Request(nullptr, CHttpSession::kGetHeaders, Host().c_str(), u"GET", T(path).c_str(), nullptr,
                           nullptr, 0, answer, nullptr, false, false, capture, redirects);
  }
  // Turns each wide target into UTF-8 so that a whole list can be compared with `std::string`
  // vectors, and a mismatch prints readably.
  static std::vector<std::string> Texts(const std::vector<tstring>& list) {
    std::vector<std::string> out;
    for (const tstring& t : list) out.push_back(U8(t));
    return out;
  }

  // Body buffer that every Capture call overwrites; each test reads it right after the call it
  // checks.
  std::string answer;
};

// "/cart/r2" resolves against the host, and "final.htm?ok=1" against the "/cart/" folder of the
// current address. Both are stored absolute, in hop order, with the query kept. The last redirect
// address equals the final hop.
TEST_F(RedirectTest, RelativeChainIsCapturedAsAbsoluteAddresses) {
  sim.Script("/cart/r1", CannedAnswer::Redirect("/cart/r2"));
  sim.Script("/cart/r2", CannedAnswer::Redirect("final.htm?ok=1", 301));
  sim.Script("/cart/final.htm", CannedAnswer::Page("cart page"));
  std::vector<tstring> redirects;
  ASSERT_EQ(Hex(Capture("/cart/r1", &redirects)), Hex(rc::kOk));
  EXPECT_EQ(answer, "cart page");
  const std::string base = sim.BaseUrl();
  EXPECT_EQ(Texts(redirects), (std::vector<std::string>{base + "/cart/r2", base + "/cart/final.htm?ok=1"}));
  EXPECT_EQ(U8(session.LastRedirectAddress()), base + "/cart/final.htm?ok=1");
}

// Redirects with 303 and 307 are followed, including a hop to a host name that also reaches the
// simulator.
TEST_F(RedirectTest, AbsoluteChainAcrossHostsIsCaptured) {
  const std::string other = NamedBase("publish.shop.localhost");
  sim.Script("/a1", CannedAnswer::Redirect(other + "/a2", 303));
  sim.Script("/a2", CannedAnswer::Redirect(sim.BaseUrl() + "/a3", 307));
  sim.Script("/a3", CannedAnswer::Page("publish form"));
  std::vector<tstring> redirects;
  ASSERT_EQ(Hex(Capture("/a1", &redirects)), Hex(rc::kOk));
  EXPECT_EQ(answer, "publish form");
  EXPECT_EQ(Texts(redirects), (std::vector<std::string>{other + "/a2", sim.BaseUrl() + "/a3"}));
  EXPECT_EQ(U8(session.LastRedirectAddress()), sim.BaseUrl() + "/a3");
  const auto requests = sim.Requests();
  // Three requests reach the simulator: the first one and one for each of the two hops.
  ASSERT_EQ(requests.size(), 3u);
  // The second request carries the redirect's host name with the simulator's port, so that hop was
  // addressed to the target's host and not to the starting one.
  EXPECT_EQ(requests[1].Header("Host"), "publish.shop.localhost:" + std::to_string(sim.port()));
}

TEST_F(RedirectTest, LastAddressFollowsEachCapturingRequestOnly) {
  sim.Script("/r", CannedAnswer::Redirect("/target"));
  sim.Script("/target", CannedAnswer::Page("t"));
  // Capture on with a null list: nothing is collected, but the last address still becomes the
  // final hop.
  ASSERT_EQ(Capture("/r", nullptr), rc::kOk);
  const std::string first = sim.BaseUrl() + "/target";
  EXPECT_EQ(U8(session.LastRedirectAddress()), first);

  // Capture off: unchanged, even across a redirect.
  sim.Script("/r", CannedAnswer::Redirect("/other"));
  sim.Script("/other", CannedAnswer::Page("o"));
  // Pre-filled so the check can show that, with capture off, the caller's list is neither cleared
  // nor appended to.
  std::vector<tstring> untouched{u"kept"};
  ASSERT_EQ(Capture("/r", &untouched, false), rc::kOk);
  EXPECT_EQ(answer, "o");
  EXPECT_EQ(U8(session.LastRedirectAddress()), first);
  EXPECT_EQ(Texts(untouched), std::vector<std::string>{"kept"});

  // A failing capturing request leaves it as it was.
  sim.Script("/r", CannedAnswer::Redirect("http://127.0.0.1:" + std::to_string(httptest::ClosedPort()) + "/x"));
  // The redirect points at a closed port, so the request fails with kSendFailed. The address from
  // the earlier successful request stays.
  EXPECT_EQ(Hex(Capture("/r", nullptr)), Hex(rc::kSendFailed));
  EXPECT_EQ(U8(session.LastRedirectAddress()), first);

  // Capture on and no redirect: empty.
  sim.Script("/plain", CannedAnswer::Page("p"));
  // "stale" shows that a capturing request first clears the list; with no redirect it stays empty
  // and the last address becomes "" rather than keeping the old value.
  std::vector<tstring> redirects{u"stale"};
  ASSERT_EQ(Capture("/plain", &redirects), rc::kOk);
  EXPECT_TRUE(redirects.empty());
  EXPECT_EQ(U8(session.LastRedirectAddress()), "");
}

TEST_F(RedirectTest, ThreadsCapturingAtOnceEachSeeTheirOwn) {
  // Both final answers wait, so that the two requests overlap.
  for (const std::string name : {"a", "b"}) {
    sim.Script("/" + name + "1", CannedAnswer::Redirect("/" + name + "2"));
    sim.Script("/" + name + "2", CannedAnswer::Redirect("/" + name + "-final"));
    CannedAnswer last = CannedAnswer::Page(name);
    // A 300 ms wait before the final headers keeps both threads inside Request at the same time.
    // Without the overlap, per-thread results would not be told apart from sequential ones.
    last.delayBeforeHeadersMs = 300;
    sim.Script("/" + name + "-final", last);
  }
  struct Outcome {
    ResultCode result = rc::kFail;
    std::vector<tstring> redirects;
    tstring last;
    std::string answer;
  };
  Outcome a, b;
  auto run = [&](const std::string& name, Outcome& out) {
    out.result = session.Request(nullptr, CHttpSession::kGetHeaders, Host().c_str(), u"GET",
                                 T("/" + name + "1").c_str(), nullptr, nullptr, 0, out.answer, nullptr, false,
                                 false, true, &out.redirects);
    // Read on the same thread straight after its own request, so each thread sees only the address
    // its own request left.
    out.last = session.LastRedirectAddress();
  };
  std::thread ta([&] { run("a", a); });
  std::thread tb([&] { run("b", b); });
  ta.join();
  tb.join();
  const std::string base = sim.BaseUrl();
  // Each pair is copied and `out` points at that thread's Outcome.
  for (auto [name, out] : {std::pair{std::string("a"), &a}, std::pair{std::string("b"), &b}}) {
    EXPECT_EQ(out->result, rc::kOk);
    EXPECT_EQ(out->answer, name);
    EXPECT_EQ(Texts(out->redirects), (std::vector<std::string>{base + "/" + name + "2", base + "/" + name + "-final"}));
    EXPECT_EQ(U8(out->last), base + "/" + name + "-final");
  }
  // This thread captured nothing.
  EXPECT_EQ(U8(session.LastRedirectAddress()), "");
}

}  // namespace
