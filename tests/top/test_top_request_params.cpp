// The parameter set, the common parameters, the signature and the query text.
#include <ctime>
#include <vector>

#include "pelmora/top_host.h"
#include "pelmora/top_params.h"
#include "tests/top/test_top_request_support.h"

namespace {

using namespace pelmora;
using toptest::DecodeQuery;
using toptest::T;
using toptest::U8;

// Collects the names in the set's own iteration order, converted to UTF-8, so a test can compare
// that order directly with an expected list.
std::vector<std::string> Names(const TopParams& params) {
  std::vector<std::string> names;
  for (const auto& [name, value] : params) names.push_back(U8(name));
  return names;
}

TEST(TopParamSet, KeepsNamesInCodeUnitOrder) {
  // A full stop sorts before digits, digits before capitals, capitals before the underscore,
  // the underscore before lower-case letters; inserted here in the opposite order.
  TopParams params;
  // The escaped last name holds no ASCII character, so it must sort after every ASCII name.
  for (const char* name : {"ab", "a_b", "aB", "a1", "a.b", "a", "\xE5\x90\x8D"}) {
    // Every value is the same non-empty text, so no insertion is dropped and only the names decide
    // the order.
    AddParam(params, T(name), u"x");
  }
  EXPECT_EQ(Names(params),
            (std::vector<std::string>{"a", "a.b", "a1", "aB", "a_b", "ab", "\xE5\x90\x8D"}));
}

TEST(TopParamSet, KeepsTheFirstValueAndSkipsEmptyOnes) {
  TopParams params;
  AddParam(params, u"q", u"first");
  // A second value under an existing name is ignored; it neither replaces the first nor adds a
  // second entry.
  AddParam(params, u"q", u"second");
  // An empty value is never stored, so the name does not appear in the set at all.
  AddParam(params, u"empty", u"");
  AddParam(params, u"later", u"");
  // Because the empty value left no entry, this later non-empty value is the first one kept.
  AddParam(params, u"later", u"given");
  EXPECT_EQ(GetParam(params, u"q"), u"first");
  EXPECT_EQ(params.count(u"empty"), 0u);
  EXPECT_EQ(GetParam(params, u"later"), u"given");
  // A missing name reads back as empty text, the same as a value that was skipped.
  EXPECT_EQ(GetParam(params, u"absent"), u"");
}

TEST(TopParamSet, WritesNumbersInDecimal) {
  TopParams params;
  AddParamInt(params, u"negative", -42);
  // The lowest int32 has no positive counterpart in the same type, so this checks that the sign
  // and all ten digits still come out.
  AddParamInt(params, u"lowest", INT32_MIN);
  AddParamUInt(params, u"zero", 0);
  AddParamUInt(params, u"highest", UINT32_MAX);
  EXPECT_EQ(GetParam(params, u"negative"), u"-42");
  EXPECT_EQ(GetParam(params, u"lowest"), u"-2147483648");
  EXPECT_EQ(GetParam(params, u"zero"), u"0");
  EXPECT_EQ(GetParam(params, u"highest"), u"4294967295");
}

TEST(TopParamSet, PriceTextCutsAfterTwoDecimals) {
  const struct {
    const char16_t* price;
    const char16_t* expected;
  } cases[] = {
      {u"12.345", u"12.34"},   {u"12.999", u"12.99"}, {u"12.30", u"12.30"}, {u"12.3", u"12.3"},
      {u"12.", u"12."},        {u"12", u"12"},        {u"", u""},           {u".125", u".12"},
      {u"1.2.345", u"1.2.34"},
  };
  // Truncates rather than rounds (12.999 gives 12.99), leaves shorter fractions and dot-free text
  // alone, and counts the two digits from the last full stop, so 1.2.345 keeps 1.2.34.
  for (const auto& c : cases) EXPECT_EQ(PriceText(c.price), c.expected) << U8(c.price);
}

TEST(TopCommonParams, CarryKeyMethodFormatAndLocalTime) {
  // The timestamp is taken between these two clock readings, so the parsed value must fall inside
  // that range.
  const std::time_t before = std::time(nullptr);
  TopParams params;
  AddCommonParams(params, u"key", u"", u"taobao.items.get");
  const std::time_t after = std::time(nullptr);

  // Six names in sorted order; an empty session key adds no session entry.
  EXPECT_EQ(Names(params), (std::vector<std::string>{"app_key", "format", "method", "sign_method",
                                                     "timestamp", "v"}));
  EXPECT_EQ(GetParam(params, u"app_key"), u"key");
  EXPECT_EQ(GetParam(params, u"format"), u"xml");
  EXPECT_EQ(GetParam(params, u"method"), u"taobao.items.get");
  EXPECT_EQ(GetParam(params, u"sign_method"), u"md5");
  EXPECT_EQ(GetParam(params, u"v"), u"2.0");

  // Local time (the tests run in Asia/Shanghai), to the second.
  std::tm stamp{};
  ASSERT_NE(strptime(U8(GetParam(params, u"timestamp")).c_str(), "%Y-%m-%d %H:%M:%S", &stamp),
            nullptr);
  // -1 lets mktime decide daylight saving from the local zone instead of trusting the zeroed
  // field.
  stamp.tm_isdst = -1;
  const std::time_t sent = std::mktime(&stamp);
  EXPECT_GE(sent, before);
  EXPECT_LE(sent, after);
  // Exactly the nineteen characters of year-month-day hour:minute:second, with nothing after the
  // seconds.
  EXPECT_EQ(GetParam(params, u"timestamp").size(), 19u);
}

TEST(TopCommonParams, SendSessionOnlyWhenThereIsOne) {
  TopParams with;
  AddCommonParams(with, u"key", u"session-key", u"taobao.item.update");
  EXPECT_EQ(GetParam(with, u"session"), u"session-key");
  TopParams without;
  AddCommonParams(without, u"key", u"", u"taobao.item.update");
  EXPECT_EQ(without.count(u"session"), 0u);
}

TEST(TopSignature, MatchesAKnownVector) {
  // MD5 over "test-secret" + app_keytest-key fieldsnum_iid,title formatxml
  // methodtaobao.items.search q连衣裙 夏 sign_methodmd5 timestamp2012-02-25 12:30:30 v2.0 +
  // "test-secret" in UTF-8, computed outside this project.
  TopParams params;
  // Inserted in reverse name order, so the expected digest holds only if signing walks the names
  // sorted.
  AddParam(params, u"v", u"2.0");
  AddParam(params, u"timestamp", u"2012-02-25 12:30:30");
  AddParam(params, u"sign_method", u"md5");
  AddParam(params, u"q", u"连衣裙 夏");
  AddParam(params, u"method", u"taobao.items.search");
  AddParam(params, u"format", u"xml");
  AddParam(params, u"fields", u"num_iid,title");
  AddParam(params, u"app_key", u"test-key");
  // The digest is written as upper-case hexadecimal.
  EXPECT_EQ(SignParams(params, u"test-secret"), u"8ACED9CF3E912E4B763CD1AEB47E2C63");
}

TEST(TopSignature, IsAddedAfterSigningAndMatchesTheQuery) {
  TopParams params;
  AddParam(params, u"q", u"连衣裙 夏");
  AddParam(params, u"app_key", u"test-key");
  // Signing first, on a set that has no sign entry yet, gives the value BuildTopQuery should
  // store.
  const tstring sign = SignParams(params, u"secret");
  const tstring query = BuildTopQuery(params, u"secret");
  // BuildTopQuery writes the sign into the caller's set as well as into the query text.
  EXPECT_EQ(GetParam(params, u"sign"), sign);
  const toptest::Fields fields = DecodeQuery(query);
  EXPECT_EQ(fields.at("sign"), U8(sign));
  // The helper recomputes the digest from the decoded fields, so the sign in the query must match
  // the other fields sent with it.
  EXPECT_EQ(fields.at("sign"), toptest::ExpectedSign(fields, "secret"));
}

TEST(TopQuery, IsTheSameWhateverOrderTheParametersCameIn) {
  TopParams forward;
  AddParam(forward, u"app_key", u"k");
  AddParam(forward, u"q", u"a b");
  AddParam(forward, u"cid", u"16");
  TopParams backward;
  AddParam(backward, u"cid", u"16");
  AddParam(backward, u"q", u"a b");
  AddParam(backward, u"app_key", u"k");
  // The set orders names itself, so insertion order cannot change the query or its signature.
  EXPECT_EQ(BuildTopQuery(forward, u"s"), BuildTopQuery(backward, u"s"));
}

TEST(TopQuery, PercentEncodesUtf8AndNeverWritesPlus) {
  TopParams params;
  AddParam(params, u"q", u"连衣裙 a+b&c=d");
  // These characters pass through unescaped.
  AddParam(params, u"kept", u"AZaz09'()*-._");
  AddParam(params, u"empty", u"");
  const tstring query = BuildTopQuery(params, u"s");
  const std::string sign = U8(GetParam(params, u"sign"));
  // The space becomes %20 rather than a plus, the plus, ampersand and equals sign are escaped, the
  // empty parameter is absent, and sign comes last because it sorts after kept and q.
  EXPECT_EQ(U8(query),
            "kept=AZaz09'()*-._&q=%E8%BF%9E%E8%A1%A3%E8%A3%99%20a%2Bb%26c%3Dd&sign=" + sign);
}

TEST(TopHostSetting, GivesHostAndWhetherTheRequestIsSecure) {
  const struct {
    const char* setting;
    const char* host;
    bool secure;
  } cases[] = {
      {"http://gw.example:8080", "gw.example:8080", false},
      {"HTTPS://gw.example", "gw.example", true},
      {"127.0.0.1:9000", "127.0.0.1:9000", false},
      {"ftp://gw.example", "", false},
  };
  // The scheme is matched in any letter case and stripped, a setting without one counts as plain,
  // and an unknown scheme gives an empty host.
  for (const auto& c : cases) {
    const HostSetting host = ParseHostSetting(T(c.setting));
    EXPECT_EQ(U8(host.host), c.host) << c.setting;
    EXPECT_EQ(host.secure, c.secure) << c.setting;
  }
}

}  // namespace
