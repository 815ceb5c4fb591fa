/*
 * Checks the plug-in engine's public contract: CreateService accepts only the names in a fixed
 * table, ignoring letter case, and leaves the out pointer alone when it refuses, while
 * ReleaseService frees only under an accepted name. The three text getters report a length when
 * given a null buffer and otherwise copy the text plus a terminating zero, never more. The version
 * is 1 and QueryFeature offers nothing. Each test builds its own CEngine, so no state is shared
 * between them.
 */
#include "pelmora/engine.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/codepage.h"

namespace {

struct NameCase {
  const char* name;
  bool accepted;
};

// Every refused row is a near miss of an accepted spelling: a prefix, an extra character, a
// leading or trailing space, a different separator, or the empty string. So matching is on the
// whole name, with only letter case ignored.
const NameCase kServiceNames[] = {
    {"taobao_topapi2", true},
    {"TAOBAO_TOPAPI2", true},
    {"taobao_TOPApi", true},
    {"Taobao_TopApi2", true},
    {"taobao_", false},
    {"taobao_TOPApi3", false},
    {"taobao_topapi22", false},
    {"taobao_topap", false},
    {"taobao", false},
    {"taobaoXtopapi2", false},
    {"", false},
    {" taobao_topapi2", false},
    {"taobao_topapi2 ", false},
    {"tao_topapi2", false},
};

TEST(EngineServiceName, CreateServiceAcceptsExactlyTheTwoNamesInAnyCase) {
  CEngine engine;
  for (const NameCase& c : kServiceNames) {
    SCOPED_TRACE(c.name);
    // The sentinel is never dereferenced. It only shows whether CreateService wrote to the out
    // pointer at all.
    IPelmora2* const sentinel = reinterpret_cast<IPelmora2*>(0x1234);
    IPelmora2* service = sentinel;
    const int32_t result = engine.CreateService(c.name, &service);
    if (c.accepted) {
      EXPECT_EQ(result, 1);
      ASSERT_NE(service, nullptr);
      ASSERT_NE(service, sentinel);
      // Echo's round trip shows the pointer is a working service object, not merely non-null.
      EXPECT_EQ(service->Echo(41), 41);
      engine.ReleaseService(c.name, service);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(service, sentinel) << "a refused name leaves the out pointer untouched";
    }
  }
}

TEST(EngineServiceName, NullNameIsRefused) {
  CEngine engine;
  IPelmora2* const sentinel = reinterpret_cast<IPelmora2*>(0x1234);
  IPelmora2* service = sentinel;
  EXPECT_EQ(engine.CreateService(nullptr, &service), 0);
  EXPECT_EQ(service, sentinel);
  EXPECT_FALSE(IsAcceptedServiceName(nullptr));
}

TEST(EngineServiceName, NullOutPointerCreatesNothing) {
  CEngine engine;
  // Without an out pointer there is nowhere to hand a service, so the call reports 0.
  EXPECT_EQ(engine.CreateService("taobao_topapi2", nullptr), 0);
}

TEST(EngineServiceName, ReleaseNeedsOnlyAnAcceptedName) {
  CEngine engine;
  IPelmora2* service = nullptr;
  ASSERT_EQ(engine.CreateService("taobao_topapi2", &service), 1);
  ASSERT_NE(service, nullptr);

  // Refused names and a null object do nothing: the service is still alive (a freed one would be
  // reported as a use after free here).
  engine.ReleaseService("taobao_TOPApi3", service);
  engine.ReleaseService(nullptr, service);
  engine.ReleaseService("taobao_", service);
  // A null object under an accepted name must also be a no-op, not a crash.
  engine.ReleaseService("taobao_topapi2", nullptr);
  EXPECT_EQ(service->Echo(5), 5);

  // A synonym of the creating name releases it (a leak would be reported at exit otherwise).
  engine.ReleaseService("taobao_TOPApi", service);
}

struct TextCase {
  const char* what;
  // A pointer to a noexcept getter that fills a buffer and returns its length, so one loop covers
  // all three getters.
  int32_t (CEngine::*get)(char*) noexcept;
  std::string expected;
};

TEST(EngineTexts, NullBufferGivesLengthAndBufferGetsTextWithZero) {
  const TextCase cases[] = {
      {"GetName", &CEngine::GetName, "taobao"},
      {"GetDisplayName", &CEngine::GetDisplayName, platform::Utf16ToGb936(u"淘宝网")},
      {"GetIdString", &CEngine::GetIdString, "67228"},
  };
  CEngine engine;
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    // With a null buffer the getter returns the length in bytes, not counting the zero; for the id
    // text "67228" that is 5.
    EXPECT_EQ((engine.*c.get)(nullptr), static_cast<int32_t>(c.expected.size()));

    char buffer[32];
    // The 0x5A fill marks untouched bytes. For the 5-byte id, bytes 0 to 4 hold the text, byte 5
    // the zero, and byte 6 must still read 0x5A.
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ((engine.*c.get)(buffer), static_cast<int32_t>(c.expected.size()));
    EXPECT_EQ(std::string(buffer, c.expected.size()), c.expected);
    EXPECT_EQ(buffer[c.expected.size()], '\0');
    // Nothing is written past the terminating zero.
    EXPECT_EQ(buffer[c.expected.size() + 1], 0x5A);
  }
}

TEST(EngineTexts, DisplayNameIsSixBytesOfCodePage936) {
  CEngine engine;
  char buffer[8] = {};
  // The display name comes back in code page 936, not UTF-8; converting the bytes back to UTF-16
  // checks the encoding.
  ASSERT_EQ(engine.GetDisplayName(buffer), 6);
  EXPECT_EQ(platform::Gb936ToUtf16(std::string(buffer, 6)), u"淘宝网");
}

TEST(EngineFeatures, VersionIsOneAndNoFeatureIsOffered) {
  CEngine engine;
  EXPECT_EQ(engine.GetVersion(), 1);
  // Zero, a negative value and both int limits all give 0, so no range of features is offered.
  for (int32_t feature : {0, 1, 2, -1, INT_MAX, INT_MIN})
    EXPECT_EQ(engine.QueryFeature(feature), 0);
}

}  // namespace
