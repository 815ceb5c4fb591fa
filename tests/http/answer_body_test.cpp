// Answer bodies come back as the server sent them: pictures plain or gzip-encoded are not
// decoded by the session.
#include <gtest/gtest.h>

#include <string>

#include "tests/http/http_test_support.h"

namespace {

using httptest::Hex;
using httptest::T;
using marketsim::CannedAnswer;

// A small JPEG-like byte string with every byte value in it.
std::string PictureBytes() {
  std::string bytes = "\xFF\xD8\xFF\xE0";
  for (int round = 0; round < 40; ++round) {
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  }
  bytes += "\xFF\xD9";
  return bytes;
}

struct PictureCase {
  const char* name;
  const char* encoding;
  const char16_t* headers;
};

class PictureTest : public httptest::SimulatorTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureTest, BodyIsReturnedAsSent) {
  const PictureCase& c = GetParam();
  const CannedAnswer picture = CannedAnswer::Picture(PictureBytes(), c.encoding);
  sim.Script("/bao/uploaded/i1/pic.jpg", picture);
  std::string answer;
  ASSERT_EQ(Hex(session.Request(nullptr, c.headers, Host().c_str(), u"GET", u"/bao/uploaded/i1/pic.jpg", nullptr,
                                nullptr, 0, answer, nullptr, false, false, false)),
            Hex(rc::kOk));
  EXPECT_EQ(answer, picture.body);
  if (*c.encoding != '\0') {
    ASSERT_GE(answer.size(), 2u);
    EXPECT_EQ(answer.substr(0, 2), "\x1F\x8B");  // still the gzip member
  } else {
    EXPECT_EQ(answer, PictureBytes());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PictureTest,
                         ::testing::Values(PictureCase{"Plain", "", CHttpSession::kGetHeaders},
                                           PictureCase{"Gzip", "gzip", CHttpSession::kGetHeaders},
                                           PictureCase{"XGzip", "x-gzip", CHttpSession::kGetHeaders},
                                           // Even when the caller asks for gzip itself.
                                           PictureCase{"GzipAskedFor", "gzip", u"Accept: */*\r\nAccept-Encoding: gzip"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
