// Flags, addresses and the random port.
#include "velqor/foundation/numbers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

TEST(ParseYesNo, ReadsWordsPrefixesAndNumbers) {
  struct Case {
    std::optional<tstring_view> text;
    int expected;
  };
  // A missing text gives the default passed in (7 here). A text starting with a yes or on word, in
  // any case, gives 1, as "YESTERDAY" and "one" show. Other text is read as a leading number, with
  // leading spaces skipped, where any value other than zero gives 1. "0x1" stops at the "x" and
  // reads 0.
  const Case cases[] = {
      {std::nullopt, 7}, {u"Off", 0},  {u"ON", 1},    {u"2", 1},      {u"abc", 0},   {u"", 0},
      {u"true", 1},      {u"TrUe!", 1}, {u"yes", 1},  {u"YESTERDAY", 1}, {u"one", 1},  {u"false", 0},
      {u"no", 0},        {u"None", 0},  {u"of", 0},   {u"o", 0},      {u"-3", 1},    {u"0", 0},
      {u" 12", 1},       {u"0x1", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseYesNo(c.text, 7), c.expected) << (c.text ? std::string(c.text->begin(), c.text->end()) : "null");
}

TEST(ParseTrueFalse, WholeWordsThenNumbers) {
  struct Case {
    std::optional<tstring_view> text;
    int expected;
  };
  // Here only the whole words count, in any case, so "truex" and "yes" give 0. Otherwise the
  // leading number decides, as in "42abc" giving 1, and a missing text gives 0.
  const Case cases[] = {{std::nullopt, 0}, {u"true", 1}, {u"TRUE", 1}, {u"false", 0}, {u"FaLsE", 0},
                        {u"truex", 0},     {u"1", 1},    {u"0", 0},    {u"", 0},      {u"yes", 0},
                        {u"42abc", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(ParseTrueFalse(c.text), c.expected) << (c.text ? std::string(c.text->begin(), c.text->end()) : "null");
}

TEST(IpTextToAddr, DottedTextToNetworkOrder) {
  // The result is in network order, so its bytes in memory follow the dotted text from left to
  // right.
  EXPECT_EQ(IpTextToAddr(u"192.168.1.20"), ::inet_addr("192.168.1.20"));
  EXPECT_EQ(IpTextToAddr(u"0.0.0.0"), 0u);
  const unsigned char bytes[4] = {10, 1, 2, 3};
  uint32_t expected = 0;
  std::memcpy(&expected, bytes, 4);
  EXPECT_EQ(IpTextToAddr(u"10.1.2.3"), expected);
  // A full-width digit, a value above 255, a fifth part and empty text all give kInvalidAddress.
  for (const tstring_view bad : {u"", u"300.1.1.1", u"abc", u"1.2.3.4.5", u"１.2.3.4"})
    EXPECT_EQ(IpTextToAddr(bad), kInvalidAddress) << std::string(bad.begin(), bad.end());
  EXPECT_EQ(IpTextToAddr(tstring(u"1.2.3.4") + tstring(60, u' ')), kInvalidAddress);  // over 63 characters
}

TEST(AddrToIpText, IsTheInverse) {
  for (const char16_t* text : {u"0.0.0.0", u"127.0.0.1", u"192.168.1.20", u"255.255.255.255"})
    EXPECT_EQ(AddrToIpText(IpTextToAddr(text)), text);
}

TEST(RandomPort, EightRangesOfTen) {
  struct Case {
    unsigned draw;
    uint16_t port;
  };
  // index = draw * 80 / 32767: 0 -> 4180; the last draw of index 9 -> 4189; index 10 -> 4680 ...
  const Case cases[] = {{0, 4180},     {409, 4180},   {410, 4181},   {4095, 4189}, {4096, 4680},
                        {8192, 5160},  {16384, 6270}, {32357, 7578}, {32766, 7579}, {32767, 7580}};
  // Example: draw 4096 gives 4096 * 80 / 32767 = 10, which is the first port of the second range,
  // 4680. Draw 32357 gives 78, which is range 7 (7570) plus 8, so 7578. Only draw 32767 reaches
  // index 80, which gives 7580.
  for (const Case& c : cases) EXPECT_EQ(PortForDraw(c.draw), c.port) << c.draw;

  // The valid ports are eight ranges of ten plus 7580, which only the top draw yields.
  std::set<uint16_t> valid{7580};
  for (uint16_t start : {4180, 4680, 5160, 5630, 6270, 6660, 7130, 7570})
    for (uint16_t i = 0; i < 10; ++i) valid.insert(static_cast<uint16_t>(start + i));
  std::set<uint16_t> drawn;
  // Every draw from 0 to 32767 is tried, and the ports drawn must equal the valid set exactly, so
  // each of the 81 ports can be reached.
  for (unsigned draw = 0; draw <= 32767; ++draw) drawn.insert(PortForDraw(draw));
  EXPECT_EQ(drawn, valid);
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(valid.count(RandomPort()));
}

}  // namespace
