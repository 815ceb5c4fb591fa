// How requests end when something goes wrong: an abort before or during the request, stalls
// against the time-outs, a body cut short, a refused connection, a redirect to another scheme.
// A failing step reports its own code and never passes part of a body off as success.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/event.h"
#include "tests/http/http_test_support.h"

namespace {

using httptest::Hex;
using httptest::T;
using marketsim::CannedAnswer;
using marketsim::kForever;

const std::string kBody(8000, 'x');

TEST(AbortTest, AbortSetBeforeTheRequestTouchesNoNetwork) {
  marketsim::RawCaptureServer raw{"HTTP/1.0 200 OK\r\n\r\n"};
  ASSERT_TRUE(raw.Start());
  CHttpSession session{httptest::ShortTimeouts()};
  platform::Event abort;
  abort.Set();
  std::string answer = "stale";
  const tstring url = T("http://" + raw.HostAndPort() + "/");
  EXPECT_EQ(session.Get(url.c_str(), nullptr, answer, &abort, false), rc::kConnectFailed);
  EXPECT_EQ(session.Request(nullptr, nullptr, T(raw.HostAndPort()).c_str(), u"POST", u"/", nullptr, "a", 1,
                            answer, &abort, false, false, false),
            rc::kConnectFailed);
  EXPECT_EQ(answer, "");
  EXPECT_FALSE(raw.WaitForConnections(1, 300));
}

// The server holds the answer back without end; only the abort can end the request.
struct AbortCase {
  const char* name;
  int delayBeforeHeadersMs;
  size_t stallAfterBytes;
  ResultCode expected;
};

class AbortDuringRequestTest : public httptest::SimulatorTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortDuringRequestTest, EndsPromptlyWithTheCodeOfTheWaitingStep) {
  const AbortCase& c = GetParam();
  CHttpSession patient{httptest::LongTimeouts()};
  platform::Event serverHolding;
  CannedAnswer held = CannedAnswer::Page(kBody);
  held.delayBeforeHeadersMs = c.delayBeforeHeadersMs;
  held.stallAfterBytes = c.stallAfterBytes;
  held.stallMs = kForever;
  held.onStall = [&] { serverHolding.Set(); };
  sim.Script("/held", held);

  platform::Event abort;
  std::string answer;
  ResultCode result = rc::kOk;
  const tstring url = Url("/held");
  httptest::Stopwatch watch;
  std::thread request([&] { result = patient.Get(url.c_str(), nullptr, answer, &abort, false); });
  ASSERT_TRUE(serverHolding.Wait(5000));
  abort.Set();
  request.join();
  EXPECT_EQ(Hex(result), Hex(c.expected));
  // Well inside the minute-long time-outs: the abort ended it, not a time-out.
  EXPECT_LT(watch.Seconds(), 10.0);
}

