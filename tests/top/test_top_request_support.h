#pragma once
// What the request-layer tests share: text helpers, a query decoder and a multipart parser of
// their own (so the code under test is not checked against itself), and a fixture with a
// service object whose gateway is the simulator on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pelmora/last_error.h"
#include "pelmora/settings.h"
#include "pelmora/top_service.h"
#include "platform/codepage.h"
#include "shared/http/http_session.h"
#include "tests/test_text.h"
#include "tools/marketsim/raw_capture_server.h"
#include "tools/marketsim/server.h"

namespace toptest {

using test_text::T;
using test_text::U8;

using test_text::Hex;

using Fields = std::map<std::string, std::string>;

// "name=value&..." with %XX decoded; a repeated name fails the test.
inline Fields DecodeQuery(std::string_view query) {
  auto decode = [](std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size()) {
        out.push_back(
            static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
        i += 2;
      } else {
        out.push_back(text[i]);
      }
    }
    return out;
  };
  Fields fields;
  size_t start = 0;
  while (start < query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(start, end - start);
    const size_t eq = pair.find('=');
    const std::string name(pair.substr(0, eq));
    const std::string value = eq == std::string_view::npos ? "" : decode(pair.substr(eq + 1));
    EXPECT_TRUE(fields.emplace(name, value).second) << "repeated " << name;
    start = end + 1;
  }
  return fields;
}
inline Fields DecodeQuery(tstring_view query) { return DecodeQuery(std::string_view(U8(query))); }

// The signature as the gateway recomputes it: every field but "sign" with a value, in byte
// order of the UTF-8 names (the same as code-unit order for these names), between the secret.
std::string ExpectedSign(const Fields& fields, const std::string& secret);

struct Part {
  std::string name;
  std::string fileName;  // empty for text parts
  std::vector<std::string> headers;
  std::string content;
};

// Splits a multipart body built with the given boundary; a body that does not have the exact
// framing fails the test and gives what could be read.
std::vector<Part> ParseMultipart(const std::string& body, const std::string& boundary);

// The text parts' names and values (the picture part left out).
Fields TextParts(const std::vector<Part>& parts);
std::vector<std::string> PartNames(const std::vector<Part>& parts);

// A service object of the tests' own, with its own HTTP session.
class TestTopService : public CTOPService {
 public:
  explicit TestTopService(CHttpSession* session) : CTOPService(session) {}
};

inline HttpOptions ShortTimeouts() {
  HttpOptions options;
  options.connectTimeoutMs = 2000;
  options.ioTimeoutMs = 1000;
  options.waitTimeoutMs = 3000;
  return options;
}

inline constexpr char kAppKey[] = "test-app-key";
inline constexpr char kAppSecret[] = "test-app-secret";
inline constexpr char kPictureDomain[] = ".taobao.localhost";

// Settings whose gateway and session container are the given "127.0.0.1:port".
PelmoraSettings SettingsFor(const std::string& hostAndPort);

// A service whose gateway and session container are the simulator, which answers from scripts
// and records every request (a multipart body is recorded by its parts only, not as bytes).
class GatewayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Start());
    settings = SettingsFor(sim.HostAndPort());
    service.SetSettings(&settings);
  }

  void ScriptGateway(const std::string& answer) {
    sim.Script("/router/rest", marketsim::CannedAnswer::Page(answer));
  }

  marketsim::Server sim;
  CHttpSession session{ShortTimeouts()};
  PelmoraSettings settings;
  TestTopService service{&session};
};

// A whole HTTP/1.0 answer with the body.
std::string RawHttpAnswer(const std::string& body);

struct RawRequest {
  std::string requestLine;
  std::vector<std::string> headers;
  std::string body;
  // The value of the first header of that name (compared without case); empty when none.
  std::string Header(std::string_view name) const;
};
RawRequest SplitRawRequest(const std::string& bytes);

// A service whose gateway keeps the exact bytes of every request and answers each one with the
// same canned answer.
class RawGatewayTest : public ::testing::Test {
 protected:
  explicit RawGatewayTest(const std::string& answerBody) : raw(RawHttpAnswer(answerBody)) {}
  void SetUp() override {
    ASSERT_TRUE(raw.Start());
    settings = SettingsFor(raw.HostAndPort());
    service.SetSettings(&settings);
  }
  std::vector<RawRequest> Captured() const {
    std::vector<RawRequest> requests;
    for (const std::string& bytes : raw.Captured()) requests.push_back(SplitRawRequest(bytes));
    return requests;
  }

  marketsim::RawCaptureServer raw;
  CHttpSession session{ShortTimeouts()};
  PelmoraSettings settings;
  TestTopService service{&session};
};

}  // namespace toptest
