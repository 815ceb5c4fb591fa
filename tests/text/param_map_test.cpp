#include "pelmora/param_map.h"

#include <gtest/gtest.h>

#include <climits>

namespace pelmora {
namespace {

TEST(ParamMap, SetKeepsOrReplacesByFlag) {
  CParamMap map;
  EXPECT_EQ(map.Get(u"TPL_username"), u"");
  map.Set(u"TPL_username", u"seller", false);
  EXPECT_EQ(map.Get(u"TPL_username"), u"seller");
  map.Set(u"TPL_username", u"other", false);
  EXPECT_EQ(map.Get(u"TPL_username"), u"seller");
  map.Set(u"TPL_username", u"other", true);
  EXPECT_EQ(map.Get(u"TPL_username"), u"other");
  map.Set(u"TPL_username", u"", true);
  EXPECT_EQ(map.Get(u"TPL_username"), u"");
  EXPECT_EQ(map.BuildQuery(), u"TPL_username=");  // an empty value is still a field
  EXPECT_EQ(map.Get(u"tpl_username"), u"");       // names are compared with case
}

TEST(ParamMap, SetIntWritesDecimal) {
  CParamMap map;
  map.SetInt(u"n", 0, false);
  map.SetInt(u"neg", -15, false);
  map.SetInt(u"min", INT_MIN, false);
  map.SetInt(u"max", INT_MAX, false);
  EXPECT_EQ(map.Get(u"n"), u"0");
  EXPECT_EQ(map.Get(u"neg"), u"-15");
  EXPECT_EQ(map.Get(u"min"), u"-2147483648");
  EXPECT_EQ(map.Get(u"max"), u"2147483647");
  map.SetInt(u"n", 7, false);
  EXPECT_EQ(map.Get(u"n"), u"0");
  map.SetInt(u"n", 7, true);
  EXPECT_EQ(map.Get(u"n"), u"7");
}

TEST(ParamMap, Erase) {
  CParamMap map;
  map.Set(u"a", u"1", false);
  map.Set(u"b", u"2", false);
  map.Erase(u"a");
  map.Erase(u"missing");
  EXPECT_EQ(map.Get(u"a"), u"");
  EXPECT_EQ(map.BuildQuery(), u"b=2");
  map.Set(u"a", u"3", false);  // an erased name can be set again
  EXPECT_EQ(map.BuildQuery(), u"a=3&b=2");
}

TEST(ParamMap, BuildQueryDecodesEntitiesAndEncodesInNameOrder) {
  CParamMap map;
  EXPECT_EQ(map.BuildQuery(), u"");
  map.Set(u"b", u"1&amp;2", true);
  map.Set(u"a", u"x y", true);
  EXPECT_EQ(map.BuildQuery(), u"a=x%20y&b=1%262");
}

// Names are ordered code unit by code unit and written as they stand; values go out as
// system-code-page bytes.
TEST(ParamMap, BuildQueryOrderAndEncodings) {
  CParamMap map;
  map.Set(u"中", u"宝贝", false);
  map.Set(u"a", u"&lt;€&gt;", false);
  map.Set(u"_tb_token_", u"e5&#x41;", false);
  map.Set(u"B", u"a+b/c", false);
  EXPECT_EQ(map.BuildQuery(), u"B=a%2Bb%2Fc&_tb_token_=e5A&a=%3C%A2%E3%3E&中=%B1%A6%B1%B4");
}

}  // namespace
}  // namespace pelmora