INSTANTIATE_TEST_SUITE_P(Table, AbortDuringRequestTest,
                         ::testing::Values(AbortCase{"BeforeHeaders", kForever, marketsim::kNoLimit, rc::kSendFailed},
                                           AbortCase{"MidBody", 0, 3000, rc::kReadFailed},
                                           AbortCase{"BeforeFirstBodyByte", 0, 0, rc::kReadFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

// With shortened time-outs a server that stops sending fails the request at the step it stalls.
struct StallCase {
  const char* name;
  int delayBeforeHeadersMs;
  size_t stallAfterBytes;
  int stallMs;
  size_t closeAfterBytes;
  ResultCode expected;
};

class StallTest : public httptest::SimulatorTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(StallTest, FailsAtTheStalledStep) {
  const StallCase& c = GetParam();
  CannedAnswer answer = CannedAnswer::Page(kBody);
  answer.delayBeforeHeadersMs = c.delayBeforeHeadersMs;
  answer.stallAfterBytes = c.stallAfterBytes;
  answer.stallMs = c.stallMs;
  answer.closeAfterBytes = c.closeAfterBytes;
  sim.Script("/page", answer);
  std::string body;
  httptest::Stopwatch watch;
  EXPECT_EQ(Hex(Fetch("/page", body)), Hex(c.expected));
  // Ended by the io time-out, long before the step wait would end it.
  EXPECT_LT(watch.Seconds(), 10.0);
  if (c.expected == rc::kOk) {
    EXPECT_EQ(body, kBody);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StallTest,
    ::testing::Values(StallCase{"NoHeaders", kForever, marketsim::kNoLimit, 0, marketsim::kNoLimit, rc::kSendFailed},
                      StallCase{"BodyStalls", 0, 2000, kForever, marketsim::kNoLimit, rc::kReadFailed},
                      StallCase{"BodyCutShort", 0, marketsim::kNoLimit, 0, 5000, rc::kReadFailed},
                      StallCase{"NoBodyAtAll", 0, marketsim::kNoLimit, 0, 0, rc::kReadFailed},
                      // Pauses shorter than the time-out are no failure.
                      StallCase{"ShortPauses", 150, 4000, 150, marketsim::kNoLimit, rc::kOk}),
    [](const auto& info) { return std::string(info.param.name); });

using TimeoutTest = httptest::SimulatorTest;

TEST_F(TimeoutTest, EachStepWaitsNoLongerThanTheWaitTimeout) {
  HttpOptions options = httptest::LongTimeouts();
  options.waitTimeoutMs = 400;
  session.Configure(options);
  CannedAnswer silent = CannedAnswer::Page("never");
  silent.delayBeforeHeadersMs = kForever;
  sim.Script("/silent", silent);
  std::string answer;
  httptest::Stopwatch watch;
  EXPECT_EQ(Hex(Fetch("/silent", answer)), Hex(rc::kSendFailed));
  EXPECT_LT(watch.Seconds(), 10.0);  // not the minute-long io time-out
}

TEST_F(TimeoutTest, ConfigureChangesTheTimeouts) {
  // Longer than the fixture's io time-out, well inside the configured one.
  CannedAnswer slow = CannedAnswer::Page("late");
  slow.delayBeforeHeadersMs = 1200;
  sim.Script("/slow", slow);
  session.Configure(httptest::LongTimeouts());
  std::string answer;
  EXPECT_EQ(Hex(Fetch("/slow", answer)), Hex(rc::kOk));
  EXPECT_EQ(answer, "late");
}

TEST(DefaultTimeoutTest, SlowServerWithinTheDefaultTimeoutsSucceeds) {
  marketsim::Server sim;
  ASSERT_TRUE(sim.Start());
  CannedAnswer slow = CannedAnswer::Page("late but whole");
  slow.delayBeforeHeadersMs = 2000;
  sim.Script("/slow", slow);
  CHttpSession session;  // the real time-outs: 15 s connect and io, 30 s per step
  std::string answer;
  const tstring url = T(sim.BaseUrl() + "/slow");
  EXPECT_EQ(Hex(session.Get(url.c_str(), nullptr, answer, nullptr, false)), Hex(rc::kOk));
  EXPECT_EQ(answer, "late but whole");
}

TEST(ConnectFailureTest, RefusedConnectionOrBadHostFailsAtConnect) {
  CHttpSession session{httptest::ShortTimeouts()};
  std::string answer;
  const tstring refused = T("http://127.0.0.1:" + std::to_string(httptest::ClosedPort()) + "/");
  EXPECT_EQ(Hex(session.Get(refused.c_str(), nullptr, answer, nullptr, false)), Hex(rc::kConnectFailed));
  // Nothing that would turn the host into credentials or another address reaches the wire.
  for (const char16_t* host : {u"", u"user:pw@127.0.0.1", u"bad host", u"127.0.0.1\r\nX: 1"}) {
    EXPECT_EQ(Hex(session.Request(nullptr, nullptr, host, u"GET", u"/", nullptr, nullptr, 0, answer, nullptr,
                                  false, false, false)),
              Hex(rc::kConnectFailed));
  }
}

TEST(PostTest, PostWithoutAnAnswerIsSentOnce) {
  marketsim::RawCaptureServer raw{""};  // reads the request, then hangs up without answering
  ASSERT_TRUE(raw.Start());
  CHttpSession session{httptest::ShortTimeouts()};
  std::string answer;
  EXPECT_EQ(Hex(session.Post(nullptr, u"num_iid=1", T(raw.HostAndPort()).c_str(), u"/router/rest?", nullptr,
                             nullptr, answer, nullptr, false)),
            Hex(rc::kSendFailed));
  EXPECT_FALSE(raw.WaitForConnections(2, 500));
  ASSERT_EQ(raw.ConnectionCount(), 1u);
  EXPECT_EQ(raw.Captured()[0].find("POST "), 0u);
}

using AnswerTest = httptest::SimulatorTest;

TEST_F(AnswerTest, ErrorStatusIsNoFailure) {
  sim.Script("/gone", CannedAnswer::Page("<html>not here</html>", 404));
  std::string answer;
  EXPECT_EQ(Hex(Fetch("/gone", answer)), Hex(rc::kOk));
  EXPECT_EQ(answer, "<html>not here</html>");
}

TEST_F(AnswerTest, RedirectToAnotherSchemeIsNotFollowed) {
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "dict://127.0.0.1/x"}) {
    sim.Script("/elsewhere", CannedAnswer::Redirect(target));
    std::string answer;
    EXPECT_EQ(Hex(Fetch("/elsewhere", answer)), Hex(rc::kSendFailed)) << target;
    EXPECT_EQ(answer, "");
  }
}

}  // namespace
