// The simulator itself: what it records, and the order in which scripts and registered
// handlers answer.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/http/http_test_support.h"

namespace {

using httptest::T;
using marketsim::CannedAnswer;

using SimulatorTest = httptest::SimulatorTest;

// A POST with a query and a referer, to show what the record keeps of it.
TEST_F(SimulatorTest, RecordsEachRequest) {
  std::string answer;
  ASSERT_EQ(session.Post(nullptr, u"a=1&b=2", Host().c_str(), u"/router/rest?x=1", u"http://ref/", nullptr, answer,
                         nullptr, false),
            rc::kOk);
  // Waits up to 1000 ms for the request to be recorded before reading the list.
  ASSERT_TRUE(sim.WaitForRequests(1, 1000));
  const auto requests = sim.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const marketsim::RecordedRequest& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  // `target` keeps the query string, while `path` below drops it.
  EXPECT_EQ(r.target, "/router/rest?x=1");
  EXPECT_EQ(r.path, "/router/rest");
  EXPECT_EQ(r.version, "HTTP/1.0");
  EXPECT_EQ(r.body, "a=1&b=2");
  // Header lookup ignores letter case: the session sent "Referer".
  EXPECT_EQ(r.Header("referer"), "http://ref/");
  EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(r.HeaderCount("Pragma"), 0u);
  sim.ClearRequests();
  EXPECT_TRUE(sim.Requests().empty());
}

// A script answers before a matching handler and is then used up. Handlers match on method ("*"
// for any) and on a path regex, and anything else gets the not-found answer.
TEST_F(SimulatorTest, ScriptsComeFirstThenHandlersThenNotFound) {
  sim.RegisterHandler("GET", "/item/[0-9]+\\.htm", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("item page " + req.path, "text/html");
  });
  sim.RegisterHandler("*", "/any", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("any " + req.method, "text/plain");
  });
  sim.Script("/item/7.htm", CannedAnswer::Page("scripted once"));

  struct Step {
    const char16_t* verb;
    const char* path;
    const char* body;
  };
  const Step steps[] = {
      {u"GET", "/item/7.htm", "scripted once"},
      {u"GET", "/item/7.htm", "item page /item/7.htm"},
      {u"POST", "/item/7.htm", "not found"},  // the handler is for GET only
      {u"POST", "/any", "any POST"},
      {u"GET", "/item/x.htm", "not found"},
  };
  for (const Step& step : steps) {
    std::string answer;
    // The not-found answers still return kOk, so Request reports no error for them and the body is
    // compared like any other.
    ASSERT_EQ(session.Request(nullptr, nullptr, Host().c_str(), step.verb, T(step.path).c_str(), nullptr, nullptr, 0,
                              answer, nullptr, false, false, false),
              rc::kOk);
    EXPECT_EQ(answer, step.body) << step.path;
  }
}

// Read through a plain httplib client to see the reply as sent: the status is 201, both Set-Cookie
// values arrive in order, and the Content-Type given replaces the default.
TEST_F(SimulatorTest, ScriptedAnswerCarriesItsHeaders) {
  sim.Script("/cookies", CannedAnswer::Page("c", 201)
                             .WithHeader("Set-Cookie", "a=1")
                             .WithHeader("Set-Cookie", "b=2")
                             .WithHeader("Content-Type", "text/xml; charset=gbk"));
  httplib::Client client("127.0.0.1", sim.port());
  const auto result = client.Get("/cookies");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 201);
  EXPECT_EQ(result->body, "c");
  EXPECT_EQ(result->get_header_value("Content-Type"), "text/xml; charset=gbk");
  ASSERT_EQ(result->get_header_value_count("Set-Cookie"), 2u);
  EXPECT_EQ(result->get_header_value("Set-Cookie", 0), "a=1");
  EXPECT_EQ(result->get_header_value("Set-Cookie", 1), "b=2");
}

// Uses its own server rather than the fixture, because the test stops it while a reply is still
// open.
TEST(SimulatorLifeTest, StopEndsStalledAnswers) {
  marketsim::Server sim;
  ASSERT_TRUE(sim.Start());
  CannedAnswer stalled = CannedAnswer::Page(std::string(4000, 's'));
  // After 100 of the 4000 bytes the reply stalls for good; long client time-outs keep the client
  // from giving up before Stop does.
  stalled.stallAfterBytes = 100;
  stalled.stallMs = marketsim::kForever;
  sim.Script("/stalled", stalled);
  CHttpSession session{httptest::LongTimeouts()};
  std::string answer;
  // Starts at kOk so that the final check proves Get itself reported the read failure.
  ResultCode result = rc::kOk;
  std::thread client([&] {
    const tstring url = T(sim.BaseUrl() + "/stalled");
    result = session.Get(url.c_str(), nullptr, answer, nullptr, false);
  });
  // Waits until the request is recorded, so Stop lands in the middle of the stalled reply.
  ASSERT_TRUE(sim.WaitForRequests(1, 2000));
  sim.Stop();  // must not wait for the stall; the client sees the connection dropped
  client.join();
  EXPECT_EQ(result, rc::kReadFailed);
}

}  // namespace
