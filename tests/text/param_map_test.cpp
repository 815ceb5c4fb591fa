#include "pelmora/param_map.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/codepage.h"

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

// Names are ordered code unit by code unit; names and values go out alike, as system-code-page
// bytes.
TEST(ParamMap, BuildQueryOrderAndEncodings) {
  CParamMap map;
  map.Set(u"中", u"宝贝", false);
  map.Set(u"a", u"&lt;€&gt;", false);
  map.Set(u"_tb_token_", u"e5&#x41;", false);
  map.Set(u"B", u"a+b/c", false);
  EXPECT_EQ(map.BuildQuery(), u"B=a%2Bb%2Fc&_tb_token_=e5A&a=%3C%A2%E3%3E&%D6%D0=%B1%A6%B1%B4");
}

// A page input whose name holds the characters of the form's own syntax stays one field.
TEST(ParamMap, BuildQueryEncodesNamesAsValues) {
  const struct {
    const char16_t* name;
    const char16_t* field;  // the name=value pair sent for the value "1"
  } cases[] = {
      {u"a&b", u"a%26b=1"},       {u"a=b", u"a%3Db=1"},       {u"a%b", u"a%25b=1"},
      {u"a+b", u"a%2Bb=1"},       {u"a b", u"a%20b=1"},       {u"宝贝", u"%B1%A6%B1%B4=1"},
      {u"x&amp;y", u"x%26y=1"},   {u"_tb_token_", u"_tb_token_=1"}, {u"item.id", u"item.id=1"},
  };
  for (const auto& c : cases) {
    CParamMap map;
    map.Set(c.name, u"1", false);
    EXPECT_EQ(map.BuildQuery(), tstring(c.field)) << platform::Utf16ToUtf8(c.name);
  }
}

}  // namespace
}  // namespace pelmora
