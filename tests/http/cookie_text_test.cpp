// The parser of the cookie text that the session's own store gives for an address.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shared/http/http_session.h"
#include "tests/http/http_test_support.h"

namespace {

using httptest::T;
using httptest::U8;

struct TextCase {
  const char* label;
  const char* text;
  std::map<std::string, std::string> cookies;
  const char* t;
};

class CookieTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CookieTextTest, ParsesPiecesIntoTheMap) {
  const TextCase& c = GetParam();
  CookieMap map;
  CHttpSession::ParseCookieText(map, T(c.text));
  std::map<std::string, std::string> got;
  for (const auto& [name, value] : map) got[U8(name)] = U8(value);
  EXPECT_EQ(got, c.cookies) << c.text;
  EXPECT_EQ(U8(CHttpSession::FindCookieT(map)), c.t);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CookieTextTest,
    ::testing::Values(TextCase{"Empty", "", {}, ""},
                      TextCase{"Plain", "cna=abc; t=f00d; _tb_token_=77", {{"cna", "abc"}, {"t", "f00d"}, {"_tb_token_", "77"}}, "f00d"},
                      // An empty piece between two semicolons, a blank before a piece.
                      TextCase{"EmptyPieceAndBlanks", "a=1;;  \tb=2", {{"a", "1"}, {"b", "2"}}, ""},
                      // Without "=": a name with an empty value.
                      TextCase{"NoEquals", "flag; a=1", {{"flag", ""}, {"a", "1"}}, ""},
                      // A leading "=": the rest is the name.
                      TextCase{"LeadingEquals", "=odd", {{"odd", ""}}, ""},
                      // The later piece of a name wins.
                      TextCase{"LaterWins", "t=first; x=1; t=second", {{"t", "second"}, {"x", "1"}}, "second"},
                      TextCase{"ValueWithEquals", "a=b=c", {{"a", "b=c"}}, ""},
                      // Names are compared with case.
                      TextCase{"NameWithCase", "T=upper", {{"T", "upper"}}, ""},
                      TextCase{"OnlySeparators", "; ;", {}, ""},
                      TextCase{"EmptyT", "t=", {{"t", ""}}, ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CookieTextTest, PutCookieValueReplacesAnExistingName) {
  CookieMap map;
  CHttpSession::PutCookieValue(u"t", map, u"1");
  CHttpSession::PutCookieValue(u"t", map, u"2");
  CHttpSession::ParseCookieItem(map, u"   u=3");
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(U8(map.at(u"t")), "2");
  EXPECT_EQ(U8(map.at(u"u")), "3");
}

}  // namespace
