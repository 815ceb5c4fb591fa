#pragma once
// What the HTTP tests share: text helpers, shortened time-outs and a fixture with the
// simulator running on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "shared/http/http_session.h"
#include "tests/test_text.h"
#include "tools/marketsim/raw_capture_server.h"
#include "tools/marketsim/server.h"

namespace httptest {

using test_text::T;
using test_text::U8;

// A stalled request ends after half a second; the simulator answers well inside that. The step
// wait stays long, so that a test sees which of the two ended a request.
inline HttpOptions ShortTimeouts() {
  HttpOptions options;
  options.connectTimeoutMs = 2000;
  options.ioTimeoutMs = 500;
  options.waitTimeoutMs = 20000;
  return options;
}

// Time-outs far beyond a test's length: only an abort can end a request that hangs.
inline HttpOptions LongTimeouts() {
  HttpOptions options;
  options.connectTimeoutMs = 60000;
  options.ioTimeoutMs = 60000;
  options.waitTimeoutMs = 60000;
  return options;
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort();

using test_text::Hex;

class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sim.Start()); }

  tstring Host() const { return T(sim.HostAndPort()); }
  // The simulator's address under a host name of its own ("*.localhost" is the loopback).
  std::string NamedBase(const std::string& hostName) const {
    return "http://" + hostName + ":" + std::to_string(sim.port());
  }
  tstring Url(const std::string& path) const { return T(sim.BaseUrl() + path); }

  ResultCode Fetch(const std::string& path, std::string& answer) {
    return session.Get(Url(path).c_str(), nullptr, answer, nullptr, false);
  }

  marketsim::Server sim;
  CHttpSession session{ShortTimeouts()};
};

class Stopwatch {
 public:
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace httptest
